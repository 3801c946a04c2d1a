#pragma once

#include "splash/SplashLifetime.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace pv::splash {
class SplashPicture;

inline constexpr char kApplicationTitle[] = "Plotvane for Windows";
inline constexpr char kStartingText[] = "Plotvane for Windows is starting.";
inline constexpr char kPictureResource[] = ":/splash/StartupPicture.jpg";
inline constexpr int kTickMilliseconds = 1000;

// The parent process as the system reports it now.
std::int64_t CurrentParentProcessId();
} // namespace pv::splash

// The start-up window: the product's picture and a line saying the program is
// starting, until the main window exists, the user double-clicks the picture,
// or the program that started the splash has gone.
class TForm1 final : public QWidget
{
    Q_OBJECT
public:
    using ProcessIdSource = std::function<std::int64_t()>;

    // `starterProcessId` is the parent seen when the program began; tests give
    // their own parent source, the program the system's.
    explicit TForm1(std::int64_t starterProcessId = pv::splash::CurrentParentProcessId(),
                    ProcessIdSource parentProcessId = pv::splash::CurrentParentProcessId,
                    QWidget *parent = nullptr);

    pv::splash::SplashPicture *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;

    void Image1DblClick();
    void Timer1Timer();

    // Shows the window, unless a reason to close it holds already (the main
    // window came first); false when it did not show.
    bool ShowWhileStarting();

    // Why the window closed; Stay while it is open or closed by the user.
    pv::splash::SplashEnd EndReason() const { return m_endReason; }

private:
    void CentreOnScreen();
    // Closes the window when a reason to holds; whether it did.
    bool CloseIfDue();

    ProcessIdSource m_parentProcessId;
    pv::splash::SplashLifetime m_lifetime;
    pv::splash::SplashEnd m_endReason = pv::splash::SplashEnd::Stay;
};
