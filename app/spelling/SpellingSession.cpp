/*
 * Spelling for one run of the program lives here: the library the program talks to, which tests
 * can swap, and the session's start and its settings changes. Start makes the stored dictionary
 * name and the engine's dictionary path agree, then binds the library, so the engine starts with
 * the corrected path. Apply stores the writer's choice. When the dictionary changes or the library
 * is inactive, it rebinds through Restart, which falls back to the previous settings when the new
 * dictionary fails. The static word tests go straight to whichever library SpellLibraryInUse
 * returns.
 */
#include "app/spelling/SpellingSession.h"

#include "common/Settings.h"
#include "common/SpellExports.h"
#include "common/TextCase.h"
#include "common/uPvcDir.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "common/uPvcStr.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QString>

namespace pv {
namespace {

// The real library: each call goes to the bound spelling library's exported functions, and only
// the active flag is kept here.
class ProgramFolderSpellLibrary final : public SpellLibrary
{
public:
    bool Bind(const std::string &storyFolder) override
    {
        // Records the last Bind's result, so Active stays false after a failed bind until another
        // one succeeds.
        m_active = BindSpellLibrary(storyFolder) != 0;
        return m_active;
    }
    void Unbind() override
    {
        UnbindSpellLibrary();
        m_active = false;
    }
    bool Active() const override { return m_active; }
    bool InDictionary(std::string_view word) override { return SpellLibraryInDictionary(word) != 0; }
    std::vector<std::string> Suggest(std::string_view word, int maxCount) override
    {
        return SpellLibrarySuggest(word, maxCount).words;
    }
    bool AddWord(std::string_view word) override { return SpellLibraryAddWord(word) != 0; }
    void IgnoreWord(std::string_view word) override { SpellLibraryIgnoreWord(word); }

private:
    bool m_active = false;
};

// The test replacement is a function-local static, so SpellLibraryInUse and
// SetSpellLibraryForTesting share one pointer; it starts null.
SpellLibrary *&LibraryOverride()
{
    static SpellLibrary *library = nullptr;
    return library;
}

// The engine's setting names a file by its full path, which an uninstall and
// an install elsewhere leave pointing at nothing; the writer's choice is
// the dictionary's name. The message for the writer when their dictionary
// is gone, "" otherwise.
std::string UseChosenDictionary(const std::vector<InstalledDictionary> &dictionaries, const std::string &programFolder)
{
    const std::string stored = ReadSetting(settings::kSpellerLang);
    const std::optional<std::size_t> chosen = DictionaryToSelect(dictionaries, stored);
    if (!chosen)
        return {};
    const InstalledDictionary &dictionary = dictionaries[*chosen];
    std::string message;
    // Only a non-empty setting that names a dictionary other than the selected one counts as a
    // lost choice. For example, a stored "Deutsch" with "English" selected tells the writer and
    // stores "English", while a difference in letter case alone passes silently.
    if (!stored.empty() && !SameTextIgnoringCase(stored, dictionary.name)) {
        message = "The dictionary " + stored + " is no longer installed, so spelling is checked with " + dictionary.name
                + ". You can choose another dictionary in Tools > Spelling Settings.";
        WriteSetting(settings::kSpellerLang, dictionary.name);
    }
    // An empty setting is the library's to fill on its first start, with its
    // other defaults beside it.
    const std::string path = MainDictionaryPath(programFolder, dictionary);
    const std::string current = ReadSetting(settings::kEngineMainDictionary);
    // When both the path setting and the chosen name are empty, nothing is written. Otherwise a
    // stale or empty path is replaced, so the engine follows the dictionary to wherever the
    // program now lives.
    if (current != path && (!current.empty() || !stored.empty()))
        WriteSetting(settings::kEngineMainDictionary, path);
    return message;
}

} // namespace

SpellLibrary &SpellLibraryInUse()
{
    // Made at the first call and kept for the run, so its active flag lasts between uses.
    static ProgramFolderSpellLibrary programFolderLibrary;
    SpellLibrary *library = LibraryOverride();
    return library ? *library : programFolderLibrary;
}

void SetSpellLibraryForTesting(SpellLibrary *library)
{
    LibraryOverride() = library;
}

bool SpellingSession::IsWordMisspelt(std::string_view word)
{
    return !SpellLibraryInUse().InDictionary(word);
}

bool SpellingSession::IsWordAccepted(std::string_view word)
{
    // Only the three one-letter words are accepted outright, after trimming; the library sees the
    // untrimmed word less any final "'s".
    const std::string_view trimmed = TrimView(word);
    if (trimmed == "a" || trimmed == "A" || trimmed == "I")
        return true;
    return SpellLibraryInUse().InDictionary(LookedUpPart(word));
}

std::string_view SpellingSession::LookedUpPart(std::string_view word)
{
    constexpr std::string_view kPossessive = "'s";
    // The word must be longer than the suffix, so "dog's" becomes "dog", while "'s" alone is
    // looked up as it stands.
    if (word.size() > kPossessive.size() && word.ends_with(kPossessive))
        word.remove_suffix(kPossessive.size());
    return word;
}

bool SpellingSession::CheckWordAsYouType(std::string_view word) const
{
    return m_inPlaceSpelling && IsWordMisspelt(word);
}

bool SpellingSession::Start(const std::string &storyFolder)
{
    return Start(storyFolder, GetProgramFolder(), [](const std::string &message) {
        platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption),
                              QString::fromStdString(message));
    });
}

