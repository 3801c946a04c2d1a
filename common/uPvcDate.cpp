/*
 * Converts between TDateTime values (whole days counted from day 0, 1899-12-30, with the fraction
 * as the time of day) and calendar fields, texts and database seconds. Every value is first split
 * by SplitValue, rounded to the millisecond, and dates then go through CivilFromDays. A date is
 * written in the locale's numeric short form when LocalForm accepts the pattern, otherwise in the
 * fixed MM/dd/yyyy form; reading tries the local form, then the zero texts, then the fixed form.
 * The pattern is SetShortDateFormat's override when one is set, otherwise D_FMT of the LC_TIME
 * locale translated from strftime letters and cached per locale name; each of the two sources has
 * its own mutex, and the value 0 stands for no date throughout.
 */
#include "common/uPvcDate.h"

#include "common/uPvcStr.h"
#include "platform/Clock.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace pv {
namespace {

constexpr std::int64_t kMsPerDay = kSecondsPerDay * 1000;
// 1899-12-30, day 0 of TDateTime, counted from 1970-01-01.
constexpr std::int64_t kUnixDayOfDayZero = -25569;
// Far beyond any calendar date, but small enough that milliseconds fit 64 bits.
constexpr double kLargestDayMagnitude = 1e10;

constexpr std::string_view kFixedFormPattern = "MM/dd/yyyy";
constexpr std::string_view kZeroDateText = "00/00/0000";
// Patterns in this list select the fixed form instead of a local one, because they name the same
// order of month, day and year.
constexpr std::array<std::string_view, 4> kUnitedStatesForms = {
    "M/d/yyyy", "MM/dd/yy", "M/d/yy", "MM/dd/yyyy"};

// ---- Calendar ---------------------------------------------------------------

struct CivilDate
{
    std::int64_t year;
    int month;
    int day;
};

// Exact proleptic Gregorian arithmetic (days from 1970-01-01), valid for any year,
// so no platform time type limits the range.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    // Years are counted from March so that the leap day falls at the end of the year; January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Floor division for negative years, so each era is one whole 400-year cycle of 146097 days.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // March is month 0 of the shifted year: March 1 gives (0+2)/5 = 0, and January 1 gives
    // (153*10+2)/5 = 306.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Traced for 1970-01-01: the year becomes 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 134685+92-3+306 = 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(std::int64_t days)
{
    // The inverse of DaysFromCivil; day 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear
    // 306, shiftedMonth 10, and so month 1, day 1, year 369+1600+1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // A month of 1 or 2 belongs to the next calendar year, because the shifted year starts in
    // March.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must lie in 1..12, since it indexes kDays; TryEncodeDate checks this before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    // Integer division truncates toward zero, so -1 / 86400 gives 0; a nonzero remainder with
    // mixed signs takes one off, giving -1.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

struct DayAndTime
{
    std::int64_t day;
    std::int64_t msOfDay;
};

// One split for date and time, rounded to the millisecond first: 13:05 built by
// adding fractions lands a hair below 13:05 and must not read as 13:04, nor a
// hair below midnight as the day before.
DayAndTime SplitValue(TDateTime value)
{
    // NaN and infinities become day 0 instead of reaching llround, whose result for them is
    // unspecified.
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -kLargestDayMagnitude, kLargestDayMagnitude);
    // The value -0.25 splits into day -1 with three quarters of a day of milliseconds, because the
    // day is floored rather than truncated.
    const std::int64_t ms = std::llround(value * static_cast<double>(kMsPerDay));
    const std::int64_t day = FloorDiv(ms, kMsPerDay);
    return {day, ms - day * kMsPerDay};
}

CivilDate CivilOfValue(TDateTime value)
{
    // Shifts from TDateTime days to days from 1970-01-01, so the value 0 decodes as 1899-12-30.
    return CivilFromDays(SplitValue(value).day + kUnixDayOfDayZero);
}

int CurrentYear()
{
    return platform::CurrentClock().Now().year;
}

// ---- Numbers ----------------------------------------------------------------

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Digits only: a sign or a blank makes the text no whole number. Nine digits at
// most, which every field's range check rejects anyway, so nothing overflows.
std::optional<int> ParseWholeNumber(std::string_view text)
{
    // Nine digits reach at most 999,999,999, which fits an int; an empty text fails here too, so a
    // field with no digits is refused.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit))
        return std::nullopt;
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

std::string Padded(std::int64_t value, std::size_t width)
{
    // The sign goes in front of the padding, so -5 at width 4 gives "-0005".
    if (value < 0)
        return "-" + Padded(-value, width);
    return PadLeft(std::to_string(value), '0', width);
}

// The same rule for both forms, so "24" means 2024 whichever form reads it.
int WidenTwoDigitYear(int year, std::size_t digits)
{
    // Only exactly two digits are widened: "24" becomes 2024, while "024" stays year 24 and "5"
    // stays year 5.
    return digits == 2 ? year + 2000 : year;
}

// ---- Fixed form: MM/dd/yyyy -------------------------------------------------

bool IsZeroDateText(std::string_view text)
{
    // Empty, "0" and "00/00/0000" all read back as the value 0.
    return text == kZeroDateText || text.empty() || text == "0";
}

std::string FixedDateText(TDateTime value)
{
    // Only exactly 0 is the zero date; 0.5, noon of day 0, is written as 12/30/1899.
    if (value == 0)
        return std::string(kZeroDateText);
    const CivilDate date = CivilOfValue(value);
    // Four year digits even before year 1000: an unpadded "24" would read back as 2024.
    return Padded(date.month, 2) + "/" + Padded(date.day, 2) + "/" + Padded(date.year, 4);
}

std::optional<TDateTime> TryReadFixedDate(std::string_view text)
{
    const std::size_t firstSlash = text.find('/');
    if (firstSlash == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(firstSlash + 1);
    const std::size_t secondSlash = rest.find('/');
    const std::optional<int> month = ParseWholeNumber(text.substr(0, firstSlash));
    // With no second slash, substr to npos takes the whole rest, so "3/7" gives month 3 and day 7.
    const std::optional<int> day = ParseWholeNumber(rest.substr(0, secondSlash));
    if (!month || !day)
        return std::nullopt;
    // Month and day without a year mean the current year; "3/7/" has an empty year text, which
    // ParseWholeNumber refuses.
    if (secondSlash == std::string_view::npos)
        return TryEncodeDate(CurrentYear(), *month, *day);
    const std::string_view yearText = rest.substr(secondSlash + 1);
    const std::optional<int> year = ParseWholeNumber(yearText);
    if (!year)
        return std::nullopt;
    // A year text such as "2024/1" is not all digits and fails, so extra fields are refused.
    return TryEncodeDate(WidenTwoDigitYear(*year, yearText.size()), *month, *day);
}

// ---- Local form: the locale's numeric pattern -------------------------------

enum class FieldKind { Day, Month, Year, Separator };

// kind is the field or separator; letters records whether the day or month is written with one
// letter or two.
struct PatternToken
{
    FieldKind kind;
    std::string text;       // the separator's characters
    std::size_t letters = 0; // the field's pattern letters ("d" 1, "dd" 2)
};

struct FieldLetter
{
    char letter;
    FieldKind kind;
    std::size_t longestRun; // more letters mean names ("MMM"), not digits
    std::size_t maxDigits;  // read at most this many digits
};

constexpr std::array<FieldLetter, 3> kFieldLetters = {{
    {'d', FieldKind::Day, 2, 2},
    {'M', FieldKind::Month, 2, 2},
    {'y', FieldKind::Year, 4, 4},
}};

const FieldLetter *FindFieldLetter(char letter)
{
    for (const FieldLetter &field : kFieldLetters)
        if (field.letter == letter)
            return &field;
    return nullptr;
}

std::size_t MaxDigits(FieldKind kind)
{
    for (const FieldLetter &field : kFieldLetters)
        if (field.kind == kind)
            return field.maxDigits;
    return 0;
}

std::size_t RunLength(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && text[end] == text[from])
        ++end;
    return end - from;
}

bool IsUnitedStatesForm(std::string_view pattern)
{
    return std::find(kUnitedStatesForms.begin(), kUnitedStatesForms.end(), pattern)
           != kUnitedStatesForms.end();
}

bool IsUsableSeparatorChar(char c)
{
    // A blank would split the text where the database writer cuts date from time.
    return static_cast<unsigned char>(c) > 0x20 && !IsDigit(c);
}

bool HasEachFieldOnce(const std::vector<PatternToken> &tokens)
{
    for (const FieldLetter &field : kFieldLetters) {
        const auto count = std::count_if(tokens.begin(), tokens.end(),
                                         [&](const PatternToken &t) { return t.kind == field.kind; });
        if (count != 1)
            return false;
    }
    return true;
}

// The tokens of the local numeric form, or nothing when the pattern selects the
// fixed form.
std::optional<std::vector<PatternToken>> LocalForm(std::string_view pattern)
{
    // Any pattern that is refused here makes both writing and reading use the fixed form.
    if (IsUnitedStatesForm(pattern))
        return std::nullopt;
    std::vector<PatternToken> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (IsAsciiLetter(c)) {
            const std::size_t run = RunLength(pattern, i);
            const FieldLetter *field = FindFieldLetter(c);
            // Only d, M and y are known letters; "MMM" names a month by word, which this numeric
            // form cannot read, so it is refused.
            if (!field || run > field->longestRun)
                return std::nullopt;
            // Two fields in a row such as "ddMM" are refused: every field must follow a separator.
            if (!tokens.empty() && tokens.back().kind != FieldKind::Separator)
                return std::nullopt;
            tokens.push_back({field->kind, {}, run});
            i += run;
            continue;
        }
        // Bytes above 0x7F pass the test, so a multi-byte UTF-8 separator is kept whole, one byte
        // at a time.
        if (!IsUsableSeparatorChar(c))
            return std::nullopt;
        // Consecutive separator characters merge into one token, so "dd.-MM" has the separator
        // ".-".
        if (tokens.empty() || tokens.back().kind != FieldKind::Separator)
            tokens.push_back({FieldKind::Separator, {}, 0});
        tokens.back().text += c;
        ++i;
    }
    // "dd.MM" with no year, or "d.M.d.y" with a day twice, is refused; "dd.MM.yyyy" gives day (2
    // letters), ".", month (2), ".", year (4).
    if (!HasEachFieldOnce(tokens))
        return std::nullopt;
    return tokens;
}

std::optional<std::string> LocalDateText(TDateTime value, const std::vector<PatternToken> &tokens)
{
    const CivilDate date = CivilOfValue(value);
    // Outside years 1 to 9999 nothing is returned, and DateToText falls back to the fixed form.
    if (date.year < 1 || date.year > 9999)
        return std::nullopt;
    std::string text;
    for (const PatternToken &token : tokens) {
        switch (token.kind) {
        case FieldKind::Separator: text += token.text; break;
        // The letter count is the width: "d" writes 7 and "dd" writes 07.
        case FieldKind::Day: text += Padded(date.day, token.letters); break;
        case FieldKind::Month: text += Padded(date.month, token.letters); break;
        // "yy" is widened: a two-digit year would be read back a century off.
        case FieldKind::Year: text += Padded(date.year, 4); break;
        }
    }
    return text;
}

struct LocalReading
{
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
};

// A text that ends after day and month, where only the year (and its
// separators) would follow, means the current year, as in "7.3." for "dd.MM.yyyy".
bool StopsBeforeYear(const LocalReading &reading, const std::vector<PatternToken> &tokens,
                     std::size_t next)
{
    // For "dd.MM.yyyy", both "7.3." and "7.3" end with only separators and the year left;
    // "yyyy-MM-dd" puts the year first, so it never qualifies.
    if (!reading.day || !reading.month || reading.year)
        return false;
    return std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(next), tokens.end(),
                       [](const PatternToken &t) {
                           return t.kind == FieldKind::Separator || t.kind == FieldKind::Year;
                       });
}

