/*
 * Tests of the one input form, fInputquery, that AskQuestion, InputText and ShowMessageText all
 * show. Each test queues an expectation through the scripted dialogs; when the form opens, Look
 * records what it shows, and an Act answers it with a click, a key or the close box. The checks
 * cover which controls are visible, the default button, the integer results, markup shown as
 * typed, one form reused across calls with no state carried between them, long messages wrapping
 * within the window, and a second form opened while the first is still open.
 */
#include "app/dialogs/InputQuery.h"

#include "tests/support/ScriptedDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace pv {
namespace {

using test::ScriptedDialogs;
using Act = std::function<void(QDialog &)>;

// The controls Look checks for visibility; Seen::shown lists the visible ones in this order.
const char *const kControls[] = {"lblPrompt", "edtResult", "lblMessage", "btnOK",
                                 "btnCancel", "btnYes",    "btnNo"};

// What the user sees of the form while it is open.
struct Seen
{
    // A QPointer becomes null if the form is destroyed, which lets a test tell whether one form
    // outlives its calls.
    QPointer<QDialog> form;
    QString caption;
    QString prompt;
    QString message;
    QString field;
    QStringList shown;
    // Empty when no button is the default; if several were, the last that findChildren returns
    // would win.
    QString defaultButton;
    QSize size;
    // True only when both labels show plain text, so that "<b>" appears as typed instead of as
    // bold.
    bool markupShownAsTyped = false;
    bool staysOnTop = false;
};

// Reads the form while it is open, inside the scripted callback; each control in kControls must
// exist, because findChild is dereferenced unchecked.
Seen Look(QDialog &dialog)
{
    Seen seen;
    seen.form = &dialog;
    seen.caption = dialog.windowTitle();
    seen.prompt = dialog.findChild<QLabel *>("lblPrompt")->text();
    seen.message = dialog.findChild<QLabel *>("lblMessage")->text();
    seen.field = dialog.findChild<QLineEdit *>("edtResult")->text();
    for (const char *name : kControls) {
        if (dialog.findChild<QWidget *>(name)->isVisible())
            seen.shown.append(QLatin1String(name));
    }
    for (const auto *button : dialog.findChildren<QPushButton *>()) {
        if (button->isDefault())
            seen.defaultButton = button->objectName();
    }
    seen.size = dialog.size();
    seen.staysOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    seen.markupShownAsTyped = dialog.findChild<QLabel *>("lblPrompt")->textFormat() == Qt::PlainText
                              && dialog.findChild<QLabel *>("lblMessage")->textFormat() == Qt::PlainText;
    return seen;
}

// A real mouse click; a missing button fails the assertion and returns only from this lambda, not
// from the test.
Act Click(const char *button)
{
    return [button](QDialog &dialog) {
        auto *target = dialog.findChild<QPushButton *>(button);
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    };
}

// A key as the user presses it: it goes to whatever holds the focus.
Act Press(Qt::Key key)
{
    return [key](QDialog &dialog) {
        // A key goes to the dialog itself when no child has the focus.
        QWidget *focused = dialog.focusWidget();
        QTest::keyClick(focused ? focused : &dialog, key);
    };
}

// Closes the form as its close box does; the tests expect this to count as No or Cancel.
Act CloseBox()
{
    return [](QDialog &dialog) { dialog.close(); };
}

// Selecting all and pressing Backspace clears the field by keys first, so TypeIntoField("",
// Click("btnOK")) confirms an empty value.
Act TypeIntoField(const QString &text, Act then)
{
    return [text, then](QDialog &dialog) {
        auto *field = dialog.findChild<QLineEdit *>("edtResult");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        then(dialog);
    };
}

class InputQueryTest : public ::testing::Test
{
protected:
    // Expects the form once, records what it showed and answers with `act`.
    void Expect(Seen &seen, Act act)
    {
        // Each call queues one expectation, which the next showing of fInputquery consumes; seen
        // is captured by reference, so it must outlive that showing.
        dialogs.ExpectModal("fInputquery", [&seen, act](QDialog &dialog) {
            seen = Look(dialog);
            act(dialog);
        });
    }

