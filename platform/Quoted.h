#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pv {

// A name or path in the double quotes that messages and logs put around it,
// so that an empty one, or one that starts or ends with a space, still shows.
// One overload for each kind of text the callers hold: each converts to the
// others, so any one of them alone would leave some calls ambiguous.
inline std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

inline std::string Quoted(const char *text)
{
    return Quoted(std::string_view(text));
}

inline std::string Quoted(const std::string &text)
{
    return Quoted(std::string_view(text));
}

inline std::string Quoted(const std::filesystem::path &path)
{
    return Quoted(std::string_view(path.native()));
}

} // namespace pv
