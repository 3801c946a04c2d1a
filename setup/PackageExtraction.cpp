/*
 * Checks every item name in a package and unpacks the items into a fresh staging folder made by
 * mkdtemp. ExtractPackage first runs PackageProblem, which applies ItemNameProblem to each name
 * and rejects names equal once letter case is folded. Only when that finds nothing is the folder
 * made. ExtractItem then walks each name's parts with mkdirat and openat, so each step resolves
 * relative to the descriptor of the folder above it rather than through a path string. Refusals
 * and folder errors stop before anything is written, while a failing item is only recorded.
 * StagingFolders finds leftover staging folders by their name pattern.
 */
#include "setup/PackageExtraction.h"

#include "common/TextCase.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// The owner may write; others may read and, for folders, enter. The process umask can still narrow
// these modes.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsControl(char c)
{
    // The cast keeps bytes above 0x7F, such as UTF-8 lead and continuation bytes, from turning
    // negative and counting as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A name as a message may show it: control characters become "?".
std::string Printable(std::string name)
{
    for (char &c : name)
        if (IsControl(c))
            c = '?';
    return "\"" + name + "\"";
}

std::string ItemLabel(std::size_t index, const std::string &name)
{
    // Indexes are shown 1-based, so item 0 reads as "item 1".
    return "item " + std::to_string(index + 1) + " (" + Printable(name) + ")";
}

} // namespace

std::string PackageProblem(const TkwoPak &pak)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < pak.Count(); ++i) {
        const TkwoPakDirectoryItem &item = pak.Directory().GetItems(i);
        const std::string name = item.Itemname();
        // Stored bytes behind the name's end are refused before any text check runs on the name.
        std::string problem = item.ItemnameHasBytesBehindItsEnd() ? "the name holds a zero byte" : ItemNameProblem(name);
        if (problem.empty()) {
            // Names that differ only in letter case would install one file
            // twice, or two that the program's case-blind lookups mix up.
            std::string joined;
            // Rejoining the parts with "/" gives "DCT\en.dct" and "dct/EN.DCT" the same key once
            // folded, so the kind of separator cannot hide a duplicate.
            for (const std::string &part : ItemNameParts(name))
                joined += "/" + part;
            if (!names.insert(FoldCaseForCompare(joined)).second)
                problem = "an earlier item has the same name, letter case aside";
        }
        if (!problem.empty())
            return "The package \"" + pak.FileName().string() + "\" is refused: " + ItemLabel(i, name) + ": " + problem + ".";
    }
    return {};
}