std::optional<TDateTime> TryReadLocalDate(std::string_view text,
                                          const std::vector<PatternToken> &tokens)
{
    LocalReading reading;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const PatternToken &token = tokens[i];
        // The text ran out before every token was read; that is accepted only when just the year
        // remains.
        if (pos == text.size()) {
            if (!StopsBeforeYear(reading, tokens, i))
                return std::nullopt;
            reading.year = CurrentYear();
            break;
        }
        if (token.kind == FieldKind::Separator) {
            // A separator must match exactly; a different or missing separator refuses the whole
            // text.
            if (!text.substr(pos).starts_with(token.text))
                return std::nullopt;
            pos += token.text.size();
            continue;
        }
        std::size_t digits = 0;
        // Greedy up to the field's limit: with "dd.MM.yyyy", "123.4.2024" reads day 12, then finds
        // "3" where "." must come, and fails.
        while (digits < MaxDigits(token.kind) && pos + digits < text.size()
               && IsDigit(text[pos + digits]))
            ++digits;
        // No digits gives an empty text, which ParseWholeNumber refuses.
        const std::optional<int> number = ParseWholeNumber(text.substr(pos, digits));
        if (!number)
            return std::nullopt;
        pos += digits;
        switch (token.kind) {
        case FieldKind::Day: reading.day = number; break;
        case FieldKind::Month: reading.month = number; break;
        // "24" widens to 2024, and "2024" stays as it is.
        case FieldKind::Year: reading.year = WidenTwoDigitYear(*number, digits); break;
        case FieldKind::Separator: break;
        }
    }
    // Leftover text such as "7.3.2024x" is refused.
    if (pos != text.size() || !reading.year)
        return std::nullopt;
    // Day and month are set here: either every token was read, or StopsBeforeYear required both.
    // TryEncodeDate still refuses impossible dates such as 31.2.2024.
    return TryEncodeDate(*reading.year, *reading.month, *reading.day);
}

