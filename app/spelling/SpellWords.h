#pragma once

#include <QList>
#include <QString>

#include <optional>

// The one word rule of spelling, shared by checking as you type, the
// whole-entry pass, the entries' spelling menu and the spelling dialogs: a
// word is a run of letters of any script (with their combining marks) that
// may hold apostrophes between its letters, so "don't", "Straße" and "café"
// are single words; apostrophes at its ends (quotes, "dogs'") are not part of
// it. Digits, hyphens, blanks and all other characters end a word. Texts are
// one paragraph's text (a word never spans a line break); positions are
// indexes into it.
namespace pv {

struct SpellWord
{
    int start = 0;
    QString text;

    int end() const { return start + static_cast<int>(text.size()); }
    bool operator==(const SpellWord &) const = default;
};

// Words shorter than this are never checked or marked.
inline constexpr int kShortestCheckedWord = 2;
// Longer runs of letters are never checked or marked: no dictionary holds them.
inline constexpr int kLongestCheckedWord = 100;

// A letter, a combining mark, or an apostrophe (' or U+2019).
bool IsWordCharacter(QChar character);

// The checkable words of the text, in order.
QList<SpellWord> WordsOf(const QString &text);

// The checkable words that overlap the range [from, to] or touch it at either end.
QList<SpellWord> WordsTouching(const QString &text, int from, int to);

// The checkable word that holds the position or ends or starts at it.
std::optional<SpellWord> WordAt(const QString &text, int position);

} // namespace pv
