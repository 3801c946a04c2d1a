#pragma once

#include <spawn.h>

// How a program this process starts begins: with default signal handling and
// nothing blocked (Qt ignores SIGPIPE; a started program must not inherit
// that), and with none of this process's open files beyond the standard three,
// so a started browser cannot hold our lock file long after we ended.
namespace pv::platform {

class SpawnSettings
{
public:
    struct Options
    {
        // The program leaves this process's terminal session.
        bool ownSession = true;
        // When not negative, this descriptor of ours is handed on as descriptor 3.
        int handedDescriptor = -1;
    };

    SpawnSettings() : SpawnSettings(Options{}) {}
    explicit SpawnSettings(Options options);
    ~SpawnSettings();
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    const posix_spawnattr_t *Attributes() const { return &m_attributes; }
    const posix_spawn_file_actions_t *Actions() const { return &m_actions; }

    // The number the handed descriptor has in the started program.
    static constexpr int kHandedDescriptorNumber = 3;

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

} // namespace pv::platform
