#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// The start-up picture, scaled to fit the widget with its aspect ratio kept and
// drawn from the top left corner, so the line of text below it stays clear.
namespace pv::splash {

class SplashPicture final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashPicture(QWidget *parent = nullptr);

    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }
    // Where the picture is drawn; empty while there is none.
    QRect PictureRect() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

} // namespace pv::splash
