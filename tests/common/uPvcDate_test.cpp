#include "common/uPvcDate.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pv {
namespace {

class FakeClock final : public platform::Clock
{
public:
    platform::LocalDateTime Now() const override { return {2026, 6, 15, 10, 20, 30, 0}; }
};

// The short-date format for one scope; the locale's comes back after it.
class ScopedShortDateFormat
{
public:
    explicit ScopedShortDateFormat(std::string pattern) { SetShortDateFormat(std::move(pattern)); }
    ~ScopedShortDateFormat() { SetShortDateFormat(std::nullopt); }
    ScopedShortDateFormat(const ScopedShortDateFormat &) = delete;
    ScopedShortDateFormat &operator=(const ScopedShortDateFormat &) = delete;
};

// LC_ALL for one scope, so the locale reader sees the name whatever the
// environment the tests run in.
class ScopedLcAll
{
public:
    explicit ScopedLcAll(const char *name)
    {
        if (const char *old = std::getenv("LC_ALL"))
            old_ = old;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedLcAll()
    {
        if (old_)
            setenv("LC_ALL", old_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    ScopedLcAll(const ScopedLcAll &) = delete;
    ScopedLcAll &operator=(const ScopedLcAll &) = delete;

private:
    std::optional<std::string> old_;
};

TDateTime Date(int year, int month, int day)
{
    return TryEncodeDate(year, month, day).value();
}

TDateTime Time(int hour, int minute, int second = 0)
{
    return TryEncodeTime(hour, minute, second).value();
}

std::string Ymd(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

constexpr TDateTime kMarch7th = 45358; // 2024-03-07, checked below

class DateTextTest : public ::testing::Test
{
protected:
    DateTextTest() { platform::SetClockForTesting(&clock_); }
    ~DateTextTest() override
    {
        platform::SetClockForTesting(nullptr);
        SetShortDateFormat(std::nullopt);
    }

    static TDateTime FakeToday() { return Date(2026, 6, 15); }

private:
    FakeClock clock_;
};

// ---- Calendar ---------------------------------------------------------------

TEST(CalendarTest, KnownDayNumbersEncodeAndDecode)
{
    struct Case
    {
        int year, month, day;
        TDateTime value;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},        {1900, 1, 1, 2},          {2001, 1, 1, 36892},
        {2024, 3, 7, 45358},      {2000, 2, 29, 36585},     {1800, 1, 1, -36522},
        {1, 1, 1, -693593},       {9999, 12, 31, 2958465},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(TryEncodeDate(c.year, c.month, c.day), c.value);
        int year = 0;
        int month = 0;
        int day = 0;
        DecodeDate(c.value, year, month, day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
}

TEST(CalendarTest, EveryDayOfYears1To9999DecodesAndEncodesBack)
{
    int failures = 0;
    for (TDateTime value = Date(1, 1, 1); value <= Date(9999, 12, 31) && failures < 5; ++value) {
        int year = 0;
        int month = 0;
        int day = 0;
        DecodeDate(value, year, month, day);
        if (TryEncodeDate(year, month, day) != value) {
            ADD_FAILURE() << "day " << value << " decodes to " << Ymd(value);
            ++failures;
        }
    }
}

TEST(CalendarTest, ImpossibleDatesAndTimesFail)
{
    const int dates[][3] = {{2024, 2, 30}, {2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1},
                            {2024, 0, 1},  {2024, 1, 0},  {2024, 4, 31}, {0, 1, 1},
                            {10000, 1, 1}, {2024, 1, 32}};
    for (const auto &d : dates)
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2])) << d[0] << "-" << d[1] << "-" << d[2];

    const int times[][3] = {{24, 0, 0}, {0, 60, 0}, {0, 0, 60}, {-1, 0, 0}};
    for (const auto &t : times)
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2])) << t[0] << ":" << t[1] << ":" << t[2];
}

