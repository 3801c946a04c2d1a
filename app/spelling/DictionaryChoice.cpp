/*
 * Finds the installed main dictionaries by listing the program's dictionary folder, and picks
 * which one to select from a stored name. It builds the path of the chosen dictionary from the
 * same folder and the file name as listed.
 */
#include "app/spelling/DictionaryChoice.h"

#include "common/SpellExports.h"
#include "common/TextCase.h"
#include "common/uPvFileOp.h"
#include "common/uPvcStr.h"

#include <filesystem>

namespace pv {

std::vector<InstalledDictionary> InstalledDictionaries(const std::string &programFolder)
{
    std::vector<InstalledDictionary> dictionaries;
    for (const FolderEntry &entry : ListFolderEntries(programFolder + spelling::kDictionaryFolder, false)) {
        const std::filesystem::path path(entry.path);
        // Extensions are compared without regard to letter case, so "English.DCT" counts. Folders
        // are skipped whatever their name.
        if (!entry.isFolder && UpperText(path.extension().string()) == UpperText(spelling::kDictionaryExtension))
            dictionaries.push_back({UpperCaseForShow(path.stem().string()), path.filename().string()});
    }
    return dictionaries;
}

std::optional<std::size_t> DictionaryToSelect(const std::vector<InstalledDictionary> &dictionaries,
                                              std::string_view storedName)
{
    const auto find = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t at = 0; at < dictionaries.size(); ++at)
            if (SameTextIgnoringCase(dictionaries[at].name, name))
                return at;
        return std::nullopt;
    };
    // An empty stored name looks for the default dictionary at once. A stored name that is not
    // installed falls back to the default, and nullopt comes only when the default is missing too.
    if (const auto stored = find(storedName.empty() ? std::string_view(spelling::kDefaultDictionary) : storedName))
        return stored;
    return find(spelling::kDefaultDictionary);
}

std::string MainDictionaryPath(const std::string &programFolder, const InstalledDictionary &dictionary)
{
    return programFolder + spelling::kDictionaryFolder + dictionary.fileName;
}

} // namespace pv
