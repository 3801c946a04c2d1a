#pragma once

#include "platform/Launcher.h"

#include <string>
#include <vector>

namespace pv::test {

// For tests: records every start instead of starting anything, and is the
// current launcher while it lives.
class RecordingLauncher final : public platform::Launcher
{
public:
    struct Call
    {
        std::string program;
        std::vector<std::string> arguments;
        bool operator==(const Call &) const = default;
    };

    RecordingLauncher() { platform::SetLauncherForTesting(this); }
    ~RecordingLauncher() override { platform::SetLauncherForTesting(nullptr); }
    RecordingLauncher(const RecordingLauncher &) = delete;
    RecordingLauncher &operator=(const RecordingLauncher &) = delete;

    platform::LaunchResult Start(const std::string &program,
                       const std::vector<std::string> &arguments) override
    {
        calls.push_back({program, arguments});
        return {true, 0, {}};
    }

    std::vector<Call> calls;
};

} // namespace pv::test
