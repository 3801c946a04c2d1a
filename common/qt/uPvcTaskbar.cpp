/*
 * Measures the primary screen's area left to windows and the height panels take from it, asking Qt
 * for a screen only once an application object exists.
 */
#include "common/qt/uPvcTaskbar.h"

#include <QGuiApplication>
#include <QScreen>

namespace pv {
namespace {

constexpr int kHeightWithoutScreen = 16;

const QScreen *PrimaryScreen()
{
    return QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
}

} // namespace

QRect GetWorkArea()
{
    const QScreen *screen = PrimaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int GetTaskbarHeight()
{
    const QScreen *screen = PrimaryScreen();
    if (!screen)
        return kHeightWithoutScreen;
    // Only heights are compared, so a panel at a side edge counts 0; a 1080 tall screen with 1040
    // available gives 40.
    return screen->geometry().height() - screen->availableGeometry().height();
}

} // namespace pv
