#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Date and time texts as the system shows and stores them, and the story
// database's date numbers.
//
// Users whose short-date format is one of the common United States forms get one
// fixed form, month/day/year with two-digit month and day; everyone else gets
// their locale's numeric short form, always with a four-digit year. The C and
// POSIX locales, and locales whose short form has month names or blanks, use the
// fixed form too. Texts the local form cannot read are tried in the fixed form.
namespace pv {

// Days since 1899-12-30; the fraction is the time of day. Day 36892 is 2001-01-01.
using TDateTime = double;

inline constexpr double kStoryDateEpochDay = 36892; // 2001-01-01
inline constexpr std::int64_t kSecondsPerDay = 86400;

// Calendar helpers. TryEncodeDate fails on an impossible date (13/45, 30 Feb,
// year outside 1..9999). The decoders round the value to the millisecond and
// count days on a straight time line (the day is the value's floor), so values
// before 1899-12-30 decode too.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second);

// The local date (whole day) and the local date and time, from the platform clock.
TDateTime Today();
TDateTime Now();

std::string DateToText(TDateTime value);
// Whole day; today's date for a text that neither form can read.
TDateTime TextToDate(std::string_view text);
// As TextToDate, but says "unreadable" instead of falling back to today.
std::optional<TDateTime> TryTextToDate(std::string_view text);

// "h:mm AM" on the 12-hour clock; the value 0 gives "0".
std::string TimeToText(TDateTime value);
// Fraction of a day; 0 for an unreadable text.
TDateTime TextToTime(std::string_view text);

std::string DateTimeToText(TDateTime value);
TDateTime TextToDateTime(std::string_view text);

// Story database date numbers: whole seconds since 2001-01-01, whole days only.
TDateTime SecondsToDate(std::int64_t seconds);
std::int64_t DateToSeconds(TDateTime value);

// The short-date format in force, as a pattern of d, dd, M, MM, MMM, yy, yyyy and
// separators ("M/d/yyyy", "dd.MM.yyyy"). By default it is read from the
// process's LC_TIME locale; "C" and "POSIX" give the fixed form. A pattern the
// local form cannot write and read back unambiguously (a field missing or
// repeated, two fields with no separator between them, digits among the
// separators) uses the fixed form as well.
std::string ShortDateFormat();

// Translates a C library short-date format ("%d.%m.%Y", the LC_TIME D_FMT) into
// the pattern letters above. A conversion or a literal letter that the pattern
// letters cannot express gives the fixed form's pattern "MM/dd/yyyy".
std::string ShortDateFormatFromStrftime(std::string_view strftimePattern);

// Replaces the short-date format until called again; std::nullopt brings back the
// locale's. For tests and for a program that takes the format from elsewhere.
void SetShortDateFormat(std::optional<std::string> pattern);

} // namespace pv
