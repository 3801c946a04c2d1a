#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pv::spelling {

// A main dictionary: its word list "NAME.dct" and the affix file "NAME.aff" beside it.
struct DictionaryFiles
{
    std::filesystem::path words;
    std::filesystem::path affixes;
};

// The file in `folder` whose name equals `name` without regard to letter case
// (the spelling settings store "ENGLISH.dct" for a file that may be
// "english.DCT"); an exact match wins. Nothing when no regular file matches.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path &folder,
                                                          std::string_view name);

// The dictionary that the engine setting names: `wordsPath` (a relative one
// counts from the program folder), its file name matched without regard to
// case, and the affix file of the same stem beside it, matched likewise.
// Nothing unless both can be read, so a missing dictionary never reaches the
// engine (which would only complain on the terminal).
std::optional<DictionaryFiles> FindDictionaryFiles(std::string_view wordsPath,
                                                   std::string_view programFolder);

} // namespace pv::spelling
