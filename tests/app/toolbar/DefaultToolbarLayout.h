#pragma once

namespace pv {

// The toolbar's layout setting when the writer never changed it: the tools
// the program starts with, as the setting stores them.
inline constexpr char kDefaultToolbarLayout[] = "106,107,104,-3,100,108,-3,102";

} // namespace pv
