#pragma once

#include "app/spelling/DictionaryChoice.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Spelling for one run of the program: the spelling library started for the
// story folder, checking as you type on or off, and the writer's choices from
// the spelling settings.
namespace pv {

// The spelling library as the program uses it. Tests put a fake in its place.
class SpellLibrary
{
public:
    virtual ~SpellLibrary() = default;
    // Loads the library and starts its engine for the story folder; true when it is active.
    virtual bool Bind(const std::string &storyFolder) = 0;
    virtual void Unbind() = 0;
    // True while the last Bind started the engine: only then are words really checked.
    virtual bool Active() const = 0;
    // True when the word is accepted; every word is while the library is not bound.
    virtual bool InDictionary(std::string_view word) = 0;
    // At most `maxCount` spellings for a misspelt word, best first; none for an accepted one.
    virtual std::vector<std::string> Suggest(std::string_view word, int maxCount) = 0;
    // True when the word went into the writer's user dictionary.
    virtual bool AddWord(std::string_view word) = 0;
    // Accepted, in any letter case, until the program ends.
    virtual void IgnoreWord(std::string_view word) = 0;
};

// The library in use: the program folder's pvSpeller.so unless a test replaced it.
SpellLibrary &SpellLibraryInUse();
// Replaces it until called again; nullptr brings back the real one.
void SetSpellLibraryForTesting(SpellLibrary *library);

class SpellingSession
{
public:
    // Starts the library for the story folder and reads "inplace_spelling".
    // The writer's dictionary is kept by its name ("speller_lang"): before the
    // start the engine's "DCT0" is pointed at the dictionary of that name in
    // the running program's "DCT/", wherever the program was installed; a
    // dictionary that is no longer installed gives way to the default, and
    // the writer is told. True when the spelling settings may be used: the
    // library is active, or there is an installed dictionary to choose.
    bool Start(const std::string &storyFolder);
    // The same for the program folder `programFolder`, telling through `tell`.
    using Teller = std::function<void(const std::string &message)>;
    bool Start(const std::string &storyFolder, const std::string &programFolder, const Teller &tell);
    bool Started() const { return m_started; }
    bool InPlaceSpelling() const { return m_inPlaceSpelling; }

    // The word tests. Words are UTF-8 and passed as the writer typed them.
    // Misspelt: the library does not accept the word.
    static bool IsWordMisspelt(std::string_view word);
    // The whole-entry check's test: "a" and "I" pass, a final "'s" is not
    // looked up, and otherwise the library decides.
    static bool IsWordAccepted(std::string_view word);
    // The part of a word that IsWordAccepted looks up: the word without a final "'s".
    static std::string_view LookedUpPart(std::string_view word);
    // Misspelt, while checking as you type is on; nothing is while it is off.
    bool CheckWordAsYouType(std::string_view word) const;

    // What the writer chose in the spelling settings.
    struct Choice
    {
        std::optional<InstalledDictionary> dictionary; // none when none was selected
        bool checkAsYouType = true;
    };
    // Stores the choice and writes the dictionary into the engine's "DCT0";
    // restarts the library when the dictionary is another than the stored
    // one. A dictionary that does not start gives way to the previous one.
    // Gives what the writer must be told, "" when all went well.
    std::string Apply(const Choice &choice, const std::string &programFolder, const std::string &storyFolder);

private:
    std::string Restart(const std::string &dictionary, const std::string &previousName,
                        const std::string &previousPath, const std::string &storyFolder);

    bool m_started = false;
    bool m_inPlaceSpelling = true;
};

} // namespace pv
