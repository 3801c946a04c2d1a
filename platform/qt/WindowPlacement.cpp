#include "platform/qt/WindowPlacement.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace pv::platform {
namespace {

// Below this a stored size (a hand edit, a damaged value) gives no usable window.
constexpr QSize kSmallestUseful(200, 150);
// What a title bar holds beside the title (an icon, three buttons and the
// room between them), counted in title bar heights, and how much higher a
// title bar is than its text, as title bars commonly are.
constexpr int kTitleBarButtons = 6;
constexpr int kTitleBarPadding = 6;
constexpr char kPlacedForShowing[] = "pvPlacedForShowing";

// The decoration the window manager last put around one of the program's
// windows: the best guess for a window it has not framed yet. Unknown until
// the first window shows; none at all without a window manager.
std::optional<QMargins> &SeenFrameMargins()
{
    static std::optional<QMargins> seen;
    return seen;
}

QMargins ForeseenMargins()
{
    return SeenFrameMargins().value_or(QMargins());
}

qint64 SharedArea(const QRect &a, const QRect &b)
{
    const QRect shared = a.intersected(b);
    return shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
}

qint64 DistanceSquared(const QPoint &point, const QRect &area)
{
    const qint64 dx = point.x() - std::clamp(point.x(), area.left(), area.right());
    const qint64 dy = point.y() - std::clamp(point.y(), area.top(), area.bottom());
    return dx * dx + dy * dy;
}

const QRect &ChosenArea(const QRect &frame, const QList<QRect> &areas)
{
    const QRect *chosen = &areas.front();
    qint64 mostShared = 0;
    for (const QRect &area : areas)
        if (const qint64 shared = SharedArea(frame, area); shared > mostShared) {
            mostShared = shared;
            chosen = &area;
        }
    if (mostShared > 0)
        return *chosen;
    for (const QRect &area : areas)
        if (DistanceSquared(frame.center(), area) < DistanceSquared(frame.center(), *chosen))
            chosen = &area;
    return *chosen;
}

int Fitted(int length, int smallest, int room)
{
    return std::max(smallest, std::min(length, room));
}

// How wide the window must be for the window manager to draw its whole title
// beside the title bar's icon and buttons, measured in the program's own font
// made bold, as title bars commonly draw it; nothing once it is known that no
// window manager draws titles.
int TitleRoom(const QWidget &window, const QMargins &margins)
{
    if (SeenFrameMargins() && margins.top() == 0)
        return 0;
    QFont font = window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int barHeight = margins.top() > 0 ? margins.top() : metrics.height() + kTitleBarPadding;
    return metrics.horizontalAdvance(window.windowTitle()) + kTitleBarButtons * barHeight;
}

// While a window that its layout fits to its contents shows wider than they
// need, the layout leaves its size alone; once it is hidden, the layout fits
// it to its contents again, as the next use may show others.
class ContentsFitAside final : public QObject
{
public:
    ContentsFitAside(QWidget &window, QLayout &layout) : QObject(&window), m_layout(&layout)
    {
        layout.setSizeConstraint(QLayout::SetNoConstraint);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            if (m_layout)
                m_layout->setSizeConstraint(QLayout::SetFixedSize);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QLayout> m_layout;
};

// A window too narrow for its title is widened for this showing.
void MakeRoomForTitle(QWidget &window, const QMargins &margins)
{
    const int width = TitleRoom(window, margins);
    window.ensurePolished();
    QLayout *layout = window.layout();
    if (layout)
        layout->activate();
    if (window.maximumWidth() >= width)
        return;
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        new ContentsFitAside(window, *layout);
    window.setFixedWidth(width);
}

QSize SmallestFrame(const QWidget &window, const QMargins &margins)
{
    QSize smallest = window.minimumSize().expandedTo(window.minimumSizeHint()).expandedTo(kSmallestUseful);
    smallest.setWidth(std::max(smallest.width(), TitleRoom(window, margins)));
    return smallest.boundedTo(window.maximumSize()).grownBy(margins);
}

// Once the window manager has framed a window, its frame goes where it was
// meant to be whatever decoration was foreseen, and the decoration seen is
// the guess for the program's next windows.
class FrameKeeper final : public QObject
{
public:
    FrameKeeper(QWidget &window, const QRect &frame) : QObject(&window), m_window(&window), m_frame(frame)
    {
        // Only the latest placing counts.
        const QObjectList children = window.children();
        for (QObject *child : children)
            if (auto *earlier = dynamic_cast<FrameKeeper *>(child); earlier && earlier != this)
                delete earlier;
        window.installEventFilter(this);
        if (window.isVisible())
            WatchSurface();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            WatchSurface();
        else if (watched == m_surface && event->type() == QEvent::Expose && m_surface->isExposed())
            Settle();
        return false;
    }

private:
    void WatchSurface()
    {
        QWindow *surface = m_window->windowHandle();
        if (!surface || surface == m_surface)
            return;
        m_surface = surface;
        surface->installEventFilter(this);
        if (surface->isExposed())
            Settle();
    }

