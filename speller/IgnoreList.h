#pragma once

#include <set>
#include <string>
#include <string_view>

namespace pv::spelling {

// Words to accept for as long as the list lives, compared without regard to
// letter case (beyond ASCII too: "café" matches "CAFÉ"). Sorted, no duplicates.
class IgnoreList
{
public:
    void Add(std::string_view word);
    bool Contains(std::string_view word) const;

private:
    std::set<std::string, std::less<>> m_keys;
};

} // namespace pv::spelling
