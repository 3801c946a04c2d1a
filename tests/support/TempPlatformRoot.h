#pragma once

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pv::test {

// Empty when the file cannot be read. Read in blocks: tests compare whole
// installed program folders this way, many megabytes at a time.
inline std::string ReadWholeFile(const std::filesystem::path &path)
{
    return platform::ReadFileBytes(path).value_or(std::string());
}

inline void WriteWholeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets environment variables for one scope and puts back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
            if (saved->second)
                setenv(saved->first.c_str(), saved->second->c_str(), 1);
            else
                unsetenv(saved->first.c_str());
        }
    }

    // nullptr unsets the variable.
    void Set(const std::string &name, const char *value)
    {
        const char *previous = std::getenv(name.c_str());
        m_saved.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Every test runs inside a fresh temporary folder that PLOTVANE_PLATFORM_ROOT
// names, so no test can reach the real home, /etc or a real registry file.
class TempPlatformRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plotvane-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_environment.emplace();
        m_environment->Set("PLOTVANE_PLATFORM_ROOT", m_root.c_str());
        platform::ResetWriteFailures();
    }

    void TearDown() override
    {
        platform::ResetWriteFailures();
        m_environment.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::filesystem::path &Root() const { return m_root; }
    ScopedEnvironment &Environment() { return *m_environment; }

private:
    std::filesystem::path m_root;
    std::optional<ScopedEnvironment> m_environment;
};

} // namespace pv::test