TEST(CalendarTest, DecodeKeepsTheMinuteOfASumAndFloorsNegativeValues)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    // 13:05 added to a date is a hair below 13:05 in binary.
    DecodeTime(Date(2024, 3, 7) + Time(13, 5), hour, minute, second);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 5);
    EXPECT_EQ(second, 0);

    // A quarter day before day 0 is 1899-12-29 18:00 on a straight time line.
    DecodeTime(-0.25, hour, minute, second);
    EXPECT_EQ(hour, 18);
    EXPECT_EQ(Ymd(-0.25), "1899-12-29");
}

TEST_F(DateTextTest, TodayAndNowComeFromTheClock)
{
    EXPECT_EQ(Today(), FakeToday());
    EXPECT_EQ(Ymd(Now()), "2026-6-15");
    int hour = 0;
    int minute = 0;
    int second = 0;
    DecodeTime(Now(), hour, minute, second);
    EXPECT_EQ(hour, 10);
    EXPECT_EQ(minute, 20);
    EXPECT_EQ(second, 30);
}

// ---- Date texts: which form, and round trips -------------------------------

struct FormCase
{
    std::string_view pattern;
    std::string_view march7th2024;
};

// The pattern each locale's short date gives, and how 7 March 2024 is written.
constexpr FormCase kForms[] = {
    {"M/d/yy", "03/07/2024"},             // en_US: the fixed form
    {"M/d/yyyy", "03/07/2024"},           // the other United States forms
    {"MM/dd/yy", "03/07/2024"},
    {"MM/dd/yyyy", "03/07/2024"},         // also what C and POSIX give
    {"dd.MM.yyyy", "07.03.2024"},         // de_DE
    {"dd.MM.yy", "07.03.2024"},           // two-digit year widened, never "24"
    {"yyyy-MM-dd", "2024-03-07"},         // sv_SE
    {"d/MM/yyyy", "7/03/2024"},           // en_GB-like, unpadded day
    {"d.M.yyyy", "7.3.2024"},             // fi_FI
    {"yyyy年MM月dd日", "2024年03月07日"},  // ja_JP: separators beyond ASCII are kept
    {"yyyy. MM. dd.", "03/07/2024"},      // hu_HU: blanks select the fixed form
    {"d MMM yyyy", "03/07/2024"},         // month names select the fixed form
    {"ddd dd.MM.yyyy", "03/07/2024"},     // day names too
    {"dd.MM.YYYY", "03/07/2024"},         // a letter other than d, M, y
    {"dd.MM", "03/07/2024"},              // no year to write
    {"dd.MM.yyyy.dd", "03/07/2024"},      // a field twice
    {"yyyyMMdd", "03/07/2024"},           // fields with nothing between them
};

TEST_F(DateTextTest, EachFormWritesAndReadsItsOwnText)
{
    for (const FormCase &form : kForms) {
        SCOPED_TRACE(form.pattern);
        ScopedShortDateFormat format{std::string(form.pattern)};
        EXPECT_EQ(DateToText(Date(2024, 3, 7)), form.march7th2024);
        EXPECT_EQ(TextToDate(form.march7th2024), Date(2024, 3, 7));
    }
}

TEST_F(DateTextTest, DatesRoundTripInEveryFormWithFourYearDigits)
{
    // Years before 1000 are padded: an unpadded "24" would come back as 2024.
    const TDateTime dates[] = {Date(1, 1, 1),     Date(24, 1, 2),     Date(999, 12, 31),
                               Date(1999, 12, 31), Date(2000, 2, 29), Date(2069, 1, 20),
                               Date(9999, 12, 31)};
    for (const FormCase &form : kForms) {
        ScopedShortDateFormat format{std::string(form.pattern)};
        for (TDateTime date : dates) {
            const std::string text = DateToText(date);
            EXPECT_EQ(TextToDate(text), date) << form.pattern << ": " << text;
        }
    }
    ScopedShortDateFormat german{"dd.MM.yy"};
    EXPECT_EQ(DateToText(Date(24, 1, 2)), "02.01.0024");
}

TEST_F(DateTextTest, DateToTextIgnoresTheTimeOfDay)
{
    ScopedShortDateFormat german{"dd.MM.yyyy"};
    EXPECT_EQ(DateToText(Date(2024, 3, 7) + Time(23, 59, 59)), "07.03.2024");
}

