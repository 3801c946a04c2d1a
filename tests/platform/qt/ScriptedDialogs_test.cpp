/*
 * Exercises ScriptedDialogs, a test double for the dialog service. A test queues expected dialogs
 * with their answers, then code asks through AskYesNo, ShowMessage, Dialogs().Ask or ExecModal.
 * Each request is matched against the next queued expectation only. A match gives the scripted
 * answer, or runs a script against the real modal window. Anything else is recorded in Unexpected,
 * passed to the optional handler and dismissed. While an instance lives, Dialogs() returns it, and
 * OpenModalCount counts dialogs still awaiting their answer, nested ones included.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace pv::platform {

using test::ScriptedDialogs;
using test::TextMatch;
namespace {

// A small form as the program builds them: OK accepts only with a name typed.
class RenameForm : public QDialog
{
public:
    RenameForm()
    {
        // The object name and the window title are the two ways ExpectModal can pick out this
        // form, and the tests match it once by each.
        setObjectName(QStringLiteral("fRename"));
        setWindowTitle(QStringLiteral("Rename Screenplay"));
        auto *layout = new QVBoxLayout(this);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("edName"));
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        layout->addWidget(m_name);
        layout->addWidget(ok);
        // OK accepts only once the name box has text, so a script that clicks before typing leaves
        // the dialog open; the modal test clicks twice to show this.
        QObject::connect(ok, &QPushButton::clicked, this, [this] {
            if (!m_name->text().isEmpty())
                accept();
        });
    }
    QString Name() const { return m_name->text(); }

private:
    QLineEdit *m_name = nullptr;
};

TEST(ScriptedDialogsTest, AnswersEachExpectedDialogInTurn)
{
    ScriptedDialogs dialogs;
    dialogs.ExpectQuestion("Plotvane", "Save changes to \"Act One\"?", ModalResult::Yes);
    // With TextMatch::Contains the phrase need only appear inside the shown text, so the longer
    // sentence passed to ShowMessage still matches.
    dialogs.ExpectMessage(DialogKind::Information, "Dialog", "has been saved", TextMatch::Contains);
    dialogs.Expect(DialogKind::InputText, "Rename", "New name:", {ModalResult::Ok, "Act Two"});
    dialogs.Expect(DialogKind::OpenFile, "Open", "", {ModalResult::Ok, "/stories/heist.plotvane"});

    EXPECT_TRUE(AskYesNo("Plotvane", "Save changes to \"Act One\"?"));
    ShowMessage(DialogKind::Information, "Dialog", "The selected file has been saved.");
    // The request's default text "Act One" is replaced in the answer by the scripted "Act Two".
    const DialogAnswer name = Dialogs().Ask({DialogKind::InputText, "Rename", "New name:", "Act One"});
    const DialogAnswer file = Dialogs().Ask({DialogKind::OpenFile, "Open", "", "", "*.plotvane"});

    EXPECT_EQ(name.result, ModalResult::Ok);
    EXPECT_EQ(name.text, QStringLiteral("Act Two"));
    EXPECT_EQ(file.text, QStringLiteral("/stories/heist.plotvane"));
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join('\n').toStdString();
    // Asked keeps every request in the order it was made, filter included, so index 3 is the file
    // dialog.
    ASSERT_EQ(dialogs.Asked().size(), 4u);
    EXPECT_EQ(dialogs.Asked()[3].filter, QStringLiteral("*.plotvane"));
}

TEST(ScriptedDialogsTest, AnythingButTheNextExpectedDialogIsReportedAndDismissed)
{
    const struct
    {
        const char *fault;
        DialogKind expectedKind;
        QString expectedText;
        TextMatch match;
        DialogRequest asked;
        ModalResult dismissed;
    } cases[] = {
        {"nothing expected", DialogKind::Question, {}, TextMatch::Exact,
         {DialogKind::Question, "Plotvane", "Delete \"Act One\"?"}, ModalResult::No},
        {"other text", DialogKind::Question, "Delete \"Act Two\"?", TextMatch::Exact,
         {DialogKind::Question, "Plotvane", "Delete \"Act One\"?"}, ModalResult::No},
        {"part is not whole", DialogKind::Question, "Delete", TextMatch::Exact,
         {DialogKind::Question, "Plotvane", "Delete \"Act One\"?"}, ModalResult::No},
        {"other kind", DialogKind::Information, "Delete \"Act One\"?", TextMatch::Exact,
         {DialogKind::Question, "Plotvane", "Delete \"Act One\"?"}, ModalResult::No},
        {"other caption", DialogKind::Information, "Done", TextMatch::Contains,
         {DialogKind::Information, "Plotvane", "Done"}, ModalResult::Ok},
        {"prompt", DialogKind::Question, "Name", TextMatch::Contains,
         {DialogKind::InputText, "Dialog", "Name:", "old"}, ModalResult::Cancel},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.fault);
        QStringList reported;
        auto dialogs = std::make_unique<ScriptedDialogs>(
            [&reported](const QString &message) { reported.append(message); });
        // An empty expectedText means nothing is queued, so the request meets an empty script.
        const bool expectsSomething = !each.expectedText.isEmpty();
        if (expectsSomething)
            dialogs->Expect(each.expectedKind, "Dialog", each.expectedText, {ModalResult::Yes, {}},
                            each.match);

        const DialogAnswer answer = Dialogs().Ask(each.asked);

        // The dismissal depends on the request's kind: No for a question, Ok for information,
        // Cancel for text input, and never any text.
        EXPECT_EQ(answer.result, each.dismissed);
        EXPECT_TRUE(answer.text.isEmpty());
        ASSERT_EQ(dialogs->Unexpected().size(), 1);
        EXPECT_TRUE(dialogs->Unexpected()[0].contains(each.asked.text));
        EXPECT_EQ(reported, dialogs->Unexpected()) << "the handler hears of it at once";
        // A mismatch leaves the expectation queued, so AllAnswered holds only in the case that
        // expected nothing.
        EXPECT_EQ(dialogs->AllAnswered(), !expectsSomething) << "a mismatch uses up nothing";
        // Destroying the double reports each expectation still unasked, which adds a second report
        // whenever one was queued.
        dialogs.reset();
        EXPECT_EQ(reported.size(), expectsSomething ? 2 : 1) << "never shown is reported too";
    }
}

TEST(ScriptedDialogsTest, QuestionCountsAsOpenWhileItsAnswerIsAwaited)
{
    ScriptedDialogs dialogs;
    int openDuringOuter = -1;
    bool innerAnswer = false;
    // The expectation's action runs while the outer question is still open, so it sees one open
    // dialog, and its nested question takes the next queued answer.
    dialogs.Expect(DialogKind::Question, "Plotvane", "Quit?", {ModalResult::Yes, {}},
                   TextMatch::Exact, [&] {
                       openDuringOuter = Dialogs().OpenModalCount();
                       innerAnswer = AskYesNo("Plotvane", "Save first?");
                   });
    dialogs.ExpectQuestion("Plotvane", "Save first?", ModalResult::No);

    EXPECT_TRUE(AskYesNo("Plotvane", "Quit?"));
    EXPECT_EQ(openDuringOuter, 1);
    EXPECT_FALSE(innerAnswer);
    // Both questions have been answered, so the count is back to zero.
    EXPECT_EQ(Dialogs().OpenModalCount(), 0);
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(ScriptedDialogsTest, ModalWindowIsShownToItsScriptAndGivesItsOwnResult)
{
    ScriptedDialogs dialogs;
    RenameForm form;
    int openWhileScripted = -1;
    bool shownAsModal = false;
    // The script runs while the form is shown as the active modal window; its accepting click ends
    // the modal loop and becomes ExecModal's result.
    dialogs.ExpectModal("fRename", [&](QDialog &dialog) {
        openWhileScripted = Dialogs().OpenModalCount();
        shownAsModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        auto *ok = dialog.findChild<QPushButton *>("btnOK");
        QTest::mouseClick(ok, Qt::LeftButton);  // refused: no name yet
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edName"), "Act Two");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialogs.ExpectModal("Rename Screenplay", [](QDialog &dialog) { dialog.reject(); });

    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Accepted);
    EXPECT_EQ(form.Name(), QStringLiteral("Act Two"));
    EXPECT_EQ(openWhileScripted, 1);
    EXPECT_TRUE(shownAsModal);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Dialogs().OpenModalCount(), 0);

    EXPECT_EQ(Dialogs().ExecModal(form), QDialog::Rejected) << "matched by its title";
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join('\n').toStdString();
}

TEST(ScriptedDialogsTest, ModalWindowLeftOpenOrNotExpectedIsReportedAndRejected)
{
    ScriptedDialogs dialogs;
    RenameForm form;
    bool scriptRan = false;
    // The script returns with the window still open, so the double reports it and rejects the
    // window itself.
    dialogs.ExpectModal("fRename", [](QDialog &) {});
    EXPECT_EQ(dialogs.ExecModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());

    // This expectation names another window, so its script must not run, and the report names both
    // the expected name and the one shown.
    dialogs.ExpectModal("fOther", [&scriptRan](QDialog &) { scriptRan = true; });
    EXPECT_EQ(dialogs.ExecModal(form), QDialog::Rejected);
    EXPECT_FALSE(scriptRan);
    EXPECT_FALSE(form.isVisible());

    ASSERT_EQ(dialogs.Unexpected().size(), 2);
    EXPECT_TRUE(dialogs.Unexpected()[0].contains("left modal window \"fRename\" open"));
    EXPECT_TRUE(dialogs.Unexpected()[1].contains("fRename"));
    EXPECT_TRUE(dialogs.Unexpected()[1].contains("fOther"));
}

TEST(ScriptedDialogsTest, IsTheServiceInUseOnlyWhileItLives)
{
    DialogService *scripted = nullptr;
    {
        ScriptedDialogs dialogs;
        scripted = &dialogs;
        // Dialogs() points at the double only while it lives; after its scope ends, another
        // service is returned.
        EXPECT_EQ(&Dialogs(), scripted);
    }
    EXPECT_NE(&Dialogs(), scripted);
}

} // namespace
} // namespace pv::platform
