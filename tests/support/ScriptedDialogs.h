#pragma once

#include "platform/qt/DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// For tests: a dialog service that shows nothing and answers from a script.
// While it lives it is the service in use (the real one comes back after). Tests queue the dialogs they expect,
// in order, each with its answer; a dialog that is not the next one expected
// is recorded as unexpected and answered No/Cancel at once, so a test never
// blocks. With a failure handler (a test passes one that calls ADD_FAILURE)
// the running test fails the moment it happens.
namespace pv::test {

enum class TextMatch { Exact, Contains };

class ScriptedDialogs final : public platform::DialogService
{
public:
    using FailureHandler = std::function<void(const QString &message)>;
    // Acts on a modal window as the user would (fills fields, presses OK). It
    // runs while the window is shown and counted as open; the window must be
    // closed (accepted, rejected or done) by the time it returns.
    using ModalScript = std::function<void(QDialog &dialog)>;

    explicit ScriptedDialogs(FailureHandler onFailure = {});
    // Reports every expected dialog that was never shown to the failure handler.
    ~ScriptedDialogs() override;

    // A question, message, prompt or picker: `kind` and `caption` must match
    // exactly, `text` exactly or as a part. `whileOpen`, when given, runs while
    // the dialog counts as open (to see that nothing saves under a question).
    void Expect(platform::DialogKind kind, const QString &caption, const QString &text, platform::DialogAnswer answer,
                TextMatch match = TextMatch::Exact, std::function<void()> whileOpen = {});
    void ExpectQuestion(const QString &caption, const QString &text, platform::ModalResult answer,
                        TextMatch match = TextMatch::Exact);
    void ExpectMessage(platform::DialogKind kind, const QString &caption, const QString &text,
                       TextMatch match = TextMatch::Exact);

    // A modal window whose objectName or window title is `name`.
    void ExpectModal(const QString &name, ModalScript script);

    platform::DialogAnswer Ask(const platform::DialogRequest &request) override;
    int ExecModal(QDialog &dialog) override;

    // Every expected dialog was shown.
    bool AllAnswered() const { return m_expected.empty(); }
    // What went wrong, one line each: dialogs nobody expected, modal windows
    // the script left open.
    const QStringList &Unexpected() const { return m_unexpected; }
    // Every request Ask saw, expected or not, in order.
    const std::vector<platform::DialogRequest> &Asked() const { return m_asked; }

private:
    struct Expectation
    {
        bool modal = false;
        platform::DialogKind kind = platform::DialogKind::Information;
        QString caption;
        QString text;
        TextMatch match = TextMatch::Exact;
        platform::DialogAnswer answer;
        std::function<void()> whileOpen;
        ModalScript script;
    };

    bool Matches(const Expectation &expected, const platform::DialogRequest &request) const;
    QString Describe(const Expectation &expected) const;
    void Fail(const QString &message);

    FailureHandler m_onFailure;
    std::deque<Expectation> m_expected;
    QStringList m_unexpected;
    std::vector<platform::DialogRequest> m_asked;
};

} // namespace pv::test
