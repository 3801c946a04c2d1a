#include "platform/qt/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace pv::platform {
namespace {

// Acts on the box the real service shows, once the box's own event loop runs.
// Reaching for the active modal widget is reserved to these tests of the real
// service; every other test scripts its dialogs.
template<class Box>
void WhenShown(std::function<void(Box &)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto *box = qobject_cast<Box *>(QApplication::activeModalWidget())) {
            act(*box);
            return;
        }
        ADD_FAILURE() << "no modal " << Box::staticMetaObject.className() << " is open";
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<Box *>(widget); box && box->isVisible())
                box->close();  // never leave the test waiting
        }
    });
}

struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    int openModals = 0;
};

TEST(DialogServiceTest, MessageBoxesShowTheirIconAndOnlyTheirButtons)
{
    const QString text = QStringLiteral("Save <b>\"Act One\"</b>?");
    const auto click = [](QMessageBox::StandardButton button) {
        return [button](QMessageBox &box) { QTest::mouseClick(box.button(button), Qt::LeftButton); };
    };
    const auto escape = [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto closeBox = [](QMessageBox &box) { box.close(); };
    const struct
    {
        DialogKind kind;
        std::function<void(QMessageBox &)> answer;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        ModalResult result;
    } cases[] = {
        {DialogKind::Information, click(QMessageBox::Ok), QMessageBox::Information, QMessageBox::Ok, ModalResult::Ok},
        {DialogKind::Warning, click(QMessageBox::Ok), QMessageBox::Warning, QMessageBox::Ok, ModalResult::Ok},
        {DialogKind::Error, click(QMessageBox::Ok), QMessageBox::Critical, QMessageBox::Ok, ModalResult::Ok},
        {DialogKind::Question, click(QMessageBox::Yes), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, ModalResult::Yes},
        {DialogKind::Question, click(QMessageBox::No), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, ModalResult::No},
        // A question left without an answer is neither Yes nor No: the caller
        // must not read it as the No that throws the writer's work away.
        {DialogKind::Question, escape, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, ModalResult::Cancel},
        {DialogKind::Question, closeBox, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, ModalResult::Cancel},
        {DialogKind::Information, escape, QMessageBox::Information, QMessageBox::Ok, ModalResult::Ok},
        {DialogKind::Error, closeBox, QMessageBox::Critical, QMessageBox::Ok, ModalResult::Ok},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(static_cast<int>(each.kind));
        SeenBox seen;
        WhenShown<QMessageBox>([&seen, &each](QMessageBox &box) {
            seen = {box.windowTitle(), box.text(),       box.icon(),
                    box.standardButtons(), box.textFormat(), Dialogs().OpenModalCount()};
            each.answer(box);
        });
        const DialogAnswer answer = Dialogs().Ask({each.kind, QStringLiteral("Plotvane"), text});

        EXPECT_EQ(answer.result, each.result);
        EXPECT_EQ(seen.caption, QStringLiteral("Plotvane"));
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.format, Qt::PlainText) << "markup in a text must show as typed";
        EXPECT_EQ(seen.icon, each.icon);
        EXPECT_EQ(seen.buttons, each.buttons);
        EXPECT_EQ(seen.openModals, 1);
        EXPECT_EQ(Dialogs().OpenModalCount(), 0);
    }
}

// Enter gives the answer a question opens on, whichever that is: a question
// that guards the writer's text opens on the answer that keeps it.
TEST(DialogServiceTest, EnterGivesTheAnswerAQuestionOpensOn)
{
    for (const ModalResult openOn : {ModalResult::Yes, ModalResult::No}) {
        SCOPED_TRACE(static_cast<int>(openOn));
        WhenShown<QMessageBox>([](QMessageBox &box) {
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused && box.isAncestorOf(focused) ? focused : &box, Qt::Key_Return);
        });
        DialogRequest question{DialogKind::Question, QStringLiteral("Plotvane"), QStringLiteral("Save?")};
        question.openOn = openOn;
        EXPECT_EQ(Dialogs().Ask(question).result, openOn);
    }
    // The guarding question opens on the answer that is not the losing one.
    for (const auto &[losing, kept] :
         {std::pair{ModalResult::No, ModalResult::Yes}, std::pair{ModalResult::Yes, ModalResult::No}}) {
        WhenShown<QMessageBox>([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(AskGuardingQuestion(QStringLiteral("Plotvane"), QStringLiteral("Lose it?"), losing, nullptr), kept);
        WhenShown<QMessageBox>([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
        EXPECT_EQ(AskGuardingQuestion(QStringLiteral("Plotvane"), QStringLiteral("Lose it?"), losing, nullptr),
                  ModalResult::Cancel);
    }
}

TEST(DialogServiceTest, InputPromptGivesTheTypedTextOrKeepsTheStartValue)
{
    const DialogRequest request{DialogKind::InputText, QStringLiteral("Rename"),
                                QStringLiteral("New <i>name</i>:"), QStringLiteral("Act One")};
    QString prompt;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QInputDialog>([&](QInputDialog &dialog) {
        prompt = dialog.labelText();
        if (auto *label = dialog.findChild<QLabel *>())
            format = label->textFormat();
        dialog.setTextValue(QStringLiteral("Act Two"));
        dialog.accept();
    });
    const DialogAnswer typed = Dialogs().Ask(request);
    EXPECT_EQ(typed.result, ModalResult::Ok);
    EXPECT_EQ(typed.text, QStringLiteral("Act Two"));
    EXPECT_EQ(prompt, request.text);
    EXPECT_EQ(format, Qt::PlainText);

    WhenShown<QInputDialog>([](QInputDialog &dialog) {
        dialog.setTextValue(QStringLiteral("thrown away"));
        dialog.reject();
    });
    const DialogAnswer cancelled = Dialogs().Ask(request);
    EXPECT_EQ(cancelled.result, ModalResult::Cancel);
    EXPECT_EQ(cancelled.text, QStringLiteral("Act One"));
}

// The window that was active when a dialog opened is active again once the
// dialog has closed, so its shortcuts work at once, with or without a window
// manager to hand the keyboard back.
TEST(DialogServiceTest, TheActiveWindowIsActiveAgainOnceADialogHasClosed)
{
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDialog dialog(&window);
    WhenShown<QDialog>([](QDialog &shown) { shown.done(1); });
    Dialogs().ExecModal(dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000)) << "after a modal window";
    WhenShown<QMessageBox>([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
    Dialogs().Ask({DialogKind::Question, QStringLiteral("Plotvane"), QStringLiteral("Save?"), {}, {}, &window});
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000)) << "after a question";
}

TEST(DialogServiceTest, ModalWindowsAreCountedWhileTheyRun)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("fSkin"));
    int openWhileShown = -1;
    WhenShown<QDialog>([&openWhileShown](QDialog &shown) {
        openWhileShown = Dialogs().OpenModalCount();
        shown.done(5);
    });
    EXPECT_EQ(Dialogs().ExecModal(dialog), 5);
    EXPECT_EQ(openWhileShown, 1);
    EXPECT_EQ(Dialogs().OpenModalCount(), 0);
}

} // namespace
} // namespace pv::platform