// ---- The short-date format in force -----------------------------------------

struct StrftimeConversion
{
    char letter;
    std::string_view byDefault;
    std::string_view unpadded; // with the "-" or "_" flag
    std::string_view zeroPadded; // with the "0" flag
};

// Default, unpadded and zero-padded pattern letters for each strftime letter. "%e" pads with a
// blank by default and so maps to "d"; "%b", "%h" and "%B" give word months that LocalForm
// refuses, and "%D" gives a fixed-form pattern.
constexpr std::array<StrftimeConversion, 10> kStrftimeConversions = {{
    {'d', "dd", "d", "dd"},
    {'e', "d", "d", "dd"},
    {'m', "MM", "M", "MM"},
    {'Y', "yyyy", "yyyy", "yyyy"},
    {'y', "yy", "yy", "yy"},
    {'b', "MMM", "MMM", "MMM"},
    {'h', "MMM", "MMM", "MMM"},
    {'B', "MMMM", "MMMM", "MMMM"},
    {'D', "MM/dd/yy", "MM/dd/yy", "MM/dd/yy"},
    {'F', "yyyy-MM-dd", "yyyy-MM-dd", "yyyy-MM-dd"},
}};

const StrftimeConversion *FindStrftimeConversion(char letter)
{
    for (const StrftimeConversion &conversion : kStrftimeConversions)
        if (conversion.letter == letter)
            return &conversion;
    return nullptr;
}

