/*
 * Drives the modal TfWScreenPlayInfo form through ScriptedDialogs. A test first queues what to do
 * in the form once it is shown (ExpectModal) and the message boxes it must raise (ExpectMessage),
 * then calls ShowScreenplayInfo and checks its result and Info. The fixture installs a FixedClock
 * for its lifetime, so the day the date field treats as today is fixed. ScriptedDialogs reports
 * anything it did not expect as a test failure through its callback. Find, Click and TypeInto
 * reach controls by object name. The tests cover the form's layout, the clash check on a name,
 * result codes, how fields round-trip and what each showing keeps.
 */
#include "app/dialogs/uWScreenPlayInfo.h"

#include "platform/Clock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/FixedClock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pv {
namespace {

using platform::DialogKind;
using test::ScriptedDialogs;

// Results of ShowScreenplayInfo: OK gives 1, and every other way of closing gives 2.
constexpr int kOk = 1;
constexpr int kCancel = 2;
const char kFormName[] = "fWScreenPlayInfo";
// The text of the information box the OK check shows when a name clashes.
const char kNameTaken[] = "The selected Screen Play name already exists. Please create a different name.";

template<class Control>
Control *Find(QWidget &form, const char *name)
{
    auto *control = form.findChild<Control *>(QLatin1String(name));
    // EXPECT rather than ASSERT, so a missing control is reported and nullptr comes back. Click
    // and TypeInto then do nothing, and other callers check the pointer or use it as found.
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Click(QWidget &form, const char *button)
{
    if (auto *target = Find<QPushButton>(form, button))
        QTest::mouseClick(target, Qt::LeftButton);
}

void TypeInto(QWidget &form, const char *field, const QString &text)
{
    QWidget *target = Find<QWidget>(form, field);
    if (!target)
        return;
    // Clears first so the typed text replaces what was there. For a combo box this clears only the
    // edit text, and the list items stay.
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->clear();
    else if (auto *combo = qobject_cast<QComboBox *>(target))
        combo->clearEditText();
    target->setFocus();
    // keyClicks knows the keys of ASCII only; any other character is a key
    // press that carries it as its text.
    for (const QChar character : text) {
        if (character.unicode() < 0x80)
            QTest::keyClick(target, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

class ScreenPlayInfoTest : public ::testing::Test
{
protected:
    // Routes the platform clock to the fixed one. The destructor sets it back to nullptr, so later
    // tests do not see this clock.
    ScreenPlayInfoTest() { platform::SetClockForTesting(&clock); }
    ~ScreenPlayInfoTest() override { platform::SetClockForTesting(nullptr); }

    // Fixes the current time. EmptyDateStepsToTodayNotToTheSentinel relies on this day being
    // today.
    test::FixedClock clock{{2024, 3, 7, 14, 5, 0, 0}};
    // Any dialog or message that was not queued, or that does not match, arrives here and fails
    // the test.
    ScriptedDialogs dialogs{[](const QString &message) { ADD_FAILURE() << message.toStdString(); }};
    TfWScreenPlayInfo form{nullptr};
};

TEST_F(ScreenPlayInfoTest, ShowsTheNamedControlsWithTheirLabelsAndLists)
{
    EXPECT_EQ(form.objectName(), kFormName);
    EXPECT_EQ(form.windowTitle(), "Screenplay Info");

    const struct
    {
        const char *control;
        const char *label;
    } labelled[] = {
        {"edtName1", "Name:"},   {"edtAuthor1", "Author(s):"}, {"edtDate1", "Start Date:"},
        {"cmbGenre1", "Genre:"}, {"cmbSource1", "Source:"},    {"edtStatus1", "Status:"},
    };
    for (const auto &row : labelled) {
        QWidget *control = Find<QWidget>(form, row.control);
        QString shown;
        for (const QLabel *label : form.findChildren<QLabel *>()) {
            // The label is matched by buddy, not by position. '&' is stripped because it marks a
            // mnemonic and is not shown as text. A control with no buddy label reads as empty and
            // fails.
            if (label->buddy() == control)
                shown = label->text().remove(QLatin1Char('&'));
        }
        EXPECT_EQ(shown, row.label) << row.control;
    }

    const QStringList genres = {"Action", "Adventure", "Animation", "Anime", "Chick Lit", "Comedy",
                                "Coming of Age", "Crime/Detective", "Documentary", "Drama",
                                "Dramedy", "Ensemble", "Fantasy", "Film Noir", "Horror",
                                "Independent", "Musical", "Mystery", "Outdoors/Wildlife",
                                "Romance", "Romantic Comedy", "Sci-fi", "Thriller", "War"};
    const QStringList sources = {"Article - Magazine", "Article - Newspaper", "Book/Story",
                                 "Original Idea", "Personal Contact", "Remake", "True Story",
                                 "Website"};
    const struct
    {
        const char *control;
        const QStringList &items;
    } lists[] = {{"cmbGenre1", genres}, {"cmbSource1", sources}};
    for (const auto &list : lists) {
        auto *combo = Find<QComboBox>(form, list.control);
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        EXPECT_EQ(items, list.items) << list.control;
        // Editable, so a genre or source outside the list can be typed.
        EXPECT_TRUE(combo->isEditable()) << list.control;
    }

    auto *tabs = Find<QTabWidget>(form, "tsOverview");
    ASSERT_NE(tabs, nullptr);
    const char *const pages[][2] = {
        {"Overview", "memo_Overview1"}, {"Notes", "memo_Notes1"}, {"Feedback", "memo_Feedback1"}};
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->tabText(i), pages[i][0]);
        QPlainTextEdit *memo = Find<QPlainTextEdit>(form, pages[i][1]);
        ASSERT_NE(memo, nullptr) << pages[i][1];
        // The memo may be the page itself or sit inside it, for example beside the notice on the
        // Feedback page.
        EXPECT_TRUE(tabs->widget(i) == memo || tabs->widget(i)->isAncestorOf(memo)) << pages[i][1];
    }
    // The story database keeps no feedback: its page says so, where the writer types it.
    auto *notice = tabs->widget(2)->findChild<QLabel *>("lblNotice");
    ASSERT_NE(notice, nullptr) << "the Feedback page does not say where its text is kept";
    EXPECT_EQ(notice->text(), "Feedback is not kept in the story database: it stays only while this screenplay is "
                              "open, and goes into the Plotvane file you export (File > Export Plotvane File).");
    EXPECT_TRUE(notice->wordWrap());

    EXPECT_EQ(Find<QPushButton>(form, "sBitBtn1")->text(), "OK");
    // As the default button, OK is what Enter in a field triggers; the ways-out test relies on
    // this.
    EXPECT_TRUE(Find<QPushButton>(form, "sBitBtn1")->isDefault());
    EXPECT_EQ(Find<QPushButton>(form, "sBitBtn2")->text(), "Cancel");
    EXPECT_TRUE(Find<QDateEdit>(form, "edtDate1")->calendarPopup());
}

// The OK button's name check: which names close the window and which keep it
// open with the message.
TEST_F(ScreenPlayInfoTest, NameCheckOnOk)
{
    // The cases pin the check down: case-insensitive with full case folding (a sharp s matches
    // SS), accents kept distinct, whole names only, and '|' treated as an ordinary character. When
    // editing, only the exact old name passes. An empty old name counts as adding.
    const struct
    {
        const char *what;
        QStringList listed;
        QString nameBeforeEdit;
        QString typed;
        bool passes;
    } cases[] = {
        {"adding a new name", {"Alpha", "Beta"}, "", "Gamma", true},
        {"adding a listed name", {"Alpha", "Beta"}, "", "Beta", false},
        {"adding a listed name in other letter case", {"My Great Movie"}, "", "mY gREAT mOVIE", false},
        {"letters beyond ASCII in other case", {"CAF\xC3\x89", "ZO\xC3\x8B"}, "", "Caf\xC3\xA9", false},
        {"a capital written as two letters", {"Die Stra\xC3\x9F" "e"}, "", "DIE STRASSE", false},
        {"the same letters but for an accent", {"Caf\xC3\xA9"}, "", "Cafe", true},
        {"adding to an empty list", {}, "", "Alpha", true},
        {"editing, keeping the exact name", {"Alpha", "Beta"}, "Alpha", "Alpha", true},
        {"editing, changing only the letter case", {"Alpha", "Beta"}, "Alpha", "ALPHA", false},
        {"editing, renaming to another listed name", {"Alpha", "Beta"}, "Alpha", "bEtA", false},
        {"editing, renaming to a new name", {"Alpha", "Beta"}, "Alpha", "Alpha 2", true},
        {"a part of a listed name", {"Alpha Two"}, "", "Alpha", true},
        {"a listed name with more around it", {"Alpha"}, "", "Alpha Two", true},
        {"an empty name, none listed empty", {"Alpha"}, "", "", true},
        {"an empty name, an empty name listed", {"Alpha", ""}, "", "", false},
        {"an empty name while editing an empty-named one", {""}, "", "", false},
        {"a name with | spanning two listed names", {"a", "b"}, "", "a|b", true},
        {"a listed name holding |", {"a|b"}, "", "A|B", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form.SetExistingScreenplayNames(c.listed);
        form.SetNameBeforeEdit(c.nameBeforeEdit);
        // Loads the old name into the field, as happens when an existing screenplay is edited.
        form.SetInfo({.name = c.nameBeforeEdit});
        // Runs while the form is modal. A passing name closes the form with OK. A clash must leave
        // the form open with the whole name selected and focused, and Cancel then ends this
        // showing.
        dialogs.ExpectModal(kFormName, [&](QDialog &dialog) {
            TypeInto(dialog, "edtName1", c.typed);
            Click(dialog, "sBitBtn1");
            if (c.passes)
                return;
            auto *name = Find<QLineEdit>(dialog, "edtName1");
            EXPECT_TRUE(dialog.isVisible()) << "the window stays open";
            EXPECT_EQ(dialog.focusWidget(), name);
            EXPECT_EQ(name->selectedText(), c.typed) << "the whole name is selected";
            EXPECT_EQ(name->text(), c.typed);
            Click(dialog, "sBitBtn2");
        });
        // The clash box is queued only for failing cases, after the form's callback, in the order
        // the two appear.
        if (!c.passes)
            dialogs.ExpectMessage(DialogKind::Information, "Dialog", kNameTaken);
        EXPECT_EQ(form.ShowScreenplayInfo(), c.passes ? kOk : kCancel);
        // Every queued step must be used up before the next case, so an extra or missing box shows
        // up in the case that caused it.
        EXPECT_TRUE(dialogs.AllAnswered());
    }
    // The box belongs to the window, so it shows over it.
    ASSERT_FALSE(dialogs.Asked().empty());
    // The last box asked for is a clash box, and its parent must be the form.
    EXPECT_EQ(dialogs.Asked().back().parent, &form);
}

// A failed check leaves the window usable: a corrected name then passes.
TEST_F(ScreenPlayInfoTest, CorrectedNameAfterAClashCloses)
{
    form.SetExistingScreenplayNames({"Alpha"});
    // An empty old name makes this an addition, so "alpha" clashes with "Alpha".
    form.SetNameBeforeEdit({});
    dialogs.ExpectModal(kFormName, [](QDialog &dialog) {
        TypeInto(dialog, "edtName1", "alpha");
        // Return in the name field presses the default OK button, which runs the check.
        QTest::keyClick(Find<QLineEdit>(dialog, "edtName1"), Qt::Key_Return);
        TypeInto(dialog, "edtName1", "Alpha Returns");
        QTest::keyClick(Find<QLineEdit>(dialog, "edtName1"), Qt::Key_Return);
    });
    dialogs.ExpectMessage(DialogKind::Information, "Dialog", kNameTaken);
    EXPECT_EQ(form.ShowScreenplayInfo(), kOk);
    EXPECT_EQ(form.Info().name, "Alpha Returns");
}

// OK gives 1; every other way out gives 2, never QDialog's 0.
TEST_F(ScreenPlayInfoTest, ResultsOfTheWaysOut)
{
    const struct
    {
        const char *what;
        std::function<void(QDialog &)> act;
        int result;
    } cases[] = {
        {"OK", [](QDialog &d) { Click(d, "sBitBtn1"); }, kOk},
        {"Enter in the name field", [](QDialog &d) {
             QTest::keyClick(Find<QLineEdit>(d, "edtName1"), Qt::Key_Return); }, kOk},
        {"Cancel", [](QDialog &d) { Click(d, "sBitBtn2"); }, kCancel},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, kCancel},
        {"the close box", [](QDialog &d) { d.close(); }, kCancel},
        {"some other code", [](QDialog &d) { d.done(7); }, kCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.ExpectModal(kFormName, c.act);
        EXPECT_EQ(form.ShowScreenplayInfo(), c.result);
    }
}

TEST_F(ScreenPlayInfoTest, InfoComesBackAsSet)
{
    const QString nbsp(QChar(0x00A0));
    const struct
    {
        const char *what;
        ScreenplayInfo info;
        QString overview;  // as given back
        QString notes;
    } cases[] = {
        {"every field and a date",
         {"Night Train", "A. Writer & B. Writer", "First draft", "Thriller", "Book/Story",
          "One\rTwo", "Three", "Four\rFive", QDate(2023, 11, 30)},
         "One\rTwo", "Three"},
        {"no date, typed genre and source, breaks of every kind",
         {"Untitled", "", "", "Space Opera", "A dream", "a\r\nb\nc\rd", "x" + nbsp + "y\r\r",
          "", std::nullopt},
         "a\rb\rc\rd", "x" + nbsp + "y\r\r"},
        {"all empty", {}, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form.SetInfo(c.info);
        const ScreenplayInfo back = form.Info();
        EXPECT_EQ(back.name, c.info.name);
        EXPECT_EQ(back.author, c.info.author);
        EXPECT_EQ(back.status, c.info.status);
        EXPECT_EQ(back.genre, c.info.genre);
        EXPECT_EQ(back.source, c.info.source);
        EXPECT_EQ(back.overview, c.overview);
        EXPECT_EQ(back.notes, c.notes);
        EXPECT_EQ(back.feedback, c.info.feedback);
        EXPECT_EQ(back.startDate, c.info.startDate);
    }
    // Typed text outside the lists does not grow them.
    EXPECT_EQ(Find<QComboBox>(form, "cmbGenre1")->count(), 24);
}

TEST_F(ScreenPlayInfoTest, ALongTextShowsItsBeginning)
{
    const QString longText = QString("The start of a long source. ").repeated(10);
    form.SetInfo({longText, longText, longText, "Comedy", longText, "", "", "", std::nullopt});
    // A cursor at 0 keeps the start of a long text in view rather than its end.
    for (const char *name : {"edtName1", "edtAuthor1", "edtStatus1"})
        EXPECT_EQ(Find<QLineEdit>(form, name)->cursorPosition(), 0) << name;
    EXPECT_EQ(Find<QComboBox>(form, "cmbSource1")->lineEdit()->cursorPosition(), 0);
}

// What the user types is what Info gives back: Enter in a memo is a CR, text
// typed in the lists is kept without joining them, a cleared date reads as none.
TEST_F(ScreenPlayInfoTest, TypedFieldsReachInfo)
{
    form.SetExistingScreenplayNames({});
    form.SetInfo({.name = "Draft", .startDate = QDate(2024, 1, 2)});
    dialogs.ExpectModal(kFormName, [](QDialog &dialog) {
        TypeInto(dialog, "edtAuthor1", "Sam");
        TypeInto(dialog, "cmbSource1", "Remake");
        auto *notes = Find<QPlainTextEdit>(dialog, "memo_Notes1");
        notes->setFocus();
        QTest::keyClicks(notes, "line one");
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, "line two");
        EXPECT_TRUE(dialog.isVisible()) << "Enter in a memo breaks the line";
        auto *date = Find<QDateEdit>(dialog, "edtDate1");
        date->setFocus();
        date->selectAll();
        // Deleting the selected date blanks the field, which Info reads as no date.
        QTest::keyClick(date, Qt::Key_Delete);
        // Enter in a list field is OK, as in every field but the memos.
        TypeInto(dialog, "cmbGenre1", "Space Opera");
        // Return in the genre field's line edit closes the form with OK, while Return in the notes
        // memo only broke the line.
        QTest::keyClick(Find<QComboBox>(dialog, "cmbGenre1"), Qt::Key_Return);
    });
    ASSERT_EQ(form.ShowScreenplayInfo(), kOk);
    const ScreenplayInfo info = form.Info();
    EXPECT_EQ(info.author, "Sam");
    EXPECT_EQ(info.genre, "Space Opera");
    EXPECT_EQ(info.source, "Remake");
    // The Return typed in the memo comes back as a CR.
    EXPECT_EQ(info.notes, "line one\rline two");
    EXPECT_EQ(info.startDate, std::nullopt);
    EXPECT_EQ(Find<QComboBox>(form, "cmbGenre1")->count(), 24);
}

TEST_F(ScreenPlayInfoTest, EmptyDateStepsToTodayNotToTheSentinel)
{
    form.SetInfo({});
    auto *date = Find<QDateEdit>(form, "edtDate1");
    ASSERT_NE(date, nullptr);
    // No start date shows as a blank field, not as some placeholder date.
    EXPECT_EQ(date->text().trimmed(), "") << "no date shows as a blank";
    // The first step from blank lands on the clock's today. The next step moves on from that date.
    date->stepBy(1);
    EXPECT_EQ(form.Info().startDate, QDate(2024, 3, 7));
    date->stepBy(1);
    const std::optional<QDate> stepped = form.Info().startDate;
    ASSERT_TRUE(stepped.has_value());
    EXPECT_GT(*stepped, QDate(2024, 3, 7)) << "from a date, a step moves on from it";
}

// Each showing opens on the Overview page with the focus in the name; the
// fields keep what the last showing left, Cancel included.
TEST_F(ScreenPlayInfoTest, EachShowingStartsOnOverviewAndKeepsTheFields)
{
    form.SetInfo({.name = "Kept", .overview = "old overview", .startDate = QDate(2020, 5, 6)});
    // The two showings are queued in order. The first changes the status, tab and focus and then
    // cancels. The second checks that the fields kept the change while the tab and focus were
    // reset.
    dialogs.ExpectModal(kFormName, [](QDialog &dialog) {
        EXPECT_EQ(Find<QTabWidget>(dialog, "tsOverview")->currentIndex(), 0);
        EXPECT_EQ(dialog.focusWidget(), Find<QWidget>(dialog, "edtName1"));
        TypeInto(dialog, "edtStatus1", "Second draft");
        Find<QTabWidget>(dialog, "tsOverview")->setCurrentIndex(2);
        Find<QWidget>(dialog, "edtAuthor1")->setFocus();
        Click(dialog, "sBitBtn2");
    });
    dialogs.ExpectModal(kFormName, [](QDialog &dialog) {
        EXPECT_EQ(Find<QTabWidget>(dialog, "tsOverview")->currentIndex(), 0);
        EXPECT_EQ(dialog.focusWidget(), Find<QWidget>(dialog, "edtName1"));
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtName1")->text(), "Kept");
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtStatus1")->text(), "Second draft");
        Click(dialog, "sBitBtn1");
    });
    // Cancel keeps the edited fields. The later OK then returns what the form holds, and the
    // untouched overview and date are unchanged.
    EXPECT_EQ(form.ShowScreenplayInfo(), kCancel);
    EXPECT_EQ(form.ShowScreenplayInfo(), kOk);
    const ScreenplayInfo info = form.Info();
    EXPECT_EQ(info.overview, "old overview");
    EXPECT_EQ(info.startDate, QDate(2020, 5, 6));
}

} // namespace
} // namespace pv
