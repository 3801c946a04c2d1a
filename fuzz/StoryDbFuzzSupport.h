#pragma once

#include "common/uPvcStr.h"
#include "storydb/StoryDbObjects.h"

#include <string>
#include <string_view>

// What the story database's fuzz targets share.
namespace pv::fuzz {

// An object's lines as every save lays them out: trimmed, and "&quot;" as a
// plain quote except in the start line.
inline std::string Normalised(const std::string &text, const ObjectSpan &span)
{
    std::string lines;
    ForEachLine(std::string_view(text).substr(span.begin, span.end - span.begin), [&](const TextLine &line) {
        const std::string_view trimmed = TrimView(line.text);
        lines += lines.empty() ? std::string(trimmed) : ReplaceAll(trimmed, "&quot;", "\"");
        lines += '\n';
    });
    return lines;
}

} // namespace pv::fuzz