    void Settle()
    {
        const QMargins margins = m_surface->frameMargins();
        SeenFrameMargins() = margins;
        if (m_window->geometry().marginsAdded(margins) != m_frame && !m_window->isMaximized()
            && !m_window->isFullScreen())
            m_window->setGeometry(m_frame.marginsRemoved(margins));
        m_surface->removeEventFilter(this);
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QRect m_frame;
    QPointer<QWindow> m_surface;
};

} // namespace

QList<QRect> AvailableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

QRect FitToAreas(QRect frame, const QList<QRect> &areas, QSize smallest)
{
    if (areas.isEmpty())
        return frame;
    const QRect &area = ChosenArea(frame, areas);
    const QSize size(Fitted(frame.width(), smallest.width(), area.width()),
                     Fitted(frame.height(), smallest.height(), area.height()));
    const int lastLeft = std::max(area.left(), area.left() + area.width() - size.width());
    const int lastTop = std::max(area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(std::clamp(frame.left(), area.left(), lastLeft), std::clamp(frame.top(), area.top(), lastTop)),
                 size);
}

void PlaceFrame(QWidget &window, const QRect &frame)
{
    const QMargins foreseen = ForeseenMargins();
    MakeRoomForTitle(window, foreseen);
    const QRect fitted = FitToAreas(frame, AvailableAreas(), SmallestFrame(window, foreseen));
    if (!SeenFrameMargins() && !window.testAttribute(Qt::WA_WState_Created)) {
        // Qt takes a position given before the window exists as the frame's:
        // the title bar lands where it belongs at once, and the size is put
        // right once the decoration is known.
        window.move(fitted.topLeft());
        window.resize(fitted.size());
    } else {
        window.setGeometry(fitted.marginsRemoved(foreseen));
    }
    window.setProperty(kPlacedForShowing, true);
    new FrameKeeper(window, fitted);
}

void CentreOnScreen(QWidget &window, const QWidget *owner)
{
    const QMargins foreseen = ForeseenMargins();
    MakeRoomForTitle(window, foreseen);
    const QSize size = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
    QRect frame(QPoint(), size.grownBy(foreseen).expandedTo(SmallestFrame(window, foreseen)));
    frame.moveCenter(AvailableAreaOf(owner ? *owner : window).center());
    PlaceFrame(window, frame);
}

void CentreUnlessPlaced(QWidget &window)
{
    if (!window.property(kPlacedForShowing).toBool())
        CentreOnScreen(window, window.parentWidget() ? window.parentWidget()->window() : nullptr);
    window.setProperty(kPlacedForShowing, false);
}

QRect FrameOf(const QWidget &window)
{
    const QWindow *surface = window.windowHandle();
    const QMargins margins = surface && window.isVisible() ? surface->frameMargins() : ForeseenMargins();
    return window.geometry().marginsAdded(margins);
}

QRect AvailableAreaOf(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace pv::platform
