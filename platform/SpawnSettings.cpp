/*
 * Builds the spawn attributes and file actions once in the constructor and frees them in the
 * destructor. Callers hand Attributes and Actions to posix_spawn while the object lives.
 */
#include "platform/SpawnSettings.h"

#include <csignal>
#include <unistd.h>

namespace pv::platform {

SpawnSettings::SpawnSettings(Options options)
{
    posix_spawnattr_init(&m_attributes);
    posix_spawn_file_actions_init(&m_actions);
    sigset_t none;
    sigemptyset(&none);
    // The child starts with no signal blocked and every signal reset to its default action.
    posix_spawnattr_setsigmask(&m_attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&m_attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&m_attributes, flags);
    // Without a handed descriptor the child keeps only 0 to 2; with one, it keeps 0 to 3.
    int firstClosed = STDERR_FILENO + 1;
    if (options.handedDescriptor >= 0) {
        // The duplicate carries no close-on-exec mark, also when the
        // descriptor already has that number.
        posix_spawn_file_actions_adddup2(&m_actions, options.handedDescriptor, kHandedDescriptorNumber);
        firstClosed = kHandedDescriptorNumber + 1;
    }
    // File actions run in order, so the copy made at 3 by the dup2 survives and every descriptor
    // above it is closed.
    posix_spawn_file_actions_addclosefrom_np(&m_actions, firstClosed);
}

SpawnSettings::~SpawnSettings()
{
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attributes);
}

} // namespace pv::platform
