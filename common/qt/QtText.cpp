/*
 * Filters a QString in place: kept UTF-16 units are moved toward the front and the string is then
 * truncated, so no second string is built.
 */
#include "common/qt/QtText.h"

#include "platform/TextEncoding.h"

namespace pv {

qsizetype DropNonXmlCharacters(QString &text)
{
    qsizetype kept = 0;
    qsizetype dropped = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        // A proper high-low pair is kept whole and stepped over; a lone half falls through and is
        // dropped below.
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            text[kept++] = unit;
            text[kept++] = text[++at];
            continue;
        }
        if (unit.isSurrogate() || !platform::IsXmlCharacter(unit.unicode())) {
            ++dropped;
            continue;
        }
        text[kept++] = unit;
    }
    text.truncate(kept);
    return dropped;
}

} // namespace pv
