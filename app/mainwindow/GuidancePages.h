#pragma once

#include <string>

// The two guidance pages of an entry in the program folder's "Res/": what the
// entry asks for, and an example.
namespace pv {

struct GuidancePages
{
    std::string description; // "q1.html"
    std::string example;     // "q1ex.html"
};

GuidancePages GuidancePagesOf(int entryIndex);

// The program folder's "Res/".
std::string GetResFolder();

} // namespace pv
