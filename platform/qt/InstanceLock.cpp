/*
 * Wraps a QLockFile that exists only when the lock path is non-empty. TryAcquire takes it without
 * waiting and sorts a failure into "another copy holds it" or "no lock possible". The default path
 * is built from the window registry's folder.
 */
#include "platform/qt/InstanceLock.h"

#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"

#include <QLockFile>

namespace pv::platform {

InstanceLock::InstanceLock()
    : InstanceLock(MainProgramLockPath())
{
}

InstanceLock::InstanceLock(const QString &lockFilePath)
{
    // With no lock file, TryAcquire reports Unavailable, Release does nothing and IsHeld is false.
    if (lockFilePath.isEmpty())
        return;
    m_lockFile = std::make_unique<QLockFile>(lockFilePath);
    // Only a lock whose owner has ended is stale: its age says nothing, a
    // writer's session runs for days.
    m_lockFile->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::TryAcquire()
{
    if (!m_lockFile)
        return Outcome::Unavailable;
    // Checking isLocked first lets the holder call again and still get Acquired.
    if (m_lockFile->isLocked() || m_lockFile->tryLock(0))
        return Outcome::Acquired;
    // Only LockFailedError means another process holds the lock; permission or unknown errors give
    // Unavailable.
    return m_lockFile->error() == QLockFile::LockFailedError ? Outcome::HeldByAnotherCopy
                                                             : Outcome::Unavailable;
}

void InstanceLock::Release()
{
    if (m_lockFile)
        m_lockFile->unlock();
}

bool InstanceLock::IsHeld() const
{
    return m_lockFile && m_lockFile->isLocked();
}

QString InstanceLock::MainProgramLockPath()
{
    const std::optional<QString> folder = WindowRegistryFolder();
    if (!folder)
        return {};
    return *folder + QLatin1Char('/') + QLatin1String(kMainProgramName) + QLatin1String(".lock");
}

} // namespace pv::platform
