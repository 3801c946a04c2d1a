#include "app/editing/EntrySearch.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <map>
#include <vector>

namespace pv {
namespace {

constexpr int kEntries = 6;

// Six entries as plain texts, so the rule is seen without a window.
class EntryTexts
{
public:
    explicit EntryTexts(std::map<int, QString> texts) : m_texts(std::move(texts)) {}

    EntryTextSource Source() const
    {
        return [this](int index) {
            const auto found = m_texts.find(index);
            return found == m_texts.end() ? QString() : found->second;
        };
    }

    // Every match of a search started at `startEntry`, in the order Find and
    // Find Next reach them.
    std::vector<EntryMatch> AllMatches(const QString &text, int startEntry) const
    {
        EntrySearch search;
        search.Start(text, startEntry);
        std::vector<EntryMatch> matches;
        while (const std::optional<EntryMatch> match = search.Next(Source(), kEntries))
            matches.push_back(*match);
        EXPECT_FALSE(search.Searching()) << "the end finishes the search";
        EXPECT_EQ(search.SearchEntry(), 0);
        return matches;
    }

private:
    std::map<int, QString> m_texts;
};

// A search for `text` (UTF-8) from `entry`:`offset`, and the match it gives.
struct FindCase
{
    const char *text;
    int entry;
    int offset;
    std::optional<EntryMatch> match;
};

void ExpectFinds(const EntryTexts &texts, std::initializer_list<FindCase> cases)
{
    for (const FindCase &each : cases) {
        EXPECT_EQ(FindInEntries(texts.Source(), kEntries, QString::fromUtf8(each.text), each.entry, each.offset),
                  each.match)
            << each.text << " from " << each.entry << ":" << each.offset;
    }
}

TEST(EntrySearchTest, MatchesIgnoreCaseAndWordBoundaries)
{
    const EntryTexts texts({{0, "an act, an Actor"}, {2, "REACTION\nact"}, {5, "tact"}});
    ExpectFinds(texts, {
                           {"ACT", 0, 0, EntryMatch{0, 3, 3}},
                           {"act", 0, 4, EntryMatch{0, 11, 3}},
                           {"act", 0, 14, EntryMatch{2, 2, 3}},
                           {"act", 2, 3, EntryMatch{2, 9, 3}}, // a line break counts as one character
                           {"act", 3, 0, EntryMatch{5, 1, 3}},
                           {"act", 5, 2, std::nullopt},        // no wrapping round to the earlier entries
                           {"n\na", 2, 0, EntryMatch{2, 7, 3}},
                           {"actors", 0, 0, std::nullopt},
                           {"", 0, 0, std::nullopt},
                       });
}

// Case is ignored by Unicode's full rules, and a match selects whole
// characters of the entry, however many the search text has: "STRASSE"
// selects the six of "Straße", "ss" the "ß" alone, and "stras" no half of it.
TEST(EntrySearchTest, LettersBeyondAsciiMatchInAnyCaseAndSelectWholeCharacters)
{
    const EntryTexts texts({{0, QString::fromUtf8("Die Stra\xC3\x9F" "e")},
                            {1, QString::fromUtf8("ZO\xC3\x8B \xF0\x9F\x8E\xAC \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3")},
                            {3, "STRASSE"}});
    ExpectFinds(texts, {
                           {"strasse", 0, 0, EntryMatch{0, 4, 6}},
                           {"STRA\xC3\x9F", 0, 0, EntryMatch{0, 4, 5}},
                           {"ss", 0, 0, EntryMatch{0, 8, 1}},
                           {"ss", 0, 9, EntryMatch{3, 4, 2}},
                           {"\xC3\x9F", 2, 0, EntryMatch{3, 4, 2}},
                           {"stras", 0, 0, EntryMatch{3, 0, 5}},
                           {"zo\xC3\xAB", 0, 0, EntryMatch{1, 0, 3}},
                           // after a character beyond 16 bits, two positions; the
                           // final sigma matches the capital
                           {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", 0, 0, EntryMatch{1, 7, 4}},
                       });
}

TEST(EntrySearchTest, FindNextVisitsEveryMatchInOrderAndSkipsOverlaps)
{
    const EntryTexts texts({{0, "aaa"}, {1, "xaaaax"}, {3, "Aa"}, {4, "b"}});
    EXPECT_EQ(texts.AllMatches("aa", 0),
              (std::vector<EntryMatch>{{0, 0, 2}, {1, 1, 2}, {1, 3, 2}, {3, 0, 2}}));
    EXPECT_EQ(texts.AllMatches("aa", 2), (std::vector<EntryMatch>{{3, 0, 2}})) << "from the entry in use";
    EXPECT_TRUE(texts.AllMatches("c", 0).empty());
}

TEST(EntrySearchTest, ANewSearchStartsAtTheBeginningOfItsEntry)
{
    const EntryTexts texts({{1, "one two one two"}});
    EntrySearch search;
    search.Start("two", 1);
    ASSERT_EQ(search.Next(texts.Source(), kEntries), (EntryMatch{1, 4, 3}));
    EXPECT_EQ(search.SearchOffset(), 7);
    search.Start("one", 1);
    EXPECT_EQ(search.Next(texts.Source(), kEntries), (EntryMatch{1, 0, 3}));
}

// Edit > Find and Find Next over the entries of an open screenplay.
class FindTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        Open("Verbatim");
    }