bool SpellingSession::Start(const std::string &storyFolder, const std::string &programFolder, const Teller &tell)
{
    m_inPlaceSpelling = ReadSetting(settings::kInplaceSpelling);
    const std::vector<InstalledDictionary> dictionaries = InstalledDictionaries(programFolder);
    // The settings are corrected before Bind so that the bind uses the repaired path; the writer
    // is told only after the bind.
    const std::string message = UseChosenDictionary(dictionaries, programFolder);
    m_started = SpellLibraryInUse().Bind(storyFolder);
    if (!message.empty())
        tell(message);
    // With no active library but at least one installed dictionary, the settings stay usable, so
    // the writer can pick a dictionary that starts.
    return m_started || !dictionaries.empty();
}

std::string SpellingSession::Apply(const Choice &choice, const std::string &programFolder,
                                   const std::string &storyFolder)
{
    const std::string previousName = ReadSetting(settings::kSpellerLang);
    std::string message;
    bool stored = true;
    if (!choice.dictionary) {
        stored = WriteSetting(settings::kSpellerLang, "");
    } else {
        const std::string &name = choice.dictionary->name;
        const std::string previousPath = ReadSetting(settings::kEngineMainDictionary);
        stored = WriteSetting(settings::kSpellerLang, name)
                 && WriteSetting(settings::kEngineMainDictionary,
                                 MainDictionaryPath(programFolder, *choice.dictionary));
        // A library that did not start is tried again with the writer's choice.
        if (name != previousName || !SpellLibraryInUse().Active())
            message = Restart(name, previousName, previousPath, storyFolder);
    }
    // The write comes first in the expression, so checking as you type is stored even when a
    // dictionary write failed; the session follows the choice either way.
    stored = WriteSetting(settings::kInplaceSpelling, choice.checkAsYouType) && stored;
    m_inPlaceSpelling = choice.checkAsYouType;
    if (!stored)
        message += std::string(message.empty() ? "" : " ")
                   + "The spelling settings could not all be stored; they hold until Plotvane closes.";
    return message;
}

// A dictionary the engine cannot start would leave every word unchecked:
// the previous one comes back instead.
std::string SpellingSession::Restart(const std::string &dictionary, const std::string &previousName,
                                     const std::string &previousPath, const std::string &storyFolder)
{
    // Unbinding before each Bind makes every attempt start the engine afresh with the settings
    // just written.
    SpellLibrary &library = SpellLibraryInUse();
    library.Unbind();
    if (library.Bind(storyFolder))
        return {};
    // The new dictionary failed, so the previous name and path are written back before a second
    // attempt, and the failed choice is not left stored.
    WriteSetting(settings::kSpellerLang, previousName);
    WriteSetting(settings::kEngineMainDictionary, previousPath);
    library.Unbind();
    const std::string failed = "The dictionary " + dictionary + " could not be started.";
    if (library.Bind(storyFolder))
        return failed + " The previous dictionary stays in use.";
    return failed + " Spelling is not checked until a dictionary that starts is chosen.";
}

} // namespace pv
