/*
 * Splits text into the words a check looks at. A word is a run of letters, combining marks and
 * straight or typographic apostrophes, with the apostrophes at its ends cut off. Only runs whose
 * length lies between kShortestCheckedWord and kLongestCheckedWord are kept. WordsTouching does
 * the work; WordsOf calls it over a whole text and WordAt at one position.
 */
#include "app/spelling/SpellWords.h"

#include <algorithm>

namespace pv {
namespace {

constexpr char16_t kTypographicApostrophe = u'\u2019';

bool IsApostrophe(QChar character)
{
    return character == u'\'' || character == kTypographicApostrophe;
}

bool IsLetterOrMark(QChar character)
{
    return character.isLetter() || character.isMark();
}

// The run of word characters at `from`, without the apostrophes at its ends;
// nullopt when it holds no letter or its length is outside the checked range.
std::optional<SpellWord> CheckableWord(const QString &text, int runStart, int runEnd)
{
    // Inner apostrophes stay: "'tis'" becomes "tis", starting one character further on, while
    // "don't" is kept whole.
    while (runStart < runEnd && IsApostrophe(text.at(runStart)))
        ++runStart;
    while (runEnd > runStart && IsApostrophe(text.at(runEnd - 1)))
        --runEnd;
    const int length = runEnd - runStart;
    if (length < kShortestCheckedWord || length > kLongestCheckedWord)
        return std::nullopt;
    return SpellWord{runStart, text.mid(runStart, length)};
}

int RunEnd(const QString &text, int from)
{
    const int size = static_cast<int>(text.size());
    while (from < size && IsWordCharacter(text.at(from)))
        ++from;
    return from;
}

int RunStart(const QString &text, int from)
{
    while (from > 0 && IsWordCharacter(text.at(from - 1)))
        --from;
    return from;
}

} // namespace

bool IsWordCharacter(QChar character)
{
    return IsLetterOrMark(character) || IsApostrophe(character);
}

QList<SpellWord> WordsTouching(const QString &text, int from, int to)
{
    const int size = static_cast<int>(text.size());
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    QList<SpellWord> words;
    // Stepping back to the run's start finds a word that begins before `from` whole, not from its
    // middle.
    int at = RunStart(text, from);
    // A run starting exactly at `to` is still examined.
    while (at <= to && at < size) {
        if (!IsWordCharacter(text.at(at))) {
            ++at;
            continue;
        }
        const int runEnd = RunEnd(text, at);
        // A word is kept when its end is not before `from` and its start not after `to`. Example:
        // in "cat dog", WordAt(4) gives "dog", because RunStart stays at 4 when index 3 is a
        // blank.
        if (std::optional<SpellWord> word = CheckableWord(text, at, runEnd);
            word && word->end() >= from && word->start <= to)
            words.append(std::move(*word));
        at = runEnd;
    }
    return words;
}

QList<SpellWord> WordsOf(const QString &text)
{
    return WordsTouching(text, 0, static_cast<int>(text.size()));
}

std::optional<SpellWord> WordAt(const QString &text, int position)
{
    const QList<SpellWord> words = WordsTouching(text, position, position);
    if (words.isEmpty())
        return std::nullopt;
    return words.first();
}

} // namespace pv
