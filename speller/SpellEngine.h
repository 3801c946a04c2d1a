#pragma once

#include "speller/DictionaryEncoding.h"
#include "speller/DictionaryFiles.h"
#include "speller/IgnoreList.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace pv::spelling {

// One loaded main dictionary (Hunspell inside), the words added to it for this
// run, and the engine's own ignore list, which goes with the engine.
class SpellEngine
{
public:
    // Nothing when the dictionary's encoding cannot be converted. The files
    // must exist and be readable (FindDictionaryFiles sees to that).
    static std::unique_ptr<SpellEngine> Open(const DictionaryFiles &files);
    ~SpellEngine();
    SpellEngine(const SpellEngine &) = delete;
    SpellEngine &operator=(const SpellEngine &) = delete;

    // Whether the dictionary or an added word has this one word as given, with
    // its first letter in upper case, or all in upper case. A writer's word
    // arrives in lower case, and so "paris" finds "Paris" and "nasa" "NASA".
    bool Knows(std::string_view word) const;
    // Whether some word of the text (see SplitIntoWords) is neither known nor
    // ignored; a word in quotation marks is also tried without them. A text
    // without words is spelt correctly.
    bool IsMisspelt(std::string_view text) const;
    // The dictionary's spellings for the word as given, best first.
    std::vector<std::string> Suggest(std::string_view word) const;
    // Whether the dictionary's encoding can hold the word, and so Add take it.
    bool CanHold(std::string_view word) const;
    // Known from now on, for as long as the engine lives; false when it cannot hold the word.
    bool Add(std::string_view word);
    void Ignore(std::string_view word);

private:
    SpellEngine(std::unique_ptr<Hunspell> hunspell, DictionaryEncoding encoding);
    bool Spells(const std::string &word) const;
    bool KnowsInSomeCase(std::string_view word) const;
    bool WordIsAccepted(std::string_view word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    DictionaryEncoding m_encoding;
    IgnoreList m_ignored;
    // Knows's answers: a writer's text repeats its words, and the answer for a
    // name, which is looked up in lower case first, costs Hunspell a failed
    // search. Emptied when a word is added, and when it grows large.
    mutable std::unordered_map<std::string, bool> m_knownWords;
};

} // namespace pv::spelling
