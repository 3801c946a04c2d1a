#pragma once

#include "common/uPvcDate.h"
#include "platform/Clock.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace pv::test {

inline std::string ReadFixture(const std::string &name)
{
    std::ifstream in(std::string(PV_TEST_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FixedClock final : public platform::Clock
{
public:
    explicit FixedClock(platform::LocalDateTime now) : m_now(now) {}
    platform::LocalDateTime Now() const override { return m_now; }

private:
    platform::LocalDateTime m_now;
};

// A United States user on 2026-06-15: dates read and write as MM/dd/yyyy.
class UsUserOnFixedDay
{
public:
    UsUserOnFixedDay()
    {
        platform::SetClockForTesting(&m_clock);
        SetShortDateFormat("M/d/yyyy");
    }
    ~UsUserOnFixedDay()
    {
        platform::SetClockForTesting(nullptr);
        SetShortDateFormat(std::nullopt);
    }
    UsUserOnFixedDay(const UsUserOnFixedDay &) = delete;
    UsUserOnFixedDay &operator=(const UsUserOnFixedDay &) = delete;

private:
    FixedClock m_clock{{2026, 6, 15, 10, 20, 30, 0}};
};

} // namespace pv::test