    ScriptedDialogs dialogs{[](const QString &fault) { ADD_FAILURE() << fault.toStdString(); }};
};

// Only Yes gives 6. No, Enter, Escape and the close box all give 7, because No is the default
// button.
TEST_F(InputQueryTest, QuestionIsConfirmedOnlyByYes)
{
    const struct
    {
        const char *how;
        Act answer;
        int result;
    } cases[] = {
        {"Yes", Click("btnYes"), 6},      {"No", Click("btnNo"), 7},
        {"Enter", Press(Qt::Key_Return), 7}, {"Escape", Press(Qt::Key_Escape), 7},
        {"close box", CloseBox(), 7},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.how);
        Seen seen;
        Expect(seen, each.answer);

        // 6 and 7 are the Windows message box codes for Yes and No.
        EXPECT_EQ(AskQuestion("Plotvane", "Save changes to <b>Act One</b>?"), each.result);
        EXPECT_EQ(seen.caption, QStringLiteral("Plotvane"));
        EXPECT_EQ(seen.message, QStringLiteral("Save changes to <b>Act One</b>?"));
        EXPECT_TRUE(seen.markupShownAsTyped);
        EXPECT_EQ(seen.shown, QStringList({"lblMessage", "btnYes", "btnNo"}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("btnNo"));
        EXPECT_TRUE(seen.staysOnTop);
    }
}

// value changes only when the form is confirmed; on Cancel, Escape or the close box it keeps "Act
// One".
TEST_F(InputQueryTest, PromptGivesTheTypedTextOnlyWhenConfirmed)
{
    const struct
    {
        const char *how;
        Act answer;
        bool confirmed;
        QString value;
    } cases[] = {
        {"OK", TypeIntoField("Act Two", Click("btnOK")), true, "Act Two"},
        {"Enter in the field", TypeIntoField("Act Two", Press(Qt::Key_Return)), true, "Act Two"},
        {"OK on an empty field", TypeIntoField("", Click("btnOK")), true, ""},
        {"OK on the start value", Click("btnOK"), true, "Act One"},
        {"typed over the start value",
         [](QDialog &dialog) {
             // Typing without clearing first still gives "Act Two" rather than "Act OneAct Two",
             // so the start value is selected when the form opens.
             QTest::keyClicks(dialog.findChild<QLineEdit *>("edtResult"), "Act Two");
             Click("btnOK")(dialog);
         },
         true, "Act Two"},
        {"Cancel", TypeIntoField("Act Two", Click("btnCancel")), false, "Act One"},
        {"Escape", TypeIntoField("Act Two", Press(Qt::Key_Escape)), false, "Act One"},
        {"close box", TypeIntoField("Act Two", CloseBox()), false, "Act One"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.how);
        Seen seen;
        Expect(seen, each.answer);
        QString value = QStringLiteral("Act One");

        EXPECT_EQ(InputText("Rename <i>Screenplay</i>", "New <b>name</b> & title:", value), each.confirmed);
        EXPECT_EQ(value, each.value);
        EXPECT_EQ(seen.caption, QStringLiteral("Rename <i>Screenplay</i>"));
        EXPECT_EQ(seen.prompt, QStringLiteral("New <b>name</b> & title:"));
        EXPECT_TRUE(seen.markupShownAsTyped);
        // Every case opens with the start value in the field, whatever it is answered with.
        EXPECT_EQ(seen.field, QStringLiteral("Act One"));
        EXPECT_EQ(seen.shown, QStringList({"lblPrompt", "edtResult", "btnOK", "btnCancel"}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("btnOK"));
    }
}

// OK gives 1 and Cancel 2, the Windows codes. A third argument of true adds Cancel; a message
// given alone gets the caption "Dialog", and its close box still gives 2 with only OK shown.
TEST_F(InputQueryTest, MessageGivesTheWindowsResultUnchanged)
{
    const QStringList okOnly{"lblMessage", "btnOK"};
    const QStringList okAndCancel{"lblMessage", "btnOK", "btnCancel"};
    const struct
    {
        const char *how;
        std::function<int()> show;
        Act answer;
        int result;
        QString caption;
        QStringList shown;
    } cases[] = {
        {"OK", [] { return ShowMessageText("Move", "Move the story folder?", true); },
         Click("btnOK"), 1, "Move", okAndCancel},
        {"Cancel", [] { return ShowMessageText("Move", "Move the story folder?", true); },
         Click("btnCancel"), 2, "Move", okAndCancel},
        {"Escape", [] { return ShowMessageText("Move", "Move the story folder?", true); },
         Press(Qt::Key_Escape), 2, "Move", okAndCancel},
        {"Enter", [] { return ShowMessageText("Move", "Move the story folder?", true); },
         Press(Qt::Key_Return), 1, "Move", okAndCancel},
        {"caption and message", [] { return ShowMessageText("Spelling", "Move the story folder?"); },
         Click("btnOK"), 1, "Spelling", okOnly},
        {"message only", [] { return ShowMessageText("Move the story folder?"); },
         Press(Qt::Key_Return), 1, "Dialog", okOnly},
        {"message only, close box", [] { return ShowMessageText("Move the story folder?"); },
         CloseBox(), 2, "Dialog", okOnly},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.how);
        Seen seen;
        Expect(seen, each.answer);

        EXPECT_EQ(each.show(), each.result);
        EXPECT_EQ(seen.caption, each.caption);
        EXPECT_EQ(seen.message, QStringLiteral("Move the story folder?"));
        EXPECT_EQ(seen.shown, each.shown);
        EXPECT_EQ(seen.defaultButton, QStringLiteral("btnOK"));
    }
}

TEST_F(InputQueryTest, EachUseStartsFromWhatItSetsNotFromTheLastUse)
{
    Seen prompt, question, afterTab, message, secondPrompt;
    QString value = QStringLiteral("Act One");
    const QString longMessage = QStringLiteral("The story folder holds every screenplay. ").repeated(40);

    // The prompt leaves the focus in its field, which the next question must not inherit.
    Expect(prompt, TypeIntoField("typed before", Click("btnOK")));
    EXPECT_TRUE(InputText("Rename", "Name:", value));

    // The field had the focus; Enter in the question that follows must still answer No.
    Expect(question, Press(Qt::Key_Return));
    EXPECT_EQ(AskQuestion("Plotvane", "Delete?"), 7);

    // A user who moves to Yes and presses Enter answers Yes...
    Expect(afterTab, [](QDialog &dialog) {
        // Moving the focus to Yes makes Enter answer Yes, and the following question starts on No
        // again.
        dialog.findChild<QPushButton *>("btnYes")->setFocus();
        Press(Qt::Key_Return)(dialog);
    });
    EXPECT_EQ(AskQuestion("Plotvane", "Delete?"), 6);
    // ...and the next question starts on No again.
    Expect(question, Press(Qt::Key_Return));
    EXPECT_EQ(AskQuestion("Plotvane", "Delete?"), 7);

    Expect(message, Click("btnCancel"));
    // A long message asks for a tall window; the second prompt checks below that this height did
    // not carry over.
    EXPECT_EQ(ShowMessageText("Move", longMessage, true), 2);

    value = QStringLiteral("Act Three");
    Expect(secondPrompt, Click("btnOK"));
    EXPECT_TRUE(InputText("Rename", "Name:", value));

    EXPECT_EQ(question.shown, QStringList({"lblMessage", "btnYes", "btnNo"}));
    EXPECT_EQ(secondPrompt.shown, prompt.shown);
    EXPECT_EQ(secondPrompt.field, QStringLiteral("Act Three"));
    EXPECT_EQ(value, QStringLiteral("Act Three"));
    // The second prompt matches the first in visible controls and size, even though a question and
    // a long message were shown between them.
    EXPECT_EQ(secondPrompt.size, prompt.size) << "the long message left the window tall";
    // One form object serves the prompts and the questions alike.
    ASSERT_FALSE(prompt.form.isNull()) << "the form lives on between uses";
    EXPECT_EQ(prompt.form, secondPrompt.form) << "one form serves every use";
    EXPECT_EQ(prompt.form, question.form);
}

TEST_F(InputQueryTest, LongMessageWrapsWithinTheWindowAndShowsWhole)
{
    // 50 copies of a 41-character sentence, 2050 characters with breaks between words.
    const QString longMessage = QStringLiteral("The story folder holds every screenplay. ").repeated(50);
    // Longer than a line of the window, shorter than the screen.
    const QString path = QStringLiteral("/srv/writers/").append(QStringLiteral("x").repeated(50));
    const struct
    {
        const char *what;
        QString message;
    } cases[] = {{"short", "Spelling check is complete"},
                 {"2000 characters", longMessage},
                 {"unbroken path", "Move to " + path}};
    int shortWidth = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        int fullHeight = 0;
        int pathWidth = 0;
        QRect label;
        QRect window;
        // Geometry is read while the form is open, inside the callback.
        dialogs.ExpectModal("fInputquery", [&](QDialog &dialog) {
            const auto *text = dialog.findChild<QLabel *>("lblMessage");
            label = text->geometry();
            // The height the label needs to show its whole text at its present width; the label's
            // height must be at least that.
            fullHeight = text->heightForWidth(text->width());
            pathWidth = text->fontMetrics().horizontalAdvance(path);
            window = dialog.rect();
            dialog.accept();
        });
        ShowMessageText(each.message);

        EXPECT_GE(label.height(), fullHeight) << "the end of the message is cut off";
        EXPECT_TRUE(window.contains(label));
        // The first case, the short message, sets the width that the others are compared with, so
        // it must stay first in the table.
        if (shortWidth == 0)
            shortWidth = window.width();
        if (each.message == longMessage) {
            EXPECT_EQ(window.width(), shortWidth) << "a long message widened the window";
        }
        if (each.message.contains(path)) {
            // Guards the case itself: if the path fitted on one line, the check that follows would
            // prove nothing.
            EXPECT_GT(pathWidth, shortWidth) << "the case needs a path wider than a line";
            EXPECT_GE(label.width(), pathWidth) << "the path is cut off";
        }
    }
}

