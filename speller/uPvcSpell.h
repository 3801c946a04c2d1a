#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The engine wrapper behind the library's six exports: one engine per loaded
// library, started for a user's folder, and an ignore list that outlives it.
// Words are UTF-8. While no engine is active every word is accepted, nothing
// is suggested and nothing can be added.
namespace pv::spelling {

// Starts a fresh engine for the user's folder (with or without a "/" at its
// end; "" keeps no user dictionary): writes the engine settings' defaults on
// first use, loads the main dictionary that "DCT0" names and the words of the
// user dictionary, which is copied from the program folder's template when the
// folder has none. True when the engine is active; a dictionary that cannot be
// read leaves it inactive.
bool CreateSpellEngine(std::string_view userFolder);
void ReleaseSpellEngine();

// Whether the engine does not know the word, taken in lower case (ASCII
// letters). The engine must be active.
bool EngineIsMisspelt(std::string_view word);
bool EngineCheckWord(std::string_view word);
// Accepted: the engine is inactive, the word is ignored (letter case aside) or it is spelt right.
bool EngineInDictionary(std::string_view word);
// 1 when there is nothing to suggest (inactive, ignored or spelt right) and
// `suggestions` is left alone; 0 for a misspelt word, with at most `maxCount`
// of the engine's spellings for the word as given.
std::int32_t EngineSuggest(std::string_view word, std::vector<std::string> &suggestions,
                           std::int32_t maxCount);
// Whether the word went into the user dictionary file and the engine: false
// while inactive, without a user dictionary, for a word the file cannot hold
// (see IsStorableWord) or the dictionary's encoding cannot, and when the file
// could not be written. A word the dictionary already knows needs no line and
// counts as added.
bool EngineAddWord(std::string_view word);
// Accepted from now on, in any letter case, also by later engines of this library.
void EngineIgnoreWord(std::string_view word);

} // namespace pv::spelling