    // The entries hold these texts and no other.
    void FillEntries(const std::map<int, QString> &texts)
    {
        for (int index = 0; index < kEntryCount; ++index) {
            const auto found = texts.find(index);
            Window().Entry(index)->setPlainText(found == texts.end() ? QString() : found->second);
        }
    }

    // The Find dialog is the next dialog: the writer types `text`, sets "Find
    // from start" and presses `button`.
    void ExpectFind(const QString &text, bool fromStart, const char *button = "btnFind")
    {
        Dialogs().ExpectModal("fWFind", [=](QDialog &dialog) {
            auto *field = dialog.findChild<QLineEdit *>("edtFind");
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->text().isEmpty()) << "every Find starts with an empty field";
            QTest::keyClicks(field, text);
            dialog.findChild<QCheckBox *>("cbFromStart")->setChecked(fromStart);
            dialog.findChild<QPushButton *>(button)->click();
        });
    }

    void ExpectEndOfDocument()
    {
        Dialogs().ExpectMessage(platform::DialogKind::Information, "Dialog", "Searched to end of document");
    }

    void Trigger(const char *item) { Window().findChild<QAction *>(item)->trigger(); }

    QSlider *Track() { return Window().findChild<QSlider *>("sTrackBar1"); }

    // The entry the window shows, and what is selected in it.
    struct Shown
    {
        int entry;
        int start;
        int end;
        bool operator==(const Shown &) const = default;
        friend std::ostream &operator<<(std::ostream &out, const Shown &shown)
        {
            return out << "entry " << shown.entry << " [" << shown.start << ", " << shown.end << ")";
        }
    };
    Shown ShownSelection()
    {
        const int entry = Track()->value();
        const QTextCursor cursor = Window().Entry(entry)->textCursor();
        return {entry, cursor.selectionStart(), cursor.selectionEnd()};
    }
};

