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

// A stored zoom percentage; 200 when empty, not a whole number, or outside
// what a pane can show (25 to 500).
int GuidanceZoom(const std::string &setting);

} // namespace pv
