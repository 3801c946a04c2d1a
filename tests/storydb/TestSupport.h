/*
 * Helpers for story database tests: reading fixtures and raw bytes, writing files together with
 * their parent folders, a temporary folder per test, and a fixed clock plus short date format that
 * stay installed for the lifetime of a UsUserOnFixedDay.
 */
#pragma once

#include "common/uPvcDate.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace pv::test {

inline std::string ReadFixture(const std::string &name)
{
    // PV_TEST_FIXTURES must be defined by the build as the fixture folder. A file that cannot be
    // opened gives an empty string, because the iterator range is then empty.
    std::ifstream in(std::string(PV_TEST_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path &path, const std::string &bytes)
{
    // Parent folders are made first, so a write into a new subfolder succeeds.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plotvane-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why pattern has to be a writable buffer.
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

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
        // The clock and date format are process-wide. The destructor resets both, so two live
        // instances would undo each other.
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