bool IsStrftimeFlag(char c)
{
    return c == '-' || c == '_' || c == '0' || c == '^' || c == '#';
}

// Reads one conversion after its "%" at `pos`; advances `pos` past it.
std::optional<std::string_view> TranslateConversion(std::string_view pattern, std::size_t &pos)
{
    char padding = 0;
    // Only the last flag counts; "^" and "#" fall through to the default letters.
    while (pos < pattern.size() && IsStrftimeFlag(pattern[pos]))
        padding = pattern[pos++];
    while (pos < pattern.size() && IsDigit(pattern[pos]))
        ++pos; // a field width: our letters carry their own
    // "O" asks for the locale's alternative digits, which we read as ASCII; "E"
    // asks for an era-based year, which our letters cannot say.
    if (pos < pattern.size() && pattern[pos] == 'O')
        ++pos;
    // A "%" at the end of the pattern, or one followed by an "E" or an unknown letter, gives
    // nothing, which turns the whole pattern into the fixed form.
    if (pos >= pattern.size())
        return std::nullopt;
    const char letter = pattern[pos++];
    // "%%" is a literal percent, which LocalForm then treats as a separator character.
    if (letter == '%')
        return "%";
    const StrftimeConversion *conversion = FindStrftimeConversion(letter);
    if (!conversion)
        return std::nullopt;
    if (padding == '-' || padding == '_')
        return conversion->unpadded;
    return padding == '0' ? conversion->zeroPadded : conversion->byDefault;
}

