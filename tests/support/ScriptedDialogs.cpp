/*
 * Stands in for the program's dialog service while it lives: a test queues the dialogs and modal
 * windows it expects, in order, and each one the code under test asks for is checked against the
 * front of the queue and answered from it. A match is taken off the queue before anything runs, so
 * a callback or script that runs while it is open may itself ask for the next expected one. A
 * request that does not match is recorded as a failure, passed to the failure handler if one was
 * given, and gets the answer a user closing the window would give. Modal windows are shown without
 * an event loop of their own, and the test's script plays the user.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QDialog>

#include <array>
#include <utility>

namespace pv::test {

using namespace platform;
namespace {

QString KindName(DialogKind kind)
{
    // Each name is picked by the kind's numeric value, so the list's order is that of DialogKind;
    // a value past the eighth name makes at() throw std::out_of_range.
    static constexpr std::array kNames{"information", "warning",   "error",     "question",
                                       "input",       "open file", "save file", "folder"};
    return QString::fromLatin1(kNames.at(static_cast<std::size_t>(kind)));
}

QString DescribeRequest(const DialogRequest &request)
{
    // For example, a warning captioned Save with text Disk full reads: warning "Save": "Disk
    // full".
    return QStringLiteral("%1 \"%2\": \"%3\"")
        .arg(KindName(request.kind), request.caption, request.text);
}

// What a user who closed the dialog without choosing would have answered.
DialogAnswer DismissedAnswer(DialogKind kind)
{
    // Message kinds are answered Ok, a question No, and any other kind (input, file and folder
    // pickers) Cancel with no value.
    switch (kind) {
    case DialogKind::Information:
    case DialogKind::Warning:
    case DialogKind::Error:
        return {ModalResult::Ok, {}};
    case DialogKind::Question:
        return {ModalResult::No, {}};
    default:
        return {ModalResult::Cancel, {}};
    }
}

} // namespace

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : m_onFailure(std::move(onFailure))
{
    SetDialogServiceForTesting(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogServiceForTesting(nullptr);
    // The service is unregistered first; anything still queued was never asked for and is reported
    // one by one.
    for (const auto &expected : m_expected)
        Fail(QStringLiteral("Never shown: ") + Describe(expected));
}

void ScriptedDialogs::Expect(DialogKind kind, const QString &caption, const QString &text,
                             DialogAnswer answer, TextMatch match, std::function<void()> whileOpen)
{
    Expectation expected;
    expected.kind = kind;
    expected.caption = caption;
    expected.text = text;
    expected.match = match;
    expected.answer = std::move(answer);
    expected.whileOpen = std::move(whileOpen);
    m_expected.push_back(std::move(expected));
}

void ScriptedDialogs::ExpectQuestion(const QString &caption, const QString &text,
                                     ModalResult answer, TextMatch match)
{
    Expect(DialogKind::Question, caption, text, {answer, {}}, match);
}

void ScriptedDialogs::ExpectMessage(DialogKind kind, const QString &caption, const QString &text,
                                    TextMatch match)
{
    Expect(kind, caption, text, {ModalResult::Ok, {}}, match);
}

void ScriptedDialogs::ExpectModal(const QString &name, ModalScript script)
{
    Expectation expected;
    expected.modal = true;
    // A modal expectation keeps the window's name in caption; ExecModal compares it with the
    // dialog's object name or its title.
    expected.caption = name;
    expected.script = std::move(script);
    m_expected.push_back(std::move(expected));
}

bool ScriptedDialogs::Matches(const Expectation &expected, const DialogRequest &request) const
{
    // A modal expectation never matches a plain dialog, so a dialog asked while a modal window is
    // awaited fails.
    if (expected.modal || expected.kind != request.kind || expected.caption != request.caption)
        return false;
    // With Contains, expected text "Disk" matches a request whose text is "Disk full".
    return expected.match == TextMatch::Exact ? request.text == expected.text
                                              : request.text.contains(expected.text);
}

QString ScriptedDialogs::Describe(const Expectation &expected) const
{
    if (expected.modal)
        return QStringLiteral("modal window \"%1\"").arg(expected.caption);
    const QString how = expected.match == TextMatch::Exact ? QString() : QStringLiteral("containing ");
    return QStringLiteral("%1 \"%2\": %3\"%4\"")
        .arg(KindName(expected.kind), expected.caption, how, expected.text);
}

void ScriptedDialogs::Fail(const QString &message)
{
    m_unexpected.append(message);
    if (m_onFailure)
        m_onFailure(message);
}

DialogAnswer ScriptedDialogs::Ask(const DialogRequest &request)
{
    // Every request is recorded, whether it matched or not.
    m_asked.push_back(request);
    if (m_expected.empty() || !Matches(m_expected.front(), request)) {
        const QString awaited = m_expected.empty() ? QStringLiteral("nothing")
                                                   : Describe(m_expected.front());
        Fail(QStringLiteral("Unexpected %1 (expected %2)").arg(DescribeRequest(request), awaited));
        return DismissedAnswer(request.kind);
    }
    // Taken off the queue first: what runs while it is open may ask the next one.
    Expectation expected = std::move(m_expected.front());
    m_expected.pop_front();
    const ModalScope open(*this);
    if (expected.whileOpen)
        expected.whileOpen();
    return expected.answer;
}

int ScriptedDialogs::ExecModal(QDialog &dialog)
{
    // The name may be either the dialog's object name or its window title.
    const bool named = !m_expected.empty() && m_expected.front().modal
                       && (m_expected.front().caption == dialog.objectName()
                           || m_expected.front().caption == dialog.windowTitle());
    if (!named) {
        const QString awaited = m_expected.empty() ? QStringLiteral("nothing")
                                                   : Describe(m_expected.front());
        Fail(QStringLiteral("Unexpected modal window \"%1\" titled \"%2\" (expected %3)")
                 .arg(dialog.objectName(), dialog.windowTitle(), awaited));
        // An unexpected window is never shown and counts as rejected.
        return QDialog::Rejected;
    }
    Expectation expected = std::move(m_expected.front());
    m_expected.pop_front();

    const ModalScope open(*this);
    bool finished = false;
    // The flag turns true once the script accepts, rejects or otherwise finishes the dialog.
    const auto connection = QObject::connect(&dialog, &QDialog::finished, &dialog,
                                             [&finished] { finished = true; });
    // Shown as exec() would show it, so the window's own start-up runs, but
    // without an event loop of its own: the script is the user.
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.show();
    if (expected.script)
        expected.script(dialog);
    // A script that left the window open fails the test, and the dialog is rejected so its caller
    // still gets a defined result.
    if (!finished) {
        Fail(QStringLiteral("The script left modal window \"%1\" open").arg(expected.caption));
        dialog.reject();
    }
    dialog.hide();
    // The earlier modality is restored so a dialog used again later behaves as before.
    dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
    QObject::disconnect(connection);
    return finished ? dialog.result() : static_cast<int>(QDialog::Rejected);
}

} // namespace pv::test
