#pragma once

#include <string>
#include <string_view>
#include <vector>

// The window layout settings "pos", "panels", "columns" and "idea_columns" are
// lists of whole numbers, each followed by ",".
namespace pv {

// The numbers of a list; a field that is missing or not a whole number that
// fits in 32 bits takes the default of its place. The result has as many
// numbers as there are defaults.
std::vector<int> ReadNumberFields(std::string text, const std::vector<int> &defaults);

// "230,185,165,"
std::string NumberFieldsText(const std::vector<int> &numbers);

// A setting holding one whole number; `fallback` when it is empty or not one.
int ReadWholeNumber(std::string_view text, int fallback);

} // namespace pv
