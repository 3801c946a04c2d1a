#pragma once

#include "platform/Clock.h"

// Shared by the tests and the fuzz targets: a "now" they choose.
namespace pv::test {

// Always the same moment of the wall clock; the monotonic clock runs as usual.
class FixedClock final : public platform::Clock
{
public:
    explicit FixedClock(platform::LocalDateTime now) : m_now(now) {}
    platform::LocalDateTime Now() const override { return m_now; }

private:
    platform::LocalDateTime m_now;
};

} // namespace pv::test
