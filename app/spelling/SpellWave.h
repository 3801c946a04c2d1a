#pragma once

#include <QColor>
#include <QPixmap>

class QFontMetricsF;
class QPainter;
class QPointF;

// The wave drawn under misspelt words, as the desktop draws its own under
// misspelt words, sized to the font as the text's own underlines are. A
// stretch of it is drawn once for the font and then laid under every word.
namespace pv {

class SpellWave
{
public:
    explicit SpellWave(const QColor &colour) : m_colour(colour) {}

    // Along `width` from the start of the word's baseline.
    void Draw(QPainter &painter, const QFontMetricsF &metrics, const QPointF &baseline, qreal width);

private:
    const QPixmap &TileFor(const QFontMetricsF &metrics);

    QColor m_colour;
    // What the tile was drawn with: the wave's half height and the pen's width.
    qreal m_radius = 0;
    qreal m_penWidth = 0;
    QPixmap m_tile;
};

} // namespace pv
