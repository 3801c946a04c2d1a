/*
 * Tests the word splitting and single-word checks behind spelling. WordsOf cuts text into
 * SpellWord items, and WordAt and WordsTouching find words by position. SpellingSession's static
 * tests ask a fake spelling library about single words. Each result is compared through Texts, so
 * a check covers both a word and where it begins.
 */
#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"
#include "tests/support/FakeSpellLibrary.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

// Renders each word as "text@start", e.g. cat starting at offset 4 becomes "cat@4", so one
// EXPECT_EQ checks both text and position of every word in order.
QStringList Texts(const QList<SpellWord> &words)
{
    QStringList texts;
    for (const SpellWord &word : words)
        texts << QStringLiteral("%1@%2").arg(word.text).arg(word.start);
    return texts;
}

TEST(SpellWordsTest, WordsAreLettersOfAnyScriptWithInnerApostrophes)
{
    struct Case
    {
        QString text;
        QStringList words;
    };
    // The cases trace the rules. A straight or typographic apostrophe inside a word is kept, while
    // leading and trailing ones are dropped ("'quoted'" gives quoted@1). Hyphens, digits and
    // punctuation split runs ("ab12cd" gives ab@0 and cd@4). Single letters give no word, so "x7y"
    // gives none. A run of 101 letters gives no word either, leaving only ok@102.
    const Case cases[] = {
        {QStringLiteral("teh cat"), {QStringLiteral("teh@0"), QStringLiteral("cat@4")}},
        {QStringLiteral("didn't"), {QStringLiteral("didn't@0")}},
        {QStringLiteral("didn\u2019t"), {QStringLiteral("didn\u2019t@0")}},
        {QStringLiteral("'quoted' dogs'"), {QStringLiteral("quoted@1"), QStringLiteral("dogs@9")}},
        {QStringLiteral("Straße café"), {QStringLiteral("Straße@0"), QStringLiteral("café@7")}},
        {QStringLiteral("well-known, (Paris)"), {QStringLiteral("well@0"), QStringLiteral("known@5"),
                                                  QStringLiteral("Paris@13")}},
        {QStringLiteral("a I x7y 42"), {}},
        {QStringLiteral("ab12cd"), {QStringLiteral("ab@0"), QStringLiteral("cd@4")}},
        {QString(101, QLatin1Char('a')) + QStringLiteral(" ok"), {QStringLiteral("ok@102")}},
        {QString(), {}},
    };
    // The text is streamed with each failure so the failing case can be told apart.
    for (const Case &each : cases)
        EXPECT_EQ(Texts(WordsOf(each.text)), each.words) << each.text.toStdString();
}

TEST(SpellWordsTest, TheWordAtAPositionHoldsItOrTouchesIt)
{
    // Offsets: "one" covers 0 to 2, spaces at 3 and 4, "two's" covers 5 to 9, the comma is at 10,
    // a space at 11 and "x" at 12; the length is 13.
    const QString text = QStringLiteral("one  two's, x");
    struct Case
    {
        int position;
        QString word; // "" for none
    };
    // A position inside a word or just after its last letter finds it, so 3 finds one and 10 finds
    // two's. 4 and 11 lie between words, and 13 touches only x, which as a single letter is no
    // word. -3 finds the first word, and 99, past the end, finds none.
    const Case cases[] = {
        {0, QStringLiteral("one@0")}, {2, QStringLiteral("one@0")}, {3, QStringLiteral("one@0")},
        {4, QString()},               {5, QStringLiteral("two's@5")}, {10, QStringLiteral("two's@5")},
        {11, QString()},              {13, QString()}, {-3, QStringLiteral("one@0")}, {99, QString()},
    };
    for (const Case &each : cases) {
        const std::optional<SpellWord> word = WordAt(text, each.position);
        EXPECT_EQ(word ? Texts({*word}).first() : QString(), each.word) << each.position;
    }
    // The range from 3 to 5 meets the end of one and the start of two's, so both are returned in
    // text order.
    EXPECT_EQ(Texts(WordsTouching(text, 3, 5)), (QStringList{QStringLiteral("one@0"), QStringLiteral("two's@5")}));
}

TEST(SpellWordsTest, TheWordTestsAskTheLibraryAsTyped)
{
    test::FakeSpellLibrary library;
    // Both cases of teh are listed so the test can tell whether a word reaches the library as
    // typed; "a" is listed to show the single-letter rule runs before any lookup.
    library.misspelt = {"teh", "Teh", "dog", "a"};
    EXPECT_TRUE(SpellingSession::IsWordMisspelt("teh"));
    EXPECT_FALSE(SpellingSession::IsWordMisspelt("the"));
    EXPECT_TRUE(SpellingSession::IsWordMisspelt("Teh")) << "passed as typed, not lower-cased";

    EXPECT_TRUE(SpellingSession::IsWordAccepted("a")) << "the single letters pass without a lookup";
    EXPECT_TRUE(SpellingSession::IsWordAccepted(" I "));
    // cat's passes because cat is not in the list, while dog's below fails only because dog is.
    EXPECT_TRUE(SpellingSession::IsWordAccepted("cat's"));
    EXPECT_FALSE(SpellingSession::IsWordAccepted("dog's")) << "the possessive is looked up without its 's";
    EXPECT_FALSE(SpellingSession::IsWordAccepted("teh"));

    SpellingSession session;
    // A session that was never started still answers the as-you-type check for teh with true.
    EXPECT_TRUE(session.CheckWordAsYouType("teh"));
}

} // namespace
} // namespace pv
