#pragma once

#include <string>
#include <string_view>

// Which picture file a toolbar tool shows: the program folder's "Toolbar/" or
// "Toolbar_classic/" set, in its variant for dark or light looks.
namespace pv {

inline constexpr int kModernToolbarStyle = 1;

// The folder of the set the style names: "Toolbar/" for style 1, else
// "Toolbar_classic/" when the program folder has it, else "Toolbar/".
std::string ToolIconFolder(std::string_view programFolder, int toolbarStyle);

// The file of a tool in that folder: the number id - 100, then ".png" for a
// dark look or "d.png" for a light one.
std::string ToolIconFileName(int id, bool darkStyle);

} // namespace pv
