// Single-screenplay files as they come from outside: old files, samples and
// other programs' property lists. A file that does not read is refused as not a
// screenplay file, with a reason. A file that reads must survive being written
// out and read back, as an export followed by an import does:
//  - every text of the record comes back exactly (SameStoryRecord), but for
//    the start date, of which the file keeps the day and not the time, the
//    ideas, of which every one that is not empty comes back in its place (an
//    empty "Idea-N" entry ends the list, so the format holds no empty idea),
//    and the five named entities, which the reader decodes once more;
//  - the second writing is the same text as the first, so the file is at rest
//    after one trip (unless the second decode changed a text).

#include "FuzzSupport.h"
#include "platform/TextEncoding.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "storydb/LegacyStoryFile.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/uWPlotvane_Type.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using pv::fuzz::Visible;

constexpr std::string_view kFileName = "fuzzed.plotvane";

using Text = std::string pv::TPlotvane_Data::*;
struct NamedText
{
    std::string_view name;
    Text text;
};
constexpr NamedText kTexts[] = {
    {"sName", &pv::TPlotvane_Data::sName},
    {"sAuthor", &pv::TPlotvane_Data::sAuthor},
    {"sStatus", &pv::TPlotvane_Data::sStatus},
    {"sGenre", &pv::TPlotvane_Data::sGenre},
    {"sSource", &pv::TPlotvane_Data::sSource},
    {"sOverview", &pv::TPlotvane_Data::sOverview},
    {"sNotes", &pv::TPlotvane_Data::sNotes},
    {"sFeedback", &pv::TPlotvane_Data::sFeedback},
    {"sMainCharacter", &pv::TPlotvane_Data::sMainCharacter},
    {"sAccomplish", &pv::TPlotvane_Data::sAccomplish},
    {"sStopHim", &pv::TPlotvane_Data::sStopHim},
    {"sFails", &pv::TPlotvane_Data::sFails},
    {"sOrphan", &pv::TPlotvane_Data::sOrphan},
    {"sWanderer", &pv::TPlotvane_Data::sWanderer},
    {"sWarrior", &pv::TPlotvane_Data::sWarrior},
    {"sMartyr", &pv::TPlotvane_Data::sMartyr},
    {"sCentralQuestion", &pv::TPlotvane_Data::sCentralQuestion},
    {"sFormula", &pv::TPlotvane_Data::sFormula},
    {"sBigYes", &pv::TPlotvane_Data::sBigYes},
    {"sNo", &pv::TPlotvane_Data::sNo},
    {"sBigNo", &pv::TPlotvane_Data::sBigNo},
    {"sFinalYes", &pv::TPlotvane_Data::sFinalYes},
    {"sIdeas", &pv::TPlotvane_Data::sIdeas},
    {"sFileName", &pv::TPlotvane_Data::sFileName},
};

// The first text in which the two records differ, for the report.
std::string FirstDifference(const pv::TPlotvane_Data &a, const pv::TPlotvane_Data &b)
{
    for (const NamedText &field : kTexts)
        if (a.*field.text != b.*field.text)
            return std::string(field.name) + ": " + Visible(a.*field.text) + "\n  came back as "
                   + Visible(b.*field.text);
    const auto beats = [](const auto &x, const auto &y, std::string_view name) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i])
                return std::string(name) + "[" + std::to_string(i) + "]: " + Visible(x[i])
                       + "\n  came back as " + Visible(y[i]);
        return std::string();
    };
    std::string difference = beats(a.aActI, b.aActI, "aActI");
    if (difference.empty())
        difference = beats(a.aActIIY, b.aActIIY, "aActIIY");
    if (difference.empty())
        difference = beats(a.aActIIN, b.aActIIN, "aActIIN");
    return difference;
}

// The reader decodes the five named entities a second time, as the files of
// older versions need: a typed "&lt;" comes back as "<", and so on.
// What the writer leaves out of every text: the characters XML cannot hold,
// which would keep the file from reading.
void DropNonXml(pv::TPlotvane_Data &record)
{
    for (const NamedText &field : kTexts)
        if (field.text != &pv::TPlotvane_Data::sFileName)
            pv::platform::DropNonXmlCharacters(record.*field.text);
    const auto dropFrom = [](auto &beats) {
        for (std::string &beat : beats)
            pv::platform::DropNonXmlCharacters(beat);
    };
    dropFrom(record.aActI);
    dropFrom(record.aActIIY);
    dropFrom(record.aActIIN);
}

void DecodeOnceMore(pv::TPlotvane_Data &record)
{
    for (const NamedText &field : kTexts)
        if (field.text != &pv::TPlotvane_Data::sFileName)
            record.*field.text = pv::UnescapeXml(record.*field.text);
    for (std::string &beat : record.aActI)
        beat = pv::UnescapeXml(beat);
    for (std::string &beat : record.aActIIY)
        beat = pv::UnescapeXml(beat);
    for (std::string &beat : record.aActIIN)
        beat = pv::UnescapeXml(beat);
}

// The ideas that a file can carry: the lines of sIdeas that are not empty.
std::string NonEmptyIdeas(std::string_view ideas)
{
    std::string kept;
    for (std::string_view idea : pv::SplitLines(ideas)) {
        if (idea.empty())
            continue;
        if (!kept.empty())
            kept += "\r\n";
        kept += idea;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pv::fuzz::UseFixedTodayInTheUs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    pv::TPlotvane_Data first;
    std::string problem;
    const pv::StoryFileRead read = pv::ReadStoryFileText(bytes, kFileName, first, &problem);
    if (read != pv::StoryFileRead::Read) {
        PV_FUZZ_CHECK(first.bFailed && !problem.empty(), "a file that did not read gave no reason");
        // Bytes in hand are never missing or unreadable: the import would call
        // a damaged file one that failed to open.
        PV_FUZZ_CHECK(read == pv::StoryFileRead::NotAStoryFile, "bytes in memory were not taken as a file's text");
        return 0;
    }
    PV_FUZZ_CHECK(!first.bFailed, "a file that read is marked failed");

    const std::string written = pv::StoryFileText(first, true);
    pv::TPlotvane_Data second;
    const pv::StoryFileRead reread = pv::ReadStoryFileText(written, kFileName, second, &problem);
    PV_FUZZ_CHECK(reread == pv::StoryFileRead::Read,
                  "our own file does not read: " + problem + "\n" + Visible(written, 2000));

    PV_FUZZ_CHECK(pv::ReadStoryDate(first.sStartDate) == pv::ReadStoryDate(second.sStartDate),
                  "start date " + Visible(first.sStartDate) + " came back as "
                      + Visible(second.sStartDate));
    pv::TPlotvane_Data expected = first;
    DropNonXml(expected);
    expected.sStartDate = second.sStartDate;
    expected.sIdeas = NonEmptyIdeas(first.sIdeas);
    const pv::TPlotvane_Data asRead = expected;
    DecodeOnceMore(expected);
    PV_FUZZ_CHECK(pv::SameStoryRecord(expected, second), FirstDifference(expected, second));

    // A text that the second decode changed is written differently again.
    if (!pv::SameStoryRecord(asRead, expected))
        return 0;
    const std::string rewritten = pv::StoryFileText(second, true);
    PV_FUZZ_CHECK(rewritten == written,
                  "written " + Visible(written, 2000) + "\nrewritten " + Visible(rewritten, 2000));
    return 0;
}
