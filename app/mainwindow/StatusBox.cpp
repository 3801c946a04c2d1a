/*
 * A framed, pointing-hand box whose filled background shows its entry's colour and which emits its
 * tag when left-clicked.
 */
#include "app/mainwindow/StatusBox.h"

#include <QMouseEvent>

namespace pv {

StatusBox::StatusBox(int tag, QWidget *parent) : QFrame(parent), m_tag(tag)
{
    setObjectName(QStringLiteral("panStatus%1").arg(tag));
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    // Starts as a 15-pixel square placed 15 pixels down from its parent's top.
    setGeometry(0, 15, 15, 15);
}

void StatusBox::SetColour(const QColor &colour)
{
    // The auto-filled background paints the palette's Window colour, so changing that role
    // recolours the box.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void StatusBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Emits only if the left button is released inside the box; a press dragged off it picks
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_tag);
    QFrame::mouseReleaseEvent(event);
}

} // namespace pv
