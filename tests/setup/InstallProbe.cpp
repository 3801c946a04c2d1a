// Setup's install procedure as a process of its own that a test can stop or
// end at an exact moment: it counts the moments at which an install changes
// something or says something (each step of the atomic writer, each status
// and progress report) and, at the one the test names, sends itself the
// signal the test names: SIGKILL, as a crash or a power cut would end Setup,
// or SIGSTOP, to hold it there while the test runs a second Setup.
//
//   install_probe <setup folder> <install folder> <moment> <KILL|STOP>
//
// Moment 0 runs the install through and prints how many moments it had. The
// install is for the user the environment names (PKEXEC_UID), in the platform
// root it names, and says Yes to every question but the offer to run the program.

#include "platform/AtomicFile.h"
#include "setup/InstallEngine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Moments final : public pv::platform::FileStepObserver
{
public:
    Moments(long signalAt, int signalNumber) : m_signalAt(signalAt), m_signalNumber(signalNumber) {}

    void Observe(const pv::platform::FileStepRecord &) override { Pass(); }

    void Pass()
    {
        if (++m_count == m_signalAt)
            std::raise(m_signalNumber);
    }
    long Count() const { return m_count; }

private:
    long m_count = 0;
    long m_signalAt;
    int m_signalNumber;
};

class Conversation final : public pv::InstallConversation
{
public:
    explicit Conversation(Moments &moments) : m_moments(moments) {}

    bool Ask(std::string_view question) override
    {
        m_moments.Pass();
        return question != pv::setup_text::kOfferRun;
    }
    void Tell(std::string_view message) override
    {
        m_moments.Pass();
        std::fprintf(stderr, "told: %.*s\n", static_cast<int>(message.size()), message.data());
    }
    void SetStatus(std::string_view) override { m_moments.Pass(); }
    void SetProgress(int, int) override { m_moments.Pass(); }

private:
    Moments &m_moments;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <setup folder> <install folder> <moment> <KILL|STOP>\n", argv[0]);
        return 2;
    }
    const long moment = std::strtol(argv[3], nullptr, 10);
    Moments moments(moment, std::string(argv[4]) == "STOP" ? SIGSTOP : SIGKILL);
    pv::platform::SetFileStepObserverForTesting(&moments);
    Conversation conversation(moments);
    const pv::InstallReport report =
        pv::RunInstall({argv[2], pv::DefaultStartMenuFolder()}, argv[1], pv::InvokingUser(), conversation);
    pv::platform::SetFileStepObserverForTesting(nullptr);
    for (const std::string &failure : report.failures)
        std::fprintf(stderr, "failed: %s\n", failure.c_str());
    std::printf("%ld\n", moments.Count());
    return report.finished ? 0 : 1;
}
