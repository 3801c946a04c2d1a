#include "app/spelling/SpellWave.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

// The wave's half height: the font's underline offset or thickness, within
// the room its descent leaves below the baseline.
qreal WaveRadius(const QFontMetricsF &metrics)
{
    const qreal wanted = std::max(metrics.underlinePos(), metrics.lineWidth());
    const qreal room = (metrics.descent() - 1) / 2;
    return std::floor(std::max(1.0, std::min(wanted, room)) * 2) / 2;
}

} // namespace

// Whole periods wide, so that tiles laid end to end make one wave.
const QPixmap &SpellWave::TileFor(const QFontMetricsF &metrics)
{
    const qreal radius = WaveRadius(metrics);
    // A wave thicker than it is high is a smudge.
    const qreal penWidth = std::min(metrics.lineWidth(), 0.8 * radius);
    if (radius == m_radius && penWidth == m_penWidth && !m_tile.isNull())
        return m_tile;
    m_radius = radius;
    m_penWidth = penWidth;
    const int halfPeriod = std::max(2, static_cast<int>(std::lround(radius * 1.6)));
    const int width = std::max(1, 48 / (2 * halfPeriod)) * 2 * halfPeriod;
    // A curve bends half as far as its control point: the pen stays inside the tile.
    const qreal bend = 2 * (radius - penWidth / 2);
    QPainterPath wave(QPointF(0, radius));
    for (int x = 0, half = 0; x < width; x += halfPeriod, ++half)
        wave.quadTo(x + halfPeriod / 2.0, half % 2 == 0 ? radius - bend : radius + bend, x + halfPeriod, radius);
    m_tile = QPixmap(width, static_cast<int>(std::ceil(2 * radius)));
    m_tile.fill(Qt::transparent);
    QPainter painter(&m_tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colour, penWidth, Qt::SolidLine, Qt::SquareCap));
    painter.drawPath(wave);
    return m_tile;
}

void SpellWave::Draw(QPainter &painter, const QFontMetricsF &metrics, const QPointF &baseline, qreal width)
{
    const QPixmap &tile = TileFor(metrics);
    // The wave runs on from word to word along the line, whatever x a word starts at.
    const QPointF phase(std::fmod(baseline.x(), tile.width()), 0);
    painter.drawTiledPixmap(QRectF(baseline.x(), baseline.y() + 1, width, tile.height()), tile, phase);
}

} // namespace pv
