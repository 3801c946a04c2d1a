/*
 * Helpers for tests: reading fixture files by name from the PV_TEST_FIXTURES folder, a temporary
 * folder deleted with its contents when the object goes, a scope that fixes the clock and the
 * short date format, and a screenplay record whose every text field holds awkward text. TempFolder
 * and UsUserOnFixedDay are scope guards that cannot be copied, so each setting is undone exactly
 * once, by the object that made it.
 */
#pragma once

#include "tests/support/TempPlatformRoot.h"
#include "common/uPvcDate.h"
#include "platform/Clock.h"
#include "tests/support/FixedClock.h"
#include "storydb/uWPlotvane_Type.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace pv::test {

// Returns the file's bytes unchanged (binary mode, so line endings stay as stored), or an empty
// string when the file cannot be opened.
inline std::string ReadFixture(const std::string &name)
{
    std::ifstream in(std::string(PV_TEST_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plotvane-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
        // string and not a path.
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when the folder is already
        // gone or partly undeletable.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A United States user on 2026-06-15: dates read and write as MM/dd/yyyy.
class UsUserOnFixedDay
{
public:
    UsUserOnFixedDay()
    {
        // Both settings are process-wide; the destructor sets them back to none rather than to
        // earlier values, so these guards are not meant to be nested.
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

// A screenplay with every stored text filled with text that is hard to carry:
// line breaks, quotes, markup characters, entities, non-ASCII letters and a
// backslash before "n".
inline TPlotvane_Data EveryFieldFilled()
{
    const std::string tricky = "CR LF\r\ninside, \"quotes\", <tag> & co, \\u2600, "
                               "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80, C:\\notes\\new";
    TPlotvane_Data r;
    int n = 0;
    // The counter is captured by reference and runs on through the array loops: "name 1: ...",
    // "author 2: ...", and so on, so every text differs and a value written into the wrong field
    // shows up.
    const auto next = [&](const char *field) { return std::string(field) + " " + std::to_string(++n) + ": " + tricky; };
    r.sName = next("name");
    r.sAuthor = next("author");
    r.sStatus = next("status");
    r.sGenre = next("genre");
    r.sSource = next("source");
    // The date and the ID are plain values rather than tricky text, so they can still be read as a
    // date and a number.
    r.sStartDate = "03/07/2024";
    r.sOverview = next("overview");
    // Two line breaks in a row make an empty line inside the text.
    r.sNotes = next("notes") + "\r\n\r\nafter an empty line";
    r.sMainCharacter = next("main character");
    r.sAccomplish = next("accomplish");
    r.sStopHim = next("stop him");
    r.sFails = next("fails");
    r.sOrphan = next("orphan");
    r.sWanderer = next("wanderer");
    r.sWarrior = next("warrior");
    r.sMartyr = next("martyr");
    r.sCentralQuestion = next("central question");
    r.sFormula = next("formula");
    for (auto &text : r.aActI)
        text = next("act I");
    for (auto &text : r.aActIIY)
        text = next("act II yes");
    for (auto &text : r.aActIIN)
        text = next("act II no");
    r.sBigYes = next("big yes");
    r.sNo = next("no");
    r.sBigNo = next("big no");
    r.sFinalYes = next("final yes");
    r.sID = "4711";
    return r;
}

} // namespace pv::test
