#pragma once

#include <QString>

#include <string_view>

namespace pv {

// The installer's texts are UTF-8 constants; Qt shows QStrings.
inline QString QtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace pv
