/*
 * Finds dictionary files on disk even when the letter case of the stored setting differs from the
 * real file names. FindDictionaryFiles resolves the path and finds the word list with
 * FindFileIgnoringCase. It then looks for the affix file of the same stem in the folder where the
 * word list was found, and wants both files to open for reading.
 */
#include "speller/DictionaryFiles.h"

#include "common/SpellExports.h"
#include "common/TextCase.h"

#include <fstream>
#include <system_error>

namespace pv::spelling {
namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path &path)
{
    // The error_code overload does not throw; any error reads as "not a regular file".
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsReadableFile(const fs::path &path)
{
    return IsRegularFile(path) && std::ifstream(path, std::ios::binary).good();
}

} // namespace

std::optional<fs::path> FindFileIgnoringCase(const fs::path &folder, std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const fs::path exact = folder / fs::path(std::string(name));
    if (IsRegularFile(exact))
        return exact;
    const std::string wanted = FoldCaseForCompare(name);
    std::error_code error;
    // A folder that cannot be listed, or an error while listing, ends the search with nothing;
    // among several case variants, the first one the iterator yields wins.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (FoldCaseForCompare(entry->path().filename().string()) == wanted
            && IsRegularFile(entry->path()))
            return entry->path();
    }
    return std::nullopt;
}

std::optional<DictionaryFiles> FindDictionaryFiles(std::string_view wordsPath,
                                                   std::string_view programFolder)
{
    fs::path given{std::string(wordsPath)};
    if (given.empty())
        return std::nullopt;
    // For example "dict/ENGLISH.dct" with program folder "/opt/pv" becomes
    // "/opt/pv/dict/ENGLISH.dct".
    if (given.is_relative())
        given = fs::path(std::string(programFolder)) / given;
    std::optional<fs::path> words = FindFileIgnoringCase(given.parent_path(), given.filename().string());
    if (!words)
        return std::nullopt;
    // Uses the stem of the file actually found, so "english.DCT" looks for "english" plus the
    // affix extension.
    std::optional<fs::path> affixes = FindFileIgnoringCase(
        words->parent_path(), words->stem().string() + kAffixExtension);
    if (!affixes || !IsReadableFile(*words) || !IsReadableFile(*affixes))
        return std::nullopt;
    return DictionaryFiles{std::move(*words), std::move(*affixes)};
}

} // namespace pv::spelling
