#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One main program per user at a time: two copies would each hold the story
// database in memory and overwrite each other's saves. The lock is a lock file
// beside the window registry; the lock of a copy that ended without releasing
// it (a crash) is taken over.
namespace pv::platform {

class InstanceLock
{
public:
    enum class Outcome {
        Acquired,
        HeldByAnotherCopy,
        // No lock can be had at all (the registry folder is unusable), so
        // nothing tells whether another copy runs.
        Unavailable,
    };

    // The main program's lock, in the window registry's folder.
    InstanceLock();
    // A lock at `lockFilePath`.
    explicit InstanceLock(const QString &lockFilePath);
    ~InstanceLock();  // releases a held lock
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock without waiting; Acquired again while this object holds it.
    Outcome TryAcquire();
    void Release();
    bool IsHeld() const;

    // Where the main program's lock lies; empty when the registry is off.
    static QString MainProgramLockPath();

private:
    std::unique_ptr<QLockFile> m_lockFile;
};

} // namespace pv::platform
