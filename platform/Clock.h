#pragma once

#include <cstdint>

namespace pv::platform {

// A moment of the local wall clock, broken into its calendar parts.
struct LocalDateTime
{
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The source of "now" for everything that shows or stores a date. Tests replace
// it so that "today" is a date they chose.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
    // Milliseconds of a clock that only moves forward, for measuring intervals.
    virtual std::int64_t MonotonicMilliseconds() const;
};

const Clock &CurrentClock();

// Replaces the clock until called again; nullptr brings back the system clock.
// The caller keeps the clock alive while it is in use.
void SetClockForTesting(const Clock *clock);

} // namespace pv::platform
