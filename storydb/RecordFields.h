#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <string>
#include <string_view>

// Named places of a record's texts, for the tables that map a file's keys or
// attributes to record fields.
namespace pv::fields {

template<class Record>
using Access = std::string &(*)(Record &);

template<class Record>
struct Field
{
    std::string_view name;
    Access<Record> field;         // null: a value written the same every time
    std::string_view fixedValue = {};
};

template<auto Member>
std::string &Text(TPlotvane_Data &record)
{
    return record.*Member;
}
template<int Index>
std::string &ActI(TPlotvane_Data &record)
{
    return record.aActI[Index];
}
template<int Index>
std::string &ActIIYes(TPlotvane_Data &record)
{
    return record.aActIIY[Index];
}
template<int Index>
std::string &ActIINo(TPlotvane_Data &record)
{
    return record.aActIIN[Index];
}
template<auto Member>
std::string &IdeaText(TPlotvane_Idea &idea)
{
    return idea.*Member;
}

} // namespace pv::fields
