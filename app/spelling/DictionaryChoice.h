#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The main dictionaries the writer can choose from: the ".dct" files of the
// program folder's "DCT/", named by their upper-cased stem ("ENGLISH"), and
// what choosing one writes.
namespace pv {

struct InstalledDictionary
{
    std::string name;     // upper-cased stem, as the list shows it
    std::string fileName; // as the folder has it: "english.dct" stays so
    bool operator==(const InstalledDictionary &) const = default;
};

// In the order of the folder's listing; none when the folder is missing.
std::vector<InstalledDictionary> InstalledDictionaries(const std::string &programFolder);

// Which to select: the stored name, letters' case aside, or the default
// dictionary when it is empty or gone; none when neither is installed.
std::optional<std::size_t> DictionaryToSelect(const std::vector<InstalledDictionary> &dictionaries,
                                              std::string_view storedName);

// What the engine's "DCT0" names for the dictionary: its real file.
std::string MainDictionaryPath(const std::string &programFolder, const InstalledDictionary &dictionary);

} // namespace pv