bool IsCLocaleName(std::string_view name)
{
    // Covers "C", "POSIX" and names such as "C.UTF-8".
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The name newlocale(..., "", ...) resolves LC_TIME from, in the same order.
std::string TimeLocaleName()
{
    // The first variable that is set and not empty wins; with none set, the C locale applies.
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

std::string ReadLocaleShortDateFormat()
{
    // newlocale with "" resolves from the environment and returns null when the named locale is
    // not available, which selects the fixed form.
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return std::string(kFixedFormPattern);
    // The text from nl_langinfo_l belongs to the locale, so it is translated into a string before
    // freelocale.
    std::string pattern = ShortDateFormatFromStrftime(nl_langinfo_l(D_FMT, locale));
    freelocale(locale);
    return pattern;
}

// Keyed on the locale's name, so a changed environment is never answered from
// an old reading, while the many dates of one save read the locale once.
std::string LocaleShortDateFormat()
{
    const std::string name = TimeLocaleName();
    // C-type locales return the fixed form without touching the cache or its lock.
    if (IsCLocaleName(name))
        return std::string(kFixedFormPattern);
    static std::mutex mutex;
    static std::string cachedName;
    static std::string cachedPattern;
    const std::lock_guard lock(mutex);
    // An empty cached pattern, as on the first call, is read again, so a locale whose translation
    // is empty is read on every call.
    if (cachedName != name || cachedPattern.empty()) {
        cachedPattern = ReadLocaleShortDateFormat();
        cachedName = name;
    }
    return cachedPattern;
}

struct FormatOverride
{
    std::mutex mutex;
    std::optional<std::string> pattern;
};

FormatOverride &Override()
{
    // Created on first use, so a call from another static's initialiser still finds it ready.
    static FormatOverride override;
    return override;
}

// ---- Time texts -------------------------------------------------------------

struct TimeTextParts
{
    std::string_view hour;
    std::string_view minute;
    std::string_view tail;
};

// "1:05 PM" gives hour "1", minute "05" and tail "PM"; "13:05:30" gives tail "30"; "7" has no
// minute. "1:05PM" keeps "05PM" as its minute, which then fails to parse.
TimeTextParts SplitTimeText(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {text, {}, {}};
    const std::string_view rest = text.substr(colon + 1);
    std::size_t end = rest.find(':');
    if (end == std::string_view::npos)
        end = rest.find(' ');
    if (end == std::string_view::npos)
        return {text.substr(0, colon), rest, {}};
    return {text.substr(0, colon), rest.substr(0, end), rest.substr(end + 1)};
}

} // namespace

// ---- Calendar ---------------------------------------------------------------

std::optional<TDateTime> TryEncodeDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth, which indexes its table by month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) - kUnixDayOfDayZero);
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return static_cast<TDateTime>(hour * 3600 + minute * 60 + second)
           / static_cast<TDateTime>(kSecondsPerDay);
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    const CivilDate date = CivilOfValue(value);
    year = static_cast<int>(date.year);
    month = date.month;
    day = date.day;
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second)
{
    // Uses the rounded millisecond split, so a 13:05 built from fractions decodes as 13:05;
    // leftover milliseconds are dropped from the seconds.
    const std::int64_t seconds = SplitValue(value).msOfDay / 1000;
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

TDateTime Today()
{
    const platform::LocalDateTime now = platform::CurrentClock().Now();
    // A clock date outside years 1 to 9999 gives 0, the no-date value.
    return TryEncodeDate(now.year, now.month, now.day).value_or(0);
}

TDateTime Now()
{
    const platform::LocalDateTime now = platform::CurrentClock().Now();
    const TDateTime date = TryEncodeDate(now.year, now.month, now.day).value_or(0);
    const TDateTime time = TryEncodeTime(now.hour, now.minute, now.second).value_or(0);
    // Milliseconds are added as a fraction of a day on top of the whole seconds.
    return date + time + now.millisecond / static_cast<double>(kMsPerDay);
}

// ---- Date texts -------------------------------------------------------------

// The value 0 is "no date": every form writes it as "00/00/0000", which every
// form reads back as 0, instead of a local 30.12.1899 that looks like a real date.
std::string DateToText(TDateTime value)
{
    // The zero value skips the local form, so it is always written as the fixed zero text.
    if (value != 0) {
        if (const auto local = LocalForm(ShortDateFormat()))
            if (auto text = LocalDateText(value, *local))
                return *text;
    }
    return FixedDateText(value);
}

std::optional<TDateTime> TryTextToDate(std::string_view text)
{
    text = TrimView(text);
    // The local form is tried first. In "dd/MM/yyyy", "00/00/0000" fails there on day 0 and is
    // then caught as the zero text.
    if (const auto local = LocalForm(ShortDateFormat()))
        if (const auto date = TryReadLocalDate(text, *local))
            return date;
    if (IsZeroDateText(text))
        return 0.0;
    return TryReadFixedDate(text);
}

TDateTime TextToDate(std::string_view text)
{
    // Any text that cannot be read, including one that is empty only after trimming, becomes
    // today's date.
    return TryTextToDate(text).value_or(Today());
}

// ---- Time texts -------------------------------------------------------------

std::string TimeToText(TDateTime value)
{
    // Only exactly 0 gives "0"; a date at midnight gives "12:00 AM". Seconds are never written.
    if (value == 0)
        return "0";
    int hour = 0;
    int minute = 0;
    int second = 0;
    DecodeTime(value, hour, minute, second);
    // Hour 0 gives 12 AM, 12 gives 12 PM, and 13 gives 1 PM.
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(clockHour) + ":" + Padded(minute, 2) + (hour < 12 ? " AM" : " PM");
}

TDateTime TextToTime(std::string_view text)
{
    text = TrimView(text);
    if (text == "0")
        return 0;
    const TimeTextParts parts = SplitTimeText(text);
    std::optional<int> hour = ParseWholeNumber(parts.hour);
    const std::optional<int> minute = ParseWholeNumber(parts.minute);
    if (!hour || !minute)
        return 0;
    // "12:30 AM" becomes hour 0, "12:30 PM" stays 12, and "1:30 PM" becomes 13; "13:30 PM" becomes
    // 25, which TryEncodeTime refuses, giving 0.
    const bool isTwelve = parts.hour == "12";
    if (Contains(parts.tail, "PM") && !isTwelve)
        *hour += 12;
    if (isTwelve && Contains(parts.tail, "AM"))
        hour = 0;
    // Seconds are always 0: the tail of "13:05:30" only matters when it holds AM or PM.
    return TryEncodeTime(*hour, *minute, 0).value_or(0);
}

std::string DateTimeToText(TDateTime value)
{
    return DateToText(value) + " " + TimeToText(value);
}

TDateTime TextToDateTime(std::string_view text)
{
    text = TrimView(text);
    // The first blank splits date from time; local separators cannot be blanks, so "3/7/2024 1:05
    // PM" gives "3/7/2024" and "1:05 PM".
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return TextToDate(text);
    return TextToDate(text.substr(0, blank)) + TextToTime(TrimView(text.substr(blank + 1)));
}

// ---- Database date numbers --------------------------------------------------

TDateTime SecondsToDate(std::int64_t seconds)
{
    // Floored, so a negative second count lands on the day before the epoch day; the result is
    // always a whole day.
    return static_cast<TDateTime>(FloorDiv(seconds, kSecondsPerDay))
           + kStoryDateEpochDay;
}

std::int64_t DateToSeconds(TDateTime value)
{
    const auto epochDay = static_cast<std::int64_t>(kStoryDateEpochDay);
    // The time of day is dropped by the rounded split, so the result is a whole number of days in
    // seconds and reads back through SecondsToDate unchanged.
    return (SplitValue(value).day - epochDay) * kSecondsPerDay;
}

// ---- The short-date format --------------------------------------------------

std::string ShortDateFormatFromStrftime(std::string_view strftimePattern)
{
    std::string pattern;
    // "%d.%m.%Y" gives "dd.MM.yyyy"; "%m/%d/%y" gives "MM/dd/yy", which LocalForm treats as a
    // fixed-form pattern.
    for (std::size_t pos = 0; pos < strftimePattern.size();) {
        const char c = strftimePattern[pos++];
        if (c == '%') {
            const std::optional<std::string_view> letters =
                TranslateConversion(strftimePattern, pos);
            if (!letters)
                return std::string(kFixedFormPattern);
            pattern += *letters;
        } else if (IsAsciiLetter(c)) {
            // A literal ASCII letter copied through would become a field letter, so the whole
            // pattern falls back to the fixed form.
            return std::string(kFixedFormPattern); // would read as a pattern letter
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::string ShortDateFormat()
{
    {
        FormatOverride &override = Override();
        const std::lock_guard lock(override.mutex);
        if (override.pattern)
            return *override.pattern;
    }
    return LocaleShortDateFormat();
}

void SetShortDateFormat(std::optional<std::string> pattern)
{
    FormatOverride &override = Override();
    const std::lock_guard lock(override.mutex);
    // Passing nothing returns to the locale's pattern; a pattern that LocalForm refuses is still
    // stored, and then dates use the fixed form.
    override.pattern = std::move(pattern);
}

} // namespace pv
