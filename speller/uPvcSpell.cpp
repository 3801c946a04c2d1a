/*
 * Keeps one spelling engine per process in shared static state, together with the user dictionary
 * path and an ignore list. CreateSpellEngine resets that state, writes default settings on first
 * use and opens the main dictionary named by the settings. It then loads the user dictionary's
 * words into the new engine before storing it. Queries go through EngineInDictionary, which says
 * yes while inactive, so EngineSuggest reaches the engine only once it is active. Adding a word
 * writes the user dictionary file before the engine.
 */
#include "speller/uPvcSpell.h"

#include "common/Settings.h"
#include "common/SpellExports.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "common/upvcReg.h"
#include "speller/DictionaryFiles.h"
#include "speller/IgnoreList.h"
#include "speller/SpellEngine.h"
#include "speller/UserDictionary.h"

#include <algorithm>
#include <memory>
#include <variant>

namespace pv::spelling {
namespace {

struct UnitState
{
    std::unique_ptr<SpellEngine> engine;
    // True only from a successful CreateSpellEngine until the next create or release.
    bool active = false;
    std::string userDictionary; // "" when the engine keeps none
    IgnoreList ignoredWords;    // never cleared: it outlives every engine
};

// A function-local static is built on first call and shared by every export until the process
// ends.
UnitState &State()
{
    static UnitState state;
    return state;
}

struct DefaultSetting
{
    const char *key;
    const char *name;
    std::variant<std::string, std::uint32_t> value;
};

// The engine settings as the spelling settings and older installations know
// them. Of these our engine reads only "DCT0", the main dictionary; the others
// are kept for whatever else looks at the key.
std::vector<DefaultSetting> DefaultSettings(const std::string &programFolder)
{
    constexpr std::uint32_t kEnglishUnitedStates = 1033;
    const std::string dictionaryFolder = programFolder + kDictionaryFolder;
    return {
        {kEngineFilesKey, kMainDictionaryValue,
         dictionaryFolder + kDefaultDictionary + kDictionaryExtension},
        {kEngineFilesKey, "DCTs", 1u},
        {kEngineFilesKey, "DCTs.Disabled", 0u},
        {kEngineFilesKey, "User", 1u},
        {kEngineKey, "InitialDir", dictionaryFolder.substr(0, dictionaryFolder.size() - 1)},
        {kEngineKey, "Language_7E6A1F3D", kEnglishUnitedStates},
        {kEngineKey, "Language", kEnglishUnitedStates},
        {kEngineKey, "Option", 64u},
    };
}

// Only on first use: once "DCT0" holds a text nothing is written, not even a
// missing other value. A failed write costs nothing but the default.
void WriteDefaultSettingsOnFirstUse(const std::string &programFolder)
{
    if (!ReadSetting(settings::kEngineMainDictionary).empty())
        return;
    for (const DefaultSetting &setting : DefaultSettings(programFolder)) {
        // The variant holds exactly one of its two types, so the std::get in the other branch
        // cannot throw.
        if (const auto *text = std::get_if<std::string>(&setting.value))
            WriteRegString(Hive::CurrentUser, setting.key, setting.name, *text);
        else
            WriteRegInteger(Hive::CurrentUser, setting.key, setting.name,
                            std::get<std::uint32_t>(setting.value));
    }
}

std::unique_ptr<SpellEngine> OpenMainDictionary(const std::string &programFolder)
{
    const std::optional<DictionaryFiles> files =
        FindDictionaryFiles(ReadSetting(settings::kEngineMainDictionary), programFolder);
    // When no dictionary files are found, Open is never called and CreateSpellEngine reports
    // failure.
    return files ? SpellEngine::Open(*files) : nullptr;
}

void AttachUserDictionary(SpellEngine &engine, const std::string &path,
                          const std::string &programFolder)
{
    ProvideUserDictionary(path, programFolder + kDictionaryFolder + kUserDictionaryFile);
    // Words are loaded while the engine is still local, before any export can see it.
    for (const std::string &word : ReadUserDictionary(path))
        engine.Add(word);
}

} // namespace

bool CreateSpellEngine(std::string_view userFolder)
{
    UnitState &state = State();
    // Cleared first, so a failed create leaves no engine, no path and inactive state; the previous
    // engine is dropped even then.
    state.active = false;
    state.engine.reset();
    state.userDictionary.clear();

    const std::string programFolder = GetProgramFolder();
    WriteDefaultSettingsOnFirstUse(programFolder);
    std::unique_ptr<SpellEngine> engine = OpenMainDictionary(programFolder);
    if (!engine)
        return false;
    const std::string userDictionary = UserDictionaryPath(userFolder);
    // With an empty path the engine still becomes active, but EngineAddWord then refuses every
    // word.
    if (!userDictionary.empty())
        AttachUserDictionary(*engine, userDictionary, programFolder);

    // Published only after every step succeeded, with active set last.
    state.engine = std::move(engine);
    state.userDictionary = userDictionary;
    state.active = true;
    return true;
}

void ReleaseSpellEngine()
{
    UnitState &state = State();
    state.active = false;
    state.engine.reset();
    state.userDictionary.clear();
}

bool EngineIsMisspelt(std::string_view word)
{
    // The engine is dereferenced unchecked; callers reach this only through an active state.
    return State().engine->IsMisspelt(LowerText(word));
}

bool EngineCheckWord(std::string_view word)
{
    return EngineIsMisspelt(word);
}

bool EngineInDictionary(std::string_view word)
{
    const UnitState &state = State();
    // Short-circuit order matters: an inactive state returns true before EngineCheckWord can touch
    // a null engine, and ignored words never reach the engine.
    return !state.active || state.ignoredWords.Contains(word) || !EngineCheckWord(word);
}

std::int32_t EngineSuggest(std::string_view word, std::vector<std::string> &suggestions,
                           std::int32_t maxCount)
{
    if (EngineInDictionary(word))
        return 1;
    // The word goes to Suggest as given, not lowered.
    suggestions = State().engine->Suggest(word);
    // Clamps the count: 7 suggestions with maxCount 3 keep 3, with maxCount 10 keep all 7, and a
    // negative maxCount empties the list.
    suggestions.resize(std::min<std::size_t>(suggestions.size(), std::max(maxCount, 0)));
    return 0;
}

bool EngineAddWord(std::string_view word)
{
    UnitState &state = State();
    if (!state.active || state.userDictionary.empty() || !IsStorableWord(word))
        return false;
    SpellEngine &engine = *state.engine;
    // A known word returns true without writing a line to the file.
    if (engine.Knows(word))
        return true;
    // CanHold is checked before the file write, so a word the dictionary cannot encode never lands
    // in the file. A failed write leaves the engine unchanged.
    if (!engine.CanHold(word) || !AddToUserDictionary(state.userDictionary, word))
        return false;
    return engine.Add(word);
}

void EngineIgnoreWord(std::string_view word)
{
    UnitState &state = State();
    // Without an engine the word is still recorded, and EngineInDictionary consults that list.
    if (state.engine)
        state.engine->Ignore(word);
    state.ignoredWords.Add(word);
}

} // namespace pv::spelling
