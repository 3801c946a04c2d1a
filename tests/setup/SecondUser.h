#pragma once

#include "setup/InstallEngine.h"
#include "tests/setup/PakTestFiles.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A real second user of the machine for the roads between root and a user:
// made with useradd for one test under a name of this run's own, and removed
// with userdel when the test ends, passed or failed. Only root can do either,
// so tests that need one skip without root.
namespace pv::test {

using Variables = std::vector<std::pair<std::string, std::string>>;

// While it lives, the test acts with a user's rights (its effective user and
// group; the real ones stay root's): what that user may see or write, it
// may, and no more.
class ActingAs
{
public:
    ActingAs(unsigned uid, unsigned gid)
    {
        EXPECT_EQ(::setegid(gid), 0);
        EXPECT_EQ(::seteuid(uid), 0);
    }
    ~ActingAs()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    ActingAs(const ActingAs &) = delete;
    ActingAs &operator=(const ActingAs &) = delete;
};

class ThrowawayUser
{
public:
    // `home` is the user's home folder as the password file names it, made by
    // the test; without one, useradd makes /home/<name> (and userdel takes it
    // away again).
    explicit ThrowawayUser(std::optional<std::filesystem::path> home = std::nullopt) : m_madeHome(!home)
    {
        if (::geteuid() != 0) {
            m_problem = "only root can add a user";
            return;
        }
        static int made = 0;
        m_name = "pvtest" + std::to_string(::getpid()) + "x" + std::to_string(++made);
        m_home = home ? *home : std::filesystem::path("/home") / m_name;
        const ProgramRun added = RunProgram({"/usr/sbin/useradd", m_madeHome ? "--create-home" : "--no-create-home",
                                             "--home-dir", m_home.string(), "--shell", "/bin/sh", "--user-group",
                                             m_name},
                                            "/tmp/" + m_name + "-useradd.log");
        const passwd *entry = ::getpwnam(m_name.c_str());
        if (added.exitCode != 0 || entry == nullptr) {
            m_problem = "useradd failed: " + added.output;
            return;
        }
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
    }

    ~ThrowawayUser() { Delete(); }

    // Deletes the user, as userdel does (with their home when useradd made
    // it, as "userdel -r" does); the test may do so before it ends.
    void Delete()
    {
        if (m_uid == 0)
            return;
        // What the test started as the user and left running (a splash
        // window, a program that outlived its test) ends with the user.
        for (int round = 0; round < 50 && EndProcessesOfUser(); ++round)
            ::usleep(100000);
        std::vector<std::string> words{"/usr/sbin/userdel"};
        if (m_madeHome)
            words.push_back("--remove");
        words.push_back(m_name);
        const ProgramRun removed = RunProgram(words, "/tmp/" + m_name + "-userdel.log");
        EXPECT_TRUE(removed.exitCode == 0 || removed.exitCode == 12) << "userdel " << m_name << ": " << removed.output;
        EXPECT_EQ(::getpwnam(m_name.c_str()), nullptr) << "the user " << m_name << " is still there";
        m_uid = 0;
    }

    ThrowawayUser(const ThrowawayUser &) = delete;
    ThrowawayUser &operator=(const ThrowawayUser &) = delete;

    bool Made() const { return m_uid != 0; }
    const std::string &Problem() const { return m_problem; }
    const std::string &Name() const { return m_name; }
    unsigned Uid() const { return m_uid; }
    unsigned Gid() const { return m_gid; }
    const std::filesystem::path &Home() const { return m_home; }

    // The user as Setup run through pkexec for them sees them.
    InstallUser AsInstallUser() const { return {m_uid, m_gid, m_home, false}; }

    // Gives `path` to the user.
    void Own(const std::filesystem::path &path) const
    {
        EXPECT_EQ(::lchown(path.c_str(), m_uid, m_gid), 0) << path;
    }

    // The process environment for the user: this one's with `variables`
    // added, and the user's home.
    QProcessEnvironment Environment(const Variables &variables) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_home.string()));
        environment.insert(QStringLiteral("USER"), QString::fromStdString(m_name));
        for (const auto &[name, value] : variables)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        return environment;
    }

    // `process`, once started, runs as this user: their user, group and groups.
    void RunsAsThisUser(QProcess &process) const
    {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        // Root's identity first, should the test act as the user just now.
        process.setChildProcessModifier([uid, gid] {
            if (::seteuid(0) != 0 || ::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }

    // Runs `words` as this user with `variables` added and waits for it.
    ProgramRun Run(const std::vector<std::string> &words, const Variables &variables = {}) const
    {
        QProcess process;
        RunsAsThisUser(process);
        process.setProcessEnvironment(Environment(variables));
        process.setWorkingDirectory(QStringLiteral("/"));
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        for (std::size_t i = 1; i < words.size(); ++i)
            arguments << QString::fromStdString(words[i]);
        process.start(QString::fromStdString(words.front()), arguments);
        ProgramRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            run.output = "did not end: " + process.errorString().toStdString();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAll().toStdString();
        return run;
    }

    // A shell line run as this user.
    ProgramRun Shell(const std::string &line, const Variables &variables = {}) const
    {
        return Run({"/bin/sh", "-c", line}, variables);
    }

private:
    // Kills every process running as the user; whether there were any.
    bool EndProcessesOfUser() const
    {
        bool found = false;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream status(entry.path() / "status");
            for (std::string line; std::getline(status, line);) {
                unsigned realUser = 0;
                if (std::sscanf(line.c_str(), "Uid: %u", &realUser) == 1) {
                    if (realUser == m_uid) {
                        found = true;
                        ::kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
                    }
                    break;
                }
            }
        }
        return found;
    }

    std::filesystem::path m_home;
    bool m_madeHome = false;
    std::string m_name;
    std::string m_problem;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

} // namespace pv::test