// The value 0 means "no date". Every form writes it as "00/00/0000", which every
// form reads back as 0; a local "30.12.1899" would show a made-up date and be
// unreadable for a user of another locale.
TEST_F(DateTextTest, ZeroIsTheNoDateTextInEveryForm)
{
    for (const FormCase &form : kForms) {
        SCOPED_TRACE(form.pattern);
        ScopedShortDateFormat format{std::string(form.pattern)};
        EXPECT_EQ(DateToText(0), "00/00/0000");
        for (std::string_view text : {"00/00/0000", "", "0"})
            EXPECT_EQ(TryTextToDate(text), 0.0) << '"' << text << '"';
    }
}

// ---- Date texts: reading ----------------------------------------------------

struct ReadCase
{
    std::string_view pattern;
    std::string_view text;
    std::optional<TDateTime> date; // nothing: unreadable
};

TEST_F(DateTextTest, ReadsTextsInTheLocalFormThenTheFixedForm)
{
    const TDateTime thisYearsMarch7th = Date(2026, 3, 7);
    const ReadCase readings[] = {
        // The fixed form.
        {"M/d/yyyy", "3/7/24", kMarch7th},
        {"M/d/yyyy", "03/07/2024", kMarch7th},
        {"M/d/yyyy", "  3/7/2024 ", kMarch7th},
        {"M/d/yyyy", "07/03/2024", Date(2024, 7, 3)},
        {"M/d/yyyy", "1/2/99", Date(2099, 1, 2)},
        {"M/d/yyyy", "1/2/999", Date(999, 1, 2)},
        {"M/d/yyyy", "5/6", Date(2026, 5, 6)},   // no year: the current one
        {"M/d/yyyy", "7/3", Date(2026, 7, 3)},
        {"M/d/yyyy", "13/45/2024", std::nullopt},
        {"M/d/yyyy", "2/29/2023", std::nullopt},
        {"M/d/yyyy", "abc", std::nullopt},
        {"M/d/yyyy", "5/6/", std::nullopt},
        {"M/d/yyyy", "1/2/3/4", std::nullopt},
        {"M/d/yyyy", "-1/2/2024", std::nullopt},
        {"M/d/yyyy", "3/7/2024 10:30 AM", std::nullopt},
        // de_DE: lenient digits, a missing year, the fixed form as fallback.
        {"dd.MM.yyyy", "07.03.2024", kMarch7th},
        {"dd.MM.yyyy", "7.3.2024", kMarch7th},
        {"dd.MM.yyyy", "7.3.24", kMarch7th},
        {"dd.MM.yyyy", "7.3", thisYearsMarch7th},
        {"dd.MM.yyyy", "7.3.", thisYearsMarch7th},
        {"dd.MM.yyyy", "03/07/2024", kMarch7th},
        {"dd.MM.yyyy", "5/6", Date(2026, 5, 6)},
        {"dd.MM.yyyy", "31.02.2024", std::nullopt},
        {"dd.MM.yyyy", "7.3.2024 10:30 AM", std::nullopt},
        {"dd.MM.yyyy", "7-3-2024", std::nullopt},
        {"dd.MM.yyyy", "123.4.2024", std::nullopt},
        {"dd.MM.yyyy", "7.3.20245", std::nullopt},
        {"dd.MM.yyyy", "7.", std::nullopt},
        {"dd.MM.yy", "07.03.24", kMarch7th},     // 2024, not 1924
        // sv_SE: the year first.
        {"yyyy-MM-dd", "2024-3-7", kMarch7th},
        {"yyyy-MM-dd", "24-03-07", kMarch7th},
        {"yyyy-MM-dd", "03/07/2024", kMarch7th},
        // en_GB: the local reading wins over the fixed one.
        {"dd/MM/yyyy", "07/03/2024", kMarch7th},
        {"dd/MM/yyyy", "7/3", thisYearsMarch7th},
        {"dd/MM/yyyy", "12/13/2024", Date(2024, 12, 13)}, // no month 13: read as fixed
    };
    for (const ReadCase &c : readings) {
        SCOPED_TRACE(testing::Message() << c.pattern << " reading \"" << c.text << '"');
        ScopedShortDateFormat format{std::string(c.pattern)};
        EXPECT_EQ(TryTextToDate(c.text), c.date);
        EXPECT_EQ(TextToDate(c.text), c.date.value_or(FakeToday()));
    }
}