TEST_F(InputQueryTest, QuestionAskedWhileTheFormIsOpenLeavesThatFormAlone)
{
    Seen outerAfter, inner;
    int innerResult = 0;
    // Expectations are consumed in order: the question opens first, and the message shown inside
    // its callback takes the second expectation.
    dialogs.ExpectModal("fInputquery", [&](QDialog &dialog) {
        innerResult = ShowMessageText("Plotvane", "Spelling check is complete");
        outerAfter = Look(dialog);
        Click("btnYes")(dialog);
    });
    Expect(inner, Click("btnOK"));

    // The outer form is answered Yes only after the inner message has returned 1, and its caption,
    // message and visible controls are what they were before.
    EXPECT_EQ(AskQuestion("Ideas", "Save the changed idea?"), 6);
    EXPECT_EQ(innerResult, 1);
    EXPECT_EQ(inner.message, QStringLiteral("Spelling check is complete"));
    // The nested call used a second form rather than the one still open.
    EXPECT_NE(inner.form, outerAfter.form);
    EXPECT_EQ(outerAfter.caption, QStringLiteral("Ideas"));
    EXPECT_EQ(outerAfter.message, QStringLiteral("Save the changed idea?"));
    EXPECT_EQ(outerAfter.shown, QStringList({"lblMessage", "btnYes", "btnNo"}));
}

} // namespace
} // namespace pv
