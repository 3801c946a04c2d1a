#pragma once

class QColor;
class QFontMetricsF;
class QPainter;
class QPointF;

// The wave drawn under a misspelt word, as the desktop draws its own under
// misspelt words, sized to the font as the text's own underlines are.
namespace pv {

// Along `width` from the start of the word's baseline.
void DrawSpellWave(QPainter &painter, const QFontMetricsF &metrics, const QPointF &baseline, qreal width,
                   const QColor &colour);

} // namespace pv