namespace {

// Unpacks one item below the folder `folderFd`, making its sub-folders; the
// reason when it fails, after removing what it began.
std::string ExtractItem(const TkwoPak &pak, std::size_t index, int folderFd, const std::vector<std::string> &parts)
{
    // `current` starts at the staging folder; `subfolder` keeps the innermost opened folder alive
    // while `current` refers to it.
    int current = folderFd;
    FileDescriptor subfolder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // EEXIST is accepted because an earlier item may already have made this folder. The
        // O_NOFOLLOW and O_DIRECTORY open that follows refuses anything at that name that is not a
        // real folder.
        if (::mkdirat(current, parts[i].c_str(), kFolderMode) != 0 && errno != EEXIST)
            return "the folder \"" + parts[i] + "\" could not be made (" + SystemReason(errno) + ")";
        FileDescriptor next(::openat(current, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen())
            return "the folder \"" + parts[i] + "\" could not be opened (" + SystemReason(errno) + ")";
        subfolder = std::move(next);
        current = subfolder.Get();
    }
    const std::string &fileName = parts.back();
    // O_EXCL fails when anything already exists under this name, a link included, so an item never
    // writes into an existing file.
    FileDescriptor file(::openat(current, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!file.IsOpen())
        return "the file could not be created (" + SystemReason(errno) + ")";
    PakResult copied = pak.ItemToDescriptor(index, file.Get());
    // A close error replaces the result only when the copy had succeeded, so the first reason is
    // the one reported.
    if (const int error = file.Close(); error != 0 && copied)
        copied = PakResult::Failed("the file could not be closed (" + SystemReason(error) + ")");
    if (!copied)
        ::unlinkat(current, fileName.c_str(), 0);
    return copied.error;
}

} // namespace

std::string ItemNameProblem(std::string_view name)
{
    if (name.empty())
        return "the name is empty";
    if (!platform::IsValidUtf8(name))
        return "the name is not UTF-8 text";
    if (std::ranges::any_of(name, IsControl))
        return "the name holds a control character";
    if (IsSeparator(name.front()))
        return "the name is an absolute path";
    // With "C:x", the drive test fires because a letter is followed by ":".
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "the name starts with a drive";
    std::size_t start = 0;
    // `<=` makes a trailing separator produce a final empty part. For "a/", the part at start 2 is
    // empty, so the name is refused. For "a/b", start goes 0 → 2 → 4 and the loop ends.
    while (start <= name.size()) {
        const auto end = std::find_if(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(), IsSeparator);
        const std::string_view part = name.substr(start, static_cast<std::size_t>(end - name.begin()) - start);
        if (part.empty())
            return "the name has an empty part";
        if (part == "." || part == "..")
            return "the name holds the part \"" + std::string(part) + "\"";
        start += part.size() + 1;
    }
    return {};
}

std::vector<std::string> ItemNameParts(std::string_view name)
{
    // Starting with one empty part gives the first character somewhere to go. "DCT\en.dct" yields
    // {"DCT", "en.dct"}.
    std::vector<std::string> parts(1);
    for (const char c : name) {
        if (IsSeparator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::vector<fs::path> StagingFolders(const fs::path &stagingParent)
{
    // Six is the number of X's that mkdtemp replaces in the template built by ExtractPackage.
    constexpr std::size_t kUniqueEnd = 6;
    const std::string_view prefix = kStagingFolderPrefix;
    std::vector<fs::path> folders;
    std::error_code error;
    // The error_code overload makes a missing or unreadable parent give an empty loop instead of
    // an exception.
    for (const fs::directory_entry &entry : fs::directory_iterator(stagingParent, error)) {
        const std::string name = entry.path().filename().string();
        const bool named = name.size() == prefix.size() + kUniqueEnd && name.starts_with(prefix)
                        && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                       [](unsigned char c) { return std::isalnum(c) != 0; });
        // is_directory follows links, so the is_symlink test is what drops links to folders.
        if (named && entry.is_directory(error) && !entry.is_symlink(error))
            folders.push_back(entry.path());
    }
    std::ranges::sort(folders);
    return folders;
}

PackageExtraction ExtractPackage(const TkwoPak &pak, const fs::path &stagingParent, const ExtractionProgress &progress)
{
    PackageExtraction result;
    if (!pak.IsOpen()) {
        result.error = "The package \"" + pak.FileName().string() + "\" has been closed.";
        return result;
    }
    result.error = PackageProblem(pak);
    if (!result.error.empty())
        return result;

    std::string pattern = (stagingParent / (std::string(kStagingFolderPrefix) + "XXXXXX")).string();
    // mkdtemp creates the folder new, with mode 0700, and writes its unique name into `pattern`.
    if (::mkdtemp(pattern.data()) == nullptr) {
        result.error = "No folder to unpack into could be made in \"" + stagingParent.string() + "\" ("
                     + SystemReason(errno) + ").";
        return result;
    }
    const FileDescriptor folder(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) {
        result.error = "The folder \"" + pattern + "\" could not be opened (" + SystemReason(errno) + ").";
        ::rmdir(pattern.c_str());
        return result;
    }
    // `folder` is set only once the folder is open; from here on `error` stays empty.
    result.folder = pattern;

    // Every part was checked above and each is created relative to the folder
    // that holds it, so nothing lands outside the new folder.
    for (std::size_t i = 0; i < pak.Count(); ++i) {
        if (progress)
            progress(i, pak.Count());
        const std::string name = pak.Directory().GetItems(i).Itemname();
        // The name was already accepted by PackageProblem, so ItemNameParts yields no empty, "."
        // or ".." part.
        std::string reason = ExtractItem(pak, i, folder.Get(), ItemNameParts(name));
        if (reason.empty())
            ++result.extracted;
        else
            result.failures.push_back({i, name, std::move(reason)});
    }
    return result;
}

PackageExtraction ExtractPackageFile(const fs::path &packagePath, const fs::path &stagingParent,
                                     const ExtractionProgress &progress)
{
    try {
        // A PakError thrown while opening or loading the package becomes a refusal with its
        // message. Leaving the try block destroys `pak`, which closes it.
        const TkwoPak pak(packagePath, PakAccess::ReadOnly);
        return ExtractPackage(pak, stagingParent, progress);
    } catch (const PakError &error) {
        PackageExtraction refused;
        refused.error = error.what();
        return refused;
    }
}

} // namespace pv
