/*
 * Builds the frameless start-up window with its picture and status line, then polls once per tick
 * whether to close. Each poll, and the check made before showing, asks SplashLifetime with three
 * live inputs: whether the main window exists, the parent process id from the injected source, and
 * the monotonic clock. The first answer other than Stay is recorded, the timer stopped and the
 * window closed. A double-click closes it without recording a reason.
 */
#include "splash/uPvSplash.h"

#include "splash/SplashPicture.h"

#include "platform/Clock.h"
#include "platform/ProgramNames.h"
#include "platform/qt/WindowRegistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

namespace pv::splash {

std::int64_t CurrentParentProcessId()
{
    // Changes once the starter exits, because the system reparents the process.
    return getppid();
}

namespace {

constexpr QSize kClientSize(941, 371);
constexpr QRect kLabelGeometry(264, 350, 401, 13);
constexpr int kLabelPixelSize = 11;
constexpr char kPictureAccessibleName[] = "Plotvane start-up picture";

bool MainWindowExists()
{
    return platform::FindWindow(QLatin1String(platform::kMainWindowClass),
                                QLatin1String(platform::kMainWindowCaption))
        .has_value();
}

} // namespace
} // namespace pv::splash

using namespace pv::splash;

TForm1::TForm1(std::int64_t starterProcessId, ProcessIdSource parentProcessId, QWidget *parent)
    // The picture never takes the keyboard: a splash that shows late, over a
    // main window already in use, must not swallow what the writer types.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_parentProcessId(std::move(parentProcessId)),
      m_lifetime(starterProcessId, pv::platform::CurrentClock().MonotonicMilliseconds())
{
    // Paired with WindowDoesNotAcceptFocus, so showing does not activate the window either.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String(pv::platform::kProductCaption));
    setAccessibleName(windowTitle());
    setFixedSize(kClientSize);

    Image1 = new SplashPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QLatin1String(kPictureAccessibleName));
    // The picture covers the whole client area; the label is laid over a strip near its bottom.
    Image1->setGeometry(rect());
    Image1->SetPicture(QImage(QLatin1String(kPictureResource)));
    connect(Image1, &SplashPicture::doubleClicked, this, &TForm1::Image1DblClick);

    Label1 = new QLabel(QLatin1String(kStartingText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(Label1->text());
    Label1->setGeometry(kLabelGeometry);
    Label1->setAlignment(Qt::AlignCenter);
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(kLabelPixelSize);
    labelFont.setBold(true);
    Label1->setFont(labelFont);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The first tick comes only after kTickMilliseconds, so ShowWhileStarting makes the immediate
    // check itself.
    Timer1->start();

    CentreOnScreen();
}

void TForm1::CentreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(0, 0), size());
        // availableGeometry leaves out taskbars and docks; without a primary screen the window
        // keeps its position.
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
}

void TForm1::Image1DblClick()
{
    // No reason is recorded here, so EndReason stays Stay after a user close.
    close();
}

void TForm1::Timer1Timer()
{
    CloseIfDue();
}

bool TForm1::ShowWhileStarting()
{
    // Covers a main window that appeared before this window could show.
    if (CloseIfDue())
        return false;
    show();
    return true;
}

bool TForm1::CloseIfDue()
{
    const SplashEnd reason = m_lifetime.ReasonToClose(
        MainWindowExists(), m_parentProcessId(),
        pv::platform::CurrentClock().MonotonicMilliseconds());
    if (reason == SplashEnd::Stay)
        return false;
    // Recorded before closing, so EndReason is readable once the window is gone; stopping the
    // timer prevents further close attempts.
    m_endReason = reason;
    Timer1->stop();
    close();
    return true;
}
