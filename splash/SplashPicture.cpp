/*
 * Draws one stored image scaled into the widget and turns double-clicks into a signal. SetPicture
 * stores the image and schedules a repaint, and paintEvent draws it into PictureRect.
 */
#include "splash/SplashPicture.h"

#include <QMouseEvent>
#include <QPainter>

namespace pv::splash {

SplashPicture::SplashPicture(QWidget *parent) : QWidget(parent) {}

void SplashPicture::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect SplashPicture::PictureRect() const
{
    if (m_picture.isNull())
        return {};
    // E.g. a 941x371 image in a 500x500 widget gives 500x197 at the origin.
    return QRect(QPoint(0, 0), m_picture.size().scaled(size(), Qt::KeepAspectRatio));
}

void SplashPicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), m_picture);
}

void SplashPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClicked();
}

} // namespace pv::splash
