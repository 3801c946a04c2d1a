#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The binding of the spelling library. The main program does not link it: it
// is loaded at run time from the program folder, its six exports are bound by
// name, and its engine is started for the user's story folder. While the
// library is missing or lacks any export, nothing is bound and every word is
// accepted. Texts cross the boundary as UTF-8, byte for byte.
//
// One binding per process, used from the GUI thread only: none of these
// functions may be called from two threads at once.
namespace pv {

// Loads the library and starts its engine for `userFolder` (the story folder,
// ending in "/"). Unbinds any earlier binding first. Answers create's answer,
// 1 when the engine is active; 0 when the library could not be loaded, any of
// its six exports is missing (then nothing stays bound and the library is
// unloaded), or the engine did not start (then the library stays bound and
// accepts every word itself).
int BindSpellLibrary(std::string_view userFolder);

// Lets the library release its engine and unloads it. Calls nothing in the
// library when nothing is bound; safe to call any number of times.
void UnbindSpellLibrary();

// True while the library is loaded with all six exports.
bool SpellLibraryBound();

// Why the last BindSpellLibrary found nothing to bind ("" after a bind that
// bound the library): the loader's message, for diagnostics only.
std::string SpellLibraryBindFailure();

// 1 when the word is accepted, 0 when it is misspelt; 1 while unbound.
int SpellLibraryInDictionary(std::string_view word);

struct SpellSuggestions
{
    // The library's answer: true when the word needs no suggestions (it is
    // accepted, or nothing is bound), false when it is misspelt.
    bool nothingToSuggest = true;
    // At most the number asked for, in the library's order.
    std::vector<std::string> words;
};

// Up to `maxCount` replacements for the word (at most kMaxSuggestions). The
// library writes into a buffer whose capacity it is told.
SpellSuggestions SpellLibrarySuggest(std::string_view word, int maxCount);
inline constexpr int kMaxSuggestions = 100;

// 1 when the word went into the user dictionary; 0 when not, and while unbound.
int SpellLibraryAddWord(std::string_view word);

// Has the library accept the word, in any letter case, until it is unloaded.
// Does nothing while unbound.
void SpellLibraryIgnoreWord(std::string_view word);

// Test seam: the full path of the library file loaded while set, instead of
// the program folder's. Takes effect at the next bind.
void SetSpellLibraryPathForTesting(std::optional<std::string> fullPath);

} // namespace pv
