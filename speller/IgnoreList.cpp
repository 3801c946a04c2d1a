#include "speller/IgnoreList.h"

#include "common/TextCase.h"

namespace pv::spelling {

void IgnoreList::Add(std::string_view word)
{
    m_keys.insert(FoldCaseForCompare(word));
}

bool IgnoreList::Contains(std::string_view word) const
{
    // Asked for every word checked, and almost always empty.
    return !m_keys.empty() && m_keys.contains(FoldCaseForCompare(word));
}

} // namespace pv::spelling