// ---- Time texts -------------------------------------------------------------

TEST(TimeTextTest, ReadsTwelveHourAndTwentyFourHourTexts)
{
    struct Case
    {
        std::string_view text;
        TDateTime time;
    };
    const Case cases[] = {
        {"12:05 AM", Time(0, 5)},   {"12:05 PM", Time(12, 5)},  {"1:05 PM", Time(13, 5)},
        {"1:05:30 PM", Time(13, 5)}, {"13:05", Time(13, 5)},    {"11:59 PM", Time(23, 59)},
        {"9:30 AM", Time(9, 30)},    {"1:05 pm", Time(1, 5)},   // only upper-case PM counts
        {"0", 0},                    {"24:00", 0},              {"13:05 PM", 0}, // hour 25
        {"1:60 PM", 0},              {"abc", 0},                {"", 0},
        {"7", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToTime(c.text), c.time) << '"' << c.text << '"';
}

TEST(TimeTextTest, WritesTheTwelveHourClockDroppingSeconds)
{
    struct Case
    {
        TDateTime value;
        std::string_view text;
    };
    const Case cases[] = {
        {Time(13, 5, 59), "1:05 PM"},
        {Date(2024, 3, 7), "12:00 AM"}, // midnight of a real date is a time
        {0, "0"},
        {Time(0, 5), "12:05 AM"},
        {Time(1, 5), "1:05 AM"},
        {Time(12, 30), "12:30 PM"},
        {Time(23, 59, 59), "11:59 PM"},
        {Date(2024, 3, 7) + Time(13, 5), "1:05 PM"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimeToText(c.value), c.text) << c.value;
}

TEST(TimeTextTest, EveryMinuteOfTheDayRoundTrips)
{
    for (int minutes = 0; minutes < 24 * 60; ++minutes) {
        const TDateTime time = Time(minutes / 60, minutes % 60);
        EXPECT_EQ(TextToTime(TimeToText(time)), time) << TimeToText(time);
    }
}

TEST_F(DateTextTest, DateTimeTextsJoinAndSplitAtTheFirstBlank)
{
    {
        ScopedShortDateFormat us{"M/d/yy"};
        EXPECT_EQ(DateTimeToText(0), "00/00/0000 0");
        EXPECT_EQ(TextToDateTime("00/00/0000 0"), 0);
        EXPECT_EQ(TextToDateTime("  3/7/24   1:05 PM "), kMarch7th + Time(13, 5));
        EXPECT_EQ(TextToDateTime("3/7/24"), kMarch7th);
        EXPECT_EQ(TextToDateTime("garbage 1:05 PM"), FakeToday() + Time(13, 5));
    }
    ScopedShortDateFormat german{"dd.MM.yyyy"};
    const TDateTime value = kMarch7th + Time(13, 5);
    EXPECT_EQ(DateTimeToText(value), "07.03.2024 1:05 PM");
    EXPECT_EQ(TextToDateTime(DateTimeToText(value)), value);
}

// ---- Database date numbers --------------------------------------------------

TEST(StoryDateNumberTest, WholeDaysConvertBothWays)
{
    struct Case
    {
        TDateTime date;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {Date(2001, 1, 1), 0},
        {Date(2001, 1, 2), 86400},
        {Date(2000, 12, 31), -86400},
        {Date(2000, 12, 30), -172800},
        {Date(1999, 12, 31), -31708800},       // 2000 is a leap year: 367 days
        {Date(1899, 12, 30), -3187468800},
        {Date(1800, 1, 1), -6342969600},
        {Date(2069, 1, 20), 2147558400},       // past 32 bits
        {Date(2099, 12, 31), 3124051200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Ymd(c.date));
        EXPECT_EQ(DateToSeconds(c.date), c.seconds);
        EXPECT_EQ(SecondsToDate(c.seconds), c.date);
    }
}

TEST(StoryDateNumberTest, PartDaysLandOnTheirOwnDay)
{
    EXPECT_EQ(DateToSeconds(Date(2001, 1, 2) + Time(15, 0)), 86400);
    EXPECT_EQ(DateToSeconds(Date(1800, 1, 1) + Time(18, 0)), -6342969600);

    EXPECT_EQ(SecondsToDate(86399), Date(2001, 1, 1));
    EXPECT_EQ(SecondsToDate(-1), Date(2000, 12, 31));
    EXPECT_EQ(SecondsToDate(-86401), Date(2000, 12, 30));
}

// ---- The short-date format in force -----------------------------------------

TEST(ShortDateFormatTest, TranslatesTheCLibraryShortDateFormat)
{
    struct Case
    {
        std::string_view strftime;
        std::string_view pattern;
    };
    const Case cases[] = {
        {"%m/%d/%Y", "MM/dd/yyyy"},           // en_US
        {"%m/%d/%y", "MM/dd/yy"},             // C
        {"%d.%m.%Y", "dd.MM.yyyy"},           // de_DE
        {"%d/%m/%y", "dd/MM/yy"},             // en_GB
        {"%Y-%m-%d", "yyyy-MM-dd"},           // sv_SE
        {"%-d.%-m.%Y", "d.M.yyyy"},           // fi_FI
        {"%Y. %m. %d.", "yyyy. MM. dd."},     // hu_HU
        {"%Y年%m月%d日", "yyyy年MM月dd日"},    // ja_JP
        {"%e %b %Y", "d MMM yyyy"},
        {"%0e %h %Y", "dd MMM yyyy"},
        {"%d %B %Y", "dd MMMM yyyy"},
        {"%D", "MM/dd/yy"},
        {"%F", "yyyy-MM-dd"},
        {"%Od.%Om.%Y", "dd.MM.yyyy"},
        // What our letters cannot say gives the fixed form.
        {"%a %d.%m.%Y", "MM/dd/yyyy"},
        {"%d de %B", "MM/dd/yyyy"},
        {"%EY", "MM/dd/yyyy"},
        {"%d.%m.%", "MM/dd/yyyy"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortDateFormatFromStrftime(c.strftime), c.pattern) << c.strftime;
}

TEST_F(DateTextTest, TheCLocalesGiveTheFixedForm)
{
    // A locale that is not installed falls back to C as well.
    for (const char *name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        ScopedLcAll locale{name};
        EXPECT_EQ(ShortDateFormat(), "MM/dd/yyyy");
        EXPECT_EQ(DateToText(kMarch7th), "03/07/2024");
    }
}

TEST_F(DateTextTest, TheOverrideWinsOverTheLocaleUntilCleared)
{
    ScopedLcAll locale{"C"};
    SetShortDateFormat("dd.MM.yyyy");
    EXPECT_EQ(ShortDateFormat(), "dd.MM.yyyy");
    EXPECT_EQ(DateToText(kMarch7th), "07.03.2024");
    SetShortDateFormat(std::nullopt);
    EXPECT_EQ(ShortDateFormat(), "MM/dd/yyyy");
}

// Needs a German locale on the machine; the translation table above covers the
// rest where there is none.
TEST_F(DateTextTest, AnInstalledLocaleGivesItsNumericForm)
{
    locale_t german = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    freelocale(german);
    {
        ScopedLcAll locale{"de_DE.UTF-8"};
        EXPECT_EQ(ShortDateFormat(), "dd.MM.yyyy");
        EXPECT_EQ(DateToText(kMarch7th), "07.03.2024");
    }
    // A changed environment is not answered from the earlier reading.
    ScopedLcAll locale{"C"};
    EXPECT_EQ(ShortDateFormat(), "MM/dd/yyyy");
}

} // namespace
} // namespace pv
