/*
 * Supplies "now" for the program: a system clock that breaks the wall-clock time into local
 * calendar parts, a steady-clock millisecond count for intervals, and a process-wide override that
 * tests set so that CurrentClock hands out their clock instead.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace pv::platform {
namespace {

class SystemClock final : public Clock
{
public:
    LocalDateTime Now() const override
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // The remainder keeps only the milliseconds within the current second, e.g. 5123 ms since
        // the epoch gives 123.
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                now.time_since_epoch()).count() % 1000;
        std::tm local{};
        // localtime_r fills this call's own struct, so concurrent calls share no buffer; tm counts
        // years from 1900 and months from 0, hence the offsets below.
        localtime_r(&seconds, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec,
                static_cast<int>(millis)};
    }
};

} // namespace

std::int64_t Clock::MonotonicMilliseconds() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

const Clock *&ClockOverride()
{
    static const Clock *clock = nullptr;
    return clock;
}

} // namespace

const Clock &CurrentClock()
{
    static const SystemClock systemClock;
    const Clock *override = ClockOverride();
    return override ? *override : systemClock;
}

void SetClockForTesting(const Clock *clock)
{
    ClockOverride() = clock;
}

} // namespace pv::platform
