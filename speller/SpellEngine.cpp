/*
 * Answers spelling questions against one Hunspell dictionary. Each UTF-8 word goes through the
 * dictionary encoding before Hunspell sees it, so a word the encoding cannot hold is never spelt,
 * suggested for or added. Knows tries three letter-case forms and remembers its answers in
 * m_knownWords, which Add empties. IsMisspelt splits the text and accepts a word when either the
 * ignore list or Knows does.
 */
#include "speller/SpellEngine.h"

#include "common/TextCase.h"
#include "speller/WordText.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>

namespace pv::spelling {

std::unique_ptr<SpellEngine> SpellEngine::Open(const DictionaryFiles &files)
{
    // Hunspell takes the affix file first and the word list second.
    auto hunspell = std::make_unique<Hunspell>(files.affixes.c_str(), files.words.c_str());
    std::optional<DictionaryEncoding> encoding = DictionaryEncoding::For(hunspell->get_dict_encoding());
    // Returning here destroys the loaded Hunspell through its unique_ptr.
    if (!encoding)
        return nullptr;
    return std::unique_ptr<SpellEngine>(new SpellEngine(std::move(hunspell), std::move(*encoding)));
}

SpellEngine::SpellEngine(std::unique_ptr<Hunspell> hunspell, DictionaryEncoding encoding)
    : m_hunspell(std::move(hunspell)), m_encoding(std::move(encoding))
{
}

SpellEngine::~SpellEngine() = default;

bool SpellEngine::Spells(const std::string &word) const
{
    const std::optional<std::string> encoded = m_encoding.FromUtf8(word);
    return encoded && m_hunspell->spell(*encoded);
}

bool SpellEngine::KnowsInSomeCase(std::string_view word) const
{
    return Spells(std::string(word)) || Spells(Capitalised(word)) || Spells(UpperCaseForShow(word));
}

bool SpellEngine::Knows(std::string_view word) const
{
    constexpr std::size_t kRememberedWords = 20000;
    std::string key(word);
    if (const auto remembered = m_knownWords.find(key); remembered != m_knownWords.end())
        return remembered->second;
    // The whole map is dropped at 20000 entries, not a single entry, so it never holds more than
    // that.
    if (m_knownWords.size() >= kRememberedWords)
        m_knownWords.clear();
    const bool known = KnowsInSomeCase(word);
    m_knownWords.emplace(std::move(key), known);
    return known;
}

bool SpellEngine::WordIsAccepted(std::string_view word) const
{
    if (m_ignored.Contains(word) || Knows(word))
        return true;
    // Retried only when trimming changed the word; a word made only of apostrophes, such as "''",
    // trims to empty and is accepted.
    const std::string_view unquoted = TrimApostrophes(word);
    return unquoted != word && (unquoted.empty() || m_ignored.Contains(unquoted) || Knows(unquoted));
}

bool SpellEngine::IsMisspelt(std::string_view text) const
{
    const std::vector<std::string_view> words = SplitIntoWords(text);
    // all_of is true when there are no words, so an empty text is not misspelt.
    return !std::all_of(words.begin(), words.end(),
                        [this](std::string_view word) { return WordIsAccepted(word); });
}

std::vector<std::string> SpellEngine::Suggest(std::string_view word) const
{
    std::vector<std::string> suggestions;
    const std::optional<std::string> encoded = m_encoding.FromUtf8(word);
    if (!encoded)
        return suggestions;
    for (const std::string &suggestion : m_hunspell->suggest(*encoded)) {
        // A suggestion that is not valid in the dictionary's encoding is dropped; the rest keep
        // Hunspell's order.
        if (std::optional<std::string> text = m_encoding.ToUtf8(suggestion))
            suggestions.push_back(std::move(*text));
    }
    return suggestions;
}

bool SpellEngine::CanHold(std::string_view word) const
{
    return m_encoding.FromUtf8(word).has_value();
}

bool SpellEngine::Add(std::string_view word)
{
    const std::optional<std::string> encoded = m_encoding.FromUtf8(word);
    if (!encoded)
        return false;
    m_hunspell->add(*encoded);
    // Without this, earlier false answers for the word or its case forms would stay remembered.
    m_knownWords.clear();
    return true;
}

void SpellEngine::Ignore(std::string_view word)
{
    // No cache reset is needed, because WordIsAccepted asks the ignore list before Knows.
    m_ignored.Add(word);
}

} // namespace pv::spelling
