#pragma once

#include <cstdint>

// When the start-up window closes on its own. Besides the main window showing
// up, it goes when the program that started it has gone (that program died
// before making its window, so none will come) and, as a backstop, after a
// time no healthy start takes.
namespace pv::splash {

inline constexpr std::int64_t kLongestShowMilliseconds = 120 * 1000;

enum class SplashEnd { Stay, MainWindowShown, StarterGone, TimeUp };

class SplashLifetime
{
public:
    // `starterProcessId` is the parent process as early as the splash could
    // see it; 1 means it had gone already and the splash was handed to init.
    SplashLifetime(std::int64_t starterProcessId, std::int64_t startedAtMilliseconds)
        : m_starterProcessId(starterProcessId), m_startedAtMilliseconds(startedAtMilliseconds)
    {
    }

    SplashEnd ReasonToClose(bool mainWindowShown, std::int64_t parentProcessId,
                            std::int64_t nowMilliseconds) const
    {
        if (mainWindowShown)
            return SplashEnd::MainWindowShown;
        if (m_starterProcessId <= 1 || parentProcessId != m_starterProcessId)
            return SplashEnd::StarterGone;
        if (nowMilliseconds - m_startedAtMilliseconds >= kLongestShowMilliseconds)
            return SplashEnd::TimeUp;
        return SplashEnd::Stay;
    }

private:
    std::int64_t m_starterProcessId;
    std::int64_t m_startedAtMilliseconds;
};

} // namespace pv::splash
