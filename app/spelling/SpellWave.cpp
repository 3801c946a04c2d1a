#include "app/spelling/SpellWave.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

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

// A stretch of the wave, whole periods wide, so that tiles laid end to end
// make one wave. Painted once per size and colour, then tiled under every word.
QPixmap WaveTile(qreal radius, qreal penWidth, const QColor &colour)
{
    const QString key = QStringLiteral("pv-spell-wave:%1:%2:%3").arg(radius).arg(penWidth).arg(colour.name(QColor::HexArgb));
    QPixmap tile;
    if (QPixmapCache::find(key, &tile))
        return tile;
    const int halfPeriod = std::max(2, static_cast<int>(std::lround(radius * 1.6)));
    const int periods = std::max(1, 48 / (2 * halfPeriod));
    const int width = periods * 2 * halfPeriod;
    // A curve bends half as far as its control point: the pen stays inside the tile.
    const qreal bend = 2 * (radius - penWidth / 2);
    QPainterPath wave(QPointF(0, radius));
    for (int x = 0, half = 0; x < width; x += halfPeriod, ++half)
        wave.quadTo(x + halfPeriod / 2.0, half % 2 == 0 ? radius - bend : radius + bend, x + halfPeriod, radius);
    tile = QPixmap(width, static_cast<int>(std::ceil(2 * radius)));
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::SquareCap));
    painter.drawPath(wave);
    painter.end();
    QPixmapCache::insert(key, tile);
    return tile;
}

} // namespace

void DrawSpellWave(QPainter &painter, const QFontMetricsF &metrics, const QPointF &baseline, qreal width,
                   const QColor &colour)
{
    const qreal radius = WaveRadius(metrics);
    // A wave thicker than it is high is a smudge.
    const QPixmap tile = WaveTile(radius, std::min(metrics.lineWidth(), 0.8 * radius), colour);
    const qreal top = baseline.y() + 1;
    painter.save();
    // The wave runs on from word to word along the line, whatever x a word starts at.
    painter.setBrushOrigin(QPointF(0, top));
    painter.fillRect(QRectF(baseline.x(), top, width, tile.height()), QBrush(tile));
    painter.restore();
}

} // namespace pv
