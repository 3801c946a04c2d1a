#ifndef PLOTVANE_SPELL_EXPORTS_H
#define PLOTVANE_SPELL_EXPORTS_H

/* The spelling library pvSpeller as a host sees it: six C functions found by
 * name, UTF-8 zero-terminated texts owned by the caller, answers 1 or 0 (a
 * host reads only the low byte). Any of them may be called at any time:
 * before Create and after Release the engine is inactive, every word is
 * accepted, Suggest answers 1 with an empty text and AddWord answers 0.
 * Both sides compile against this one header, so it sits below them both:
 * the library defines the six (speller/SpellExports.cpp), the hosts find them
 * by these names (common/uPvcSpellDll.cpp) and the installer clears the
 * engine's settings. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the word is accepted (engine inactive, word ignored, or known), 0 when misspelt. */
int32_t _WPSpellController1InDictionary(const char *word);
/* 1 when there is nothing to suggest, 0 when the word is misspelt. Writes at most
 * maxCount suggestions into buffer, each followed by CR LF, then a zero byte, and
 * their length without the zero into *length. A positive *length on entry is the
 * buffer's capacity in bytes, zero included: nothing is written past it and the
 * text stops at a whole line. Otherwise each suggestion longer than
 * kSuggestionCap bytes is left out, so maxCount * (kSuggestionCap + 2) + 1 bytes
 * always suffice. A null buffer or length writes nothing. */
int32_t _WPSpellController1Suggest(const char *word, char *buffer, int32_t *length, int32_t maxCount);
/* 1 when the word went into the user dictionary; second and kind are read and dropped. */
int32_t _WPSpellController1AddWord(const char *word, const char *second, int32_t kind);
/* Accepts the word, in any letter case, for the rest of the library's life. */
void _WPSpellController1IgnoreWord(const char *word);
/* Starts the engine for the user's folder (with or without a trailing "/"): 1 active, 0 not. */
int32_t _WPSpellController1Create(const char *userFolder);
void _WPSpellController1Release(void);

#ifdef __cplusplus
}

namespace pv::spelling {

// The exports' names, as a host looks them up.
inline constexpr char kCreateExport[] = "_WPSpellController1Create";
inline constexpr char kReleaseExport[] = "_WPSpellController1Release";
inline constexpr char kSuggestExport[] = "_WPSpellController1Suggest";
inline constexpr char kInDictionaryExport[] = "_WPSpellController1InDictionary";
inline constexpr char kAddWordExport[] = "_WPSpellController1AddWord";
inline constexpr char kIgnoreWordExport[] = "_WPSpellController1IgnoreWord";

using CreateFunction = decltype(&_WPSpellController1Create);
using ReleaseFunction = decltype(&_WPSpellController1Release);
using SuggestFunction = decltype(&_WPSpellController1Suggest);
using InDictionaryFunction = decltype(&_WPSpellController1InDictionary);
using AddWordFunction = decltype(&_WPSpellController1AddWord);
using IgnoreWordFunction = decltype(&_WPSpellController1IgnoreWord);

// The six exports as a host holds them once it has found them by name.
struct SpellEntryPoints
{
    CreateFunction create = nullptr;
    ReleaseFunction release = nullptr;
    SuggestFunction suggest = nullptr;
    InDictionaryFunction inDictionary = nullptr;
    AddWordFunction addWord = nullptr;
    IgnoreWordFunction ignoreWord = nullptr;
};

// The longest suggestion, in bytes, that Suggest writes when the caller gives no capacity.
inline constexpr int kSuggestionCap = 63;

// The dictionaries in the program folder: "DCT/NAME.dct" (a Hunspell word
// list) with "NAME.aff" beside it, names matched without case; the template of
// the user dictionary beside them, and the user's working copy in the story folder.
inline constexpr char kDictionaryFolder[] = "DCT/";
inline constexpr char kDictionaryExtension[] = ".dct";
inline constexpr char kAffixExtension[] = ".aff";
inline constexpr char kUserDictionaryFile[] = "USERDICT.DIC";
inline constexpr char kDefaultDictionary[] = "ENGLISH";

// The engine's settings: "DCT0" names the main dictionary file. The library
// writes its defaults under these keys on the first start; the spelling
// settings overwrite "DCT0" when the writer picks another dictionary.
inline constexpr char kEngineFilesKey[] = "\\Software\\WPCubed\\WPSpell\\SpellCheck-Files";
inline constexpr char kEngineKey[] = "\\Software\\WPCubed\\WPSpell\\SpellCheck";
inline constexpr char kMainDictionaryValue[] = "DCT0";

} // namespace pv::spelling
#endif

#endif
