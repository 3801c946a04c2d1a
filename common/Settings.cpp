/*
 * Reads and writes the settings declared in Settings.h, turning stored text into typed values. The
 * *FromText readers parse a text and replace anything unusable with the setting's default. The
 * ReadSetting and WriteSetting overloads wrap them around the user settings store. A Text setting
 * that names a key of its own goes to that key instead. Writing produces the same text forms the
 * readers accept.
 */
#include "common/Settings.h"

#include "common/uPvReg.h"
#include "common/uPvcStr.h"
#include "common/upvcReg.h"

#include <limits>
#include <optional>

namespace pv::settings {
namespace {

std::optional<int> WholeNumber(std::string_view text)
{
    // A parsed value outside int's range gives none rather than a truncated int, so it reads as
    // the default.
    const auto number = ParseInt64(TrimView(text));
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

} // namespace

int NumberFromText(const Number &setting, std::string_view text)
{
    const auto number = WholeNumber(text);
    // A whole number within int but outside the setting's range also falls back: kTopShift stored
    // as "200" reads 10.
    if (!number || *number < setting.lowest || *number > setting.highest)
        return setting.fallback;
    return *number;
}

bool FlagFromText(const Flag &setting, std::string_view text)
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return setting.fallback;
}

std::string TextFromText(const Text &setting, std::string_view text)
{
    // Only an empty text is the default; a text of spaces is kept as it is.
    return std::string(text.empty() ? setting.fallback : text);
}

std::vector<int> NumbersFromText(const NumberList &setting, std::string_view text)
{
    std::string rest(text);
    std::vector<int> numbers;
    // One field per fallback, so the list always has as many numbers as fallbacks: with kPanels,
    // "300,x" reads 300, 185, 165.
    for (int fallback : setting.fallbacks) {
        const std::string field = rest.empty() ? std::string() : SplitAtSeparator(rest, ",");
        numbers.push_back(WholeNumber(field).value_or(fallback));
    }
    return numbers;
}

std::string NumberListText(std::span<const int> numbers)
{
    std::string text;
    // Every number is followed by ",", the last included: {230, 185} becomes "230,185,".
    for (int number : numbers)
        text += std::to_string(number) + ",";
    return text;
}

} // namespace pv::settings

namespace pv {

int ReadSetting(const settings::Number &setting)
{
    return settings::NumberFromText(setting, ReadUserSetting(setting.name));
}

bool ReadSetting(const settings::Flag &setting)
{
    return settings::FlagFromText(setting, ReadUserSetting(setting.name));
}

std::string ReadSetting(const settings::Text &setting)
{
    // A non-empty key sends the read to that key rather than the program's settings key.
    if (!setting.key.empty())
        return settings::TextFromText(setting, ReadUserRegString(setting.key, setting.name));
    return settings::TextFromText(setting, ReadUserSetting(setting.name));
}

std::vector<int> ReadSetting(const settings::NumberList &setting)
{
    return settings::NumbersFromText(setting, ReadUserSetting(setting.name));
}

bool SettingIsStored(std::string_view name)
{
    // Any stored text counts, even one that would read as the default.
    return !ReadUserSetting(name).empty();
}

bool WriteSetting(const settings::Number &setting, int value)
{
    return WriteUserSetting(setting.name, std::to_string(value));
}

bool WriteSetting(const settings::Flag &setting, bool value)
{
    return WriteUserSetting(setting.name, value ? "1" : "0");
}

bool WriteSetting(const settings::Text &setting, std::string_view value)
{
    if (!setting.key.empty())
        return WriteUserRegString(setting.key, setting.name, value);
    return WriteUserSetting(setting.name, value);
}

bool WriteSetting(const settings::NumberList &setting, std::span<const int> numbers)
{
    return WriteUserSetting(setting.name, settings::NumberListText(numbers));
}

} // namespace pv
