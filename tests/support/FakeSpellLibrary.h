#pragma once

#include "app/spelling/SpellingSession.h"
#include "common/SpellExports.h"
#include "common/upvcReg.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// For tests: a spelling library that knows every word but those listed as
// misspelt, and counts what the program asks of it. While it lives it is the
// library in use (the real one comes back after). A dictionary whose engine
// path holds `failing` does not start.
namespace pv::test {

class FakeSpellLibrary final : public SpellLibrary
{
public:
    FakeSpellLibrary() { SetSpellLibraryForTesting(this); }
    ~FakeSpellLibrary() override { SetSpellLibraryForTesting(nullptr); }
    FakeSpellLibrary(const FakeSpellLibrary &) = delete;
    FakeSpellLibrary &operator=(const FakeSpellLibrary &) = delete;

    bool Bind(const std::string &storyFolder) override
    {
        ++binds;
        boundFolder = storyFolder;
        const std::string dictionary = ReadUserRegString(spelling::kEngineFilesKey, spelling::kMainDictionaryValue);
        bound = starts && (failing.empty() || dictionary.find(failing) == std::string::npos);
        return bound;
    }
    void Unbind() override
    {
        ++unbinds;
        bound = false;
    }
    bool Active() const override { return bound; }
    bool InDictionary(std::string_view word) override
    {
        ++lookups;
        const std::string key(word);
        return !misspelt.contains(key) || ignored.contains(key) || added.contains(key);
    }
    std::vector<std::string> Suggest(std::string_view word, int maxCount) override
    {
        if (InDictionary(word))
            return {};
        std::vector<std::string> found = suggestions[std::string(word)];
        if (static_cast<int>(found.size()) > maxCount)
            found.resize(static_cast<std::size_t>(std::max(maxCount, 0)));
        return found;
    }
    bool AddWord(std::string_view word) override
    {
        if (!addsWords)
            return false;
        added.emplace(word);
        return true;
    }
    void IgnoreWord(std::string_view word) override { ignored.emplace(word); }

    std::set<std::string> misspelt;
    std::map<std::string, std::vector<std::string>> suggestions;
    std::set<std::string> added;
    std::set<std::string> ignored;
    bool addsWords = true;
    int lookups = 0;

    int binds = 0;
    int unbinds = 0;
    bool bound = false;
    std::string boundFolder;
    std::string failing;
    bool starts = true;
};

} // namespace pv::test