TEST_F(FindTest, FindAndFindNextSelectEachMatchThenTellTheEnd)
{
    FillEntries({{3, "Gone. The FOG rolled in."}, {20, "foggy"}, {41, "fog"}});
    ExpectFind("fog", true);
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), (Shown{3, 10, 13}));
    EXPECT_EQ(Window().focusWidget(), Window().Entry(3));
    EXPECT_EQ(Window().Entry(3)->textCursor().selectedText(), "FOG");

    Trigger("FindNext1");
    EXPECT_EQ(ShownSelection(), (Shown{20, 0, 3}));
    EXPECT_TRUE(Window().Entry(20)->isVisibleTo(&Window())) << "the window moved to the entry's section";
    EXPECT_EQ(Window().Entry(3)->textCursor().selectionStart(), 0) << "the passed match is let go";
    EXPECT_FALSE(Window().Entry(3)->textCursor().hasSelection());

    Trigger("FindNext1");
    EXPECT_EQ(ShownSelection(), (Shown{41, 0, 3}));

    ExpectEndOfDocument();
    Trigger("FindNext1");
    EXPECT_FALSE(Window().Entry(41)->textCursor().hasSelection());
    EXPECT_TRUE(Dialogs().AllAnswered());

    // The search is over: Find Next asks for a text again.
    ExpectFind("rolled", true);
    Trigger("FindNext1");
    EXPECT_EQ(ShownSelection(), (Shown{3, 14, 20}));
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(FindTest, CancelOrAnEmptyTextStartsNothingButTheCheckBoxIsKept)
{
    FillEntries({{2, "door"}, {30, "door"}});
    Track()->setValue(10);
    ASSERT_EQ(Window().focusWidget(), Window().Entry(10));
    const Shown before = ShownSelection();

    ExpectFind("door", false, "btnCancel");
    Trigger("Find1");
    ExpectFind("", true);
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), before);
    EXPECT_TRUE(Dialogs().AllAnswered());

    // Nothing was started, so Find Next asks again; the box is as last left.
    Dialogs().ExpectModal("fWFind", [](QDialog &dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cbFromStart")->isChecked());
        dialog.findChild<QCheckBox *>("cbFromStart")->setChecked(false);
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edtFind"), "door");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    Trigger("FindNext1");
    Dialogs().ExpectModal("fWFind", [](QDialog &dialog) {
        EXPECT_FALSE(dialog.findChild<QCheckBox *>("cbFromStart")->isChecked());
        // Enter in the field finds.
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edtFind"), "door");
        QTest::keyClick(dialog.findChild<QLineEdit *>("edtFind"), Qt::Key_Return);
    });
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), (Shown{30, 0, 4})) << "from the entry in use, as the box was left";
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(FindTest, TheSearchStartsAtTheFirstEntryOrAtTheOneInUse)
{
    FillEntries({{2, "key"}, {40, "key"}});
    struct Case
    {
        const char *focus; // an entry or another control of the window
        bool fromStart;
        int found;
    };
    for (const Case &each : {
             Case{"rtb_14_Y_pp5", false, 40},
             Case{"rtb_14_Y_pp5", true, 2},
             Case{"lvScreenPlays", false, 2}, // not an entry: the first entry
             Case{"edtSearch", false, 2},
         }) {
        SCOPED_TRACE(each.focus);
        Track()->setValue(30); // shows the section of rtb_14_Y_pp5
        auto *focus = Window().findChild<QWidget *>(each.focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        ASSERT_EQ(Window().focusWidget(), focus);
        ExpectFind("KEY", each.fromStart);
        Trigger("Find1");
        EXPECT_EQ(ShownSelection().entry, each.found);
    }
}

TEST_F(FindTest, ANewFindStartsAtTheBeginningOfItsEntry)
{
    FillEntries({{5, "red blue red blue"}});
    ExpectFind("blue", true);
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), (Shown{5, 4, 8}));
    // From the entry in use, which is the one with the match.
    ExpectFind("red", false);
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), (Shown{5, 0, 3}));
}

TEST_F(FindTest, F3FindsNextWhereverTheFocusIsAndNotWithShiftOrCtrl)
{
    FillEntries({{1, "one"}, {7, "one"}, {9, "one"}, {12, "one"}});
    ExpectFind("one", true);
    QTest::keyClick(List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(ShownSelection(), (Shown{1, 0, 3}));

    QTest::keyClick(Window().findChild<QWidget *>("edtSearch"), Qt::Key_F3);
    EXPECT_EQ(ShownSelection(), (Shown{7, 0, 3}));
    QTest::keyClick(Window().Entry(7), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ShownSelection(), (Shown{9, 0, 3}));

    // Ctrl+F3 is the View menu's third section; none of them finds.
    for (const Qt::KeyboardModifiers modifiers : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(Window().Entry(9), Qt::Key_F3, modifiers);
    EXPECT_EQ(Window().Entry(9)->textCursor().selectedText(), "one");

    QTest::keyClick(List(), Qt::Key_F3);
    EXPECT_EQ(ShownSelection(), (Shown{12, 0, 3}));
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// A key held down while a search or its dialog is under way starts no second one.
TEST_F(FindTest, NoSearchStartsInsideAnother)
{
    FillEntries({{4, "cat"}, {8, "cat"}});
    Dialogs().ExpectModal("fWFind", [this](QDialog &dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edtFind"), "cat");
        Window().FindNext1Click();
        Window().Find1Click();
        dialog.findChild<QPushButton *>("btnFind")->click();
    });
    Trigger("Find1");
    EXPECT_EQ(ShownSelection(), (Shown{4, 0, 3}));
    EXPECT_TRUE(Dialogs().Unexpected().isEmpty()) << Dialogs().Unexpected().join("; ").toStdString();
}

} // namespace
} // namespace pv
