#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// One Setup at a time on a machine, installing or removing: two at once would
// race on the same files, settings and temporary names, and leave a product
// half in one folder and half in another. The lock is a file of root's in
// /run (inside the platform root, when one is set) that no user may open, so
// no user can hold it to keep root's Setup from its work either; it is there
// only while a Setup runs.
namespace pv {

// The message of a Setup (or remover) that finds another one at work.
inline constexpr std::string_view kAnotherSetupRuns =
    "Setup is already at work on Plotvane for Windows on this computer (installing or removing it).  Please "
    "let it finish, then try again.";
// Before the reason, when the lock could not be had at all.
inline constexpr std::string_view kSetupLockFailed = "Setup cannot make sure that it runs alone: ";

std::filesystem::path SetupRunLockPath();

// Takes the lock at once, without waiting, and holds it while it lives.
class SetupRunLock
{
public:
    SetupRunLock();
    ~SetupRunLock();
    SetupRunLock(const SetupRunLock &) = delete;
    SetupRunLock &operator=(const SetupRunLock &) = delete;

    bool Held() const { return m_fd >= 0; }
    // For the user when not held: kAnotherSetupRuns, or kSetupLockFailed and why.
    const std::string &Problem() const { return m_problem; }

private:
    int m_fd = -1;
    std::filesystem::path m_path;
    std::string m_problem;
};

} // namespace pv
