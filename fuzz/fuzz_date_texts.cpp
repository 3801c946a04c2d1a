// Date and time texts reach the readers from typed fields, old files and the
// database. An input is "<short-date format>\n<text>" (without a line break,
// the whole input is the text and the format is the United States one), so the
// fuzzer varies the user's format as well as the text. Whatever the readers
// make of a text, writing that value and reading it back gives the same value:
// a record saved and loaded any number of times keeps its dates.

#include "FuzzSupport.h"
#include "common/uPvcDate.h"
#include "storydb/StoryDbFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using pv::TDateTime;
using pv::fuzz::Visible;

constexpr double kMinutesPerDay = 24 * 60;

// Time values compared by the minute, which is all a time text holds.
std::int64_t Minutes(TDateTime value)
{
    return std::llround(value * kMinutesPerDay);
}

std::string Show(TDateTime value)
{
    return std::to_string(value);
}

void CheckDate(std::string_view text)
{
    const std::optional<TDateTime> date = pv::TryTextToDate(text);
    if (!date)
        return;
    PV_FUZZ_CHECK(*date == std::floor(*date), "date " + Show(*date) + " has a time");
    const std::string written = pv::DateToText(*date);
    const std::optional<TDateTime> reread = pv::TryTextToDate(written);
    PV_FUZZ_CHECK(reread == date, "date " + Show(*date) + " written as " + Visible(written)
                                      + " reads as " + (reread ? Show(*reread) : "nothing"));
}

void CheckTime(std::string_view text)
{
    const TDateTime time = pv::TextToTime(text);
    PV_FUZZ_CHECK(time >= 0 && time < 1, "time " + Show(time) + " is outside one day");
    const std::string written = pv::TimeToText(time);
    const TDateTime reread = pv::TextToTime(written);
    PV_FUZZ_CHECK(Minutes(reread) == Minutes(time), "time " + Show(time) + " written as "
                                                        + Visible(written) + " reads as "
                                                        + Show(reread));
}

void CheckDateTime(std::string_view text)
{
    const TDateTime moment = pv::TextToDateTime(text);
    const std::string written = pv::DateTimeToText(moment);
    const TDateTime reread = pv::TextToDateTime(written);
    PV_FUZZ_CHECK(Minutes(reread) == Minutes(moment), "moment " + Show(moment) + " written as "
                                                          + Visible(written) + " reads as "
                                                          + Show(reread));
}

// The database stores whole days as seconds since 2001-01-01 and shows them as
// date texts; a stored number shown and stored again is the same number.
void CheckStoryDates(std::string_view text)
{
    if (const std::optional<TDateTime> moment = pv::ReadIsoMoment(text)) {
        int year = 0;
        int month = 0;
        int day = 0;
        pv::DecodeDate(*moment, year, month, day);
        PV_FUZZ_CHECK(year >= 1 && year <= 9999, "ISO moment in year " + std::to_string(year));
    }
    const std::optional<TDateTime> day = pv::ReadStoryDate(text);
    if (day)
        PV_FUZZ_CHECK(*day == std::floor(*day), "story date " + Show(*day) + " has a time");
    const std::int64_t number = pv::StoryDateNumber(text);
    PV_FUZZ_CHECK(number % pv::kSecondsPerDay == 0, "stored number " + std::to_string(number));
    const std::string shown = pv::StoryDateText(std::to_string(number));
    const std::int64_t restored = pv::StoryDateNumber(shown);
    PV_FUZZ_CHECK(restored == number, "stored " + std::to_string(number) + " shown as "
                                          + Visible(shown) + " stored again as "
                                          + std::to_string(restored));
    // The text as a stored value, as a damaged database would hold it.
    pv::StoryDateText(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pv::fuzz::UseFixedToday();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t lineBreak = input.find('\n');
    const bool withFormat = lineBreak != std::string_view::npos;
    const std::string_view format = withFormat ? input.substr(0, lineBreak) : "M/d/yyyy";
    const std::string_view text = withFormat ? input.substr(lineBreak + 1) : input;
    pv::SetShortDateFormat(std::string(format));

    CheckDate(text);
    CheckTime(text);
    CheckDateTime(text);
    CheckStoryDates(text);
    return 0;
}
