/*
 * Keeps the ordered list of paths an install made and turns it to and from its text form. Every
 * addition, including each line FromText reads, goes through Add. Add drops entries that are not
 * absolute and normal and ones already listed, so a list read back is filtered just as one built
 * in memory. Folder entries end in "/" and files do not; Files and Folders split the list by that
 * alone. Reading refuses a link at the manifest's path, and writing lists the manifest file itself
 * before the atomic write.
 */
#include "setup/InstallManifest.h"

#include "common/uPvcStr.h"

#include <algorithm>

namespace pv {
namespace {

namespace fs = std::filesystem;

bool IsFolderEntry(std::string_view entry)
{
    // "/" alone counts as a folder entry.
    return !entry.empty() && entry.back() == '/';
}

// A line a remover may act on: absolute, normal, one line.
bool IsSoundEntry(std::string_view entry)
{
    // "opt/x" and "/opt/x/../y" are both refused.
    if (entry.empty() || entry.front() != '/')
        return false;
    if (std::ranges::any_of(entry, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    const fs::path path(entry);
    return std::ranges::none_of(path, [](const fs::path &part) { return part == "." || part == ".."; });
}

std::string FolderEntry(const fs::path &folder)
{
    // "/opt/x" becomes "/opt/x/"; a path already ending in "/" keeps its single "/".
    std::string text = folder.lexically_normal().string();
    if (text.empty() || text.back() != '/')
        text.push_back('/');
    return text;
}

} // namespace

void InstallManifest::Add(std::string entry)
{
    // Lists searches the whole list, so each add costs time in proportion to the list's length. A
    // repeated entry keeps its first place.
    if (IsSoundEntry(entry) && !Lists(entry))
        m_entries.push_back(std::move(entry));
}

void InstallManifest::AddFile(const fs::path &file)
{
    Add(file.lexically_normal().string());
}

void InstallManifest::AddFolder(const fs::path &folder)
{
    Add(FolderEntry(folder));
}

void InstallManifest::AddEntry(std::string_view entry)
{
    Add(std::string(entry));
}

void InstallManifest::Merge(const InstallManifest &other)
{
    for (const std::string &entry : other.m_entries)
        Add(entry);
}

std::vector<std::string> InstallManifest::Files() const
{
    std::vector<std::string> files;
    std::ranges::copy_if(m_entries, std::back_inserter(files), [](const std::string &e) { return !IsFolderEntry(e); });
    return files;
}

std::vector<std::string> InstallManifest::Folders() const
{
    std::vector<std::string> folders;
    std::ranges::copy_if(m_entries, std::back_inserter(folders), [](const std::string &e) { return IsFolderEntry(e); });
    return folders;
}

bool InstallManifest::Lists(std::string_view entry) const
{
    return std::ranges::find(m_entries, entry) != m_entries.end();
}

std::string InstallManifest::Text() const
{
    std::string text(kInstallManifestHeader);
    text.push_back('\n');
    for (const std::string &entry : m_entries)
        text += entry + "\n";
    return text;
}

// The first line must equal the header exactly, or the result is nothing whatever follows. Later
// lines that fail IsSoundEntry are dropped without notice.
std::optional<InstallManifest> InstallManifest::FromText(std::string_view text)
{
    std::optional<InstallManifest> manifest;
    bool first = true;
    ForEachLine(text, [&](const TextLine &line) {
        if (first) {
            first = false;
            if (line.text == kInstallManifestHeader)
                manifest.emplace();
            return;
        }
        if (manifest)
            manifest->Add(std::string(line.text));
    });
    return manifest;
}

fs::path InstallManifestPath(const fs::path &installFolder)
{
    return installFolder / kInstallManifestFileName;
}

std::optional<InstallManifest> ReadInstallManifest(const fs::path &installFolder)
{
    const fs::path file = InstallManifestPath(installFolder);
    std::error_code error;
    // symlink_status does not follow a link, so a link at the manifest's path counts as no
    // manifest. A failed read also gives nothing.
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return std::nullopt;
    const std::optional<std::string> text = platform::ReadFileBytes(file);
    return text ? InstallManifest::FromText(*text) : std::nullopt;
}

// The manifest is taken by value, so the self-entry AddFile adds stays out of the caller's copy;
// if the file is already listed, AddFile changes nothing.
platform::WriteResult WriteInstallManifest(const fs::path &installFolder, InstallManifest manifest)
{
    const fs::path file = InstallManifestPath(installFolder);
    manifest.AddFile(file);
    return platform::WriteFileAtomically(file, manifest.Text());
}

} // namespace pv
