/*
 * Turns the window layout settings between text and numbers. ReadNumberFields takes one
 * comma-ended field for each default and reads it with ReadWholeNumber, and NumberFieldsText
 * writes the numbers back, each followed by its comma.
 */
#include "app/settings/LayoutSettings.h"

#include "common/uPvcStr.h"

#include <limits>

namespace pv {

std::vector<int> ReadNumberFields(std::string text, const std::vector<int> &defaults)
{
    std::vector<int> numbers;
    for (int fallback : defaults) {
        const std::string field = text.empty() ? std::string() : SplitAtSeparator(text, ",");
        numbers.push_back(ReadWholeNumber(field, fallback));
    }
    return numbers;
}

std::string NumberFieldsText(const std::vector<int> &numbers)
{
    std::string text;
    for (int number : numbers)
        text += std::to_string(number) + ",";
    return text;
}

int ReadWholeNumber(std::string_view text, int fallback)
{
    // The value is read as 64 bits first, so 3000000000 fails the range test and gives the
    // fallback rather than wrapping.
    const auto number = ParseInt64(Trim(text));
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*number);
}

} // namespace pv
