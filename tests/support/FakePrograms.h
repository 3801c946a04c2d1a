#pragma once

#include "tests/support/TempPlatformRoot.h"

#include <filesystem>
#include <string>
#include <string_view>

// Stand-ins for the programs the code under test starts: the desktop's opener,
// the splash, a browser, a helper. Each is a script, so a test can also say
// what it does.
namespace pv::test {

inline constexpr std::string_view kDoNothingScript = "#!/bin/sh\nexit 0\n";

// A program at `path` (its folders made) with `script` as its whole text,
// runnable by anyone unless `permissions` say otherwise.
inline void WriteFakeProgram(const std::filesystem::path &path, std::string_view script = kDoNothingScript,
                             std::filesystem::perms permissions = std::filesystem::perms(0755))
{
    WriteWholeFile(path, std::string(script));
    std::filesystem::permissions(path, permissions);
}

// A program that does nothing, with the given permissions (a file that is no
// program, for one).
inline void WriteFakeProgram(const std::filesystem::path &path, std::filesystem::perms permissions)
{
    WriteFakeProgram(path, kDoNothingScript, permissions);
}

// A platform root whose PATH holds only a do-nothing stand-in for the
// desktop's opener, xdg-open, so that whatever opens a document or an address
// never reaches the real desktop.
class FakeOpenerRoot : public TempPlatformRoot
{
protected:
    void SetUp() override
    {
        TempPlatformRoot::SetUp();
        m_opener = Root() / "bin" / "xdg-open";
        WriteFakeProgram(m_opener);
        Environment().Set("PATH", m_opener.parent_path().c_str());
    }

    const std::filesystem::path &Opener() const { return m_opener; }

private:
    std::filesystem::path m_opener;
};

} // namespace pv::test
