#pragma once

#include <QFrame>

// One of the 54 small boxes above the navigation bar; it shows whether its
// entry holds text and moves to the entry when clicked.
namespace pv {

class StatusBox : public QFrame
{
    Q_OBJECT
public:
    StatusBox(int tag, QWidget *parent);

    int Tag() const { return m_tag; }
    void SetColour(const QColor &colour);

signals:
    void clicked(int tag);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_tag;
};

} // namespace pv
