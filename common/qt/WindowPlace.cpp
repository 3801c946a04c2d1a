/*
 * Converts between a window's frame and its four-number setting, in the order top, left, height,
 * width that the fallback lists also use.
 */
#include "common/qt/WindowPlace.h"

#include "common/uPvReg.h"
#include "platform/qt/WindowPlacement.h"

#include <QWidget>

namespace pv {
namespace {

enum Field { kTop, kLeft, kHeight, kWidth };

} // namespace

QRect StoredFrame(const settings::NumberList &setting, const QRect &fallback)
{
    if (!SettingIsStored(setting.name))
        return fallback;
    const std::vector<int> bounds = ReadSetting(setting);
    // QRect takes left, top, width, height, so the stored fields are reordered here.
    return QRect(bounds[kLeft], bounds[kTop], bounds[kWidth], bounds[kHeight]);
}

std::string FrameSettingText(const QWidget &window)
{
    // The empty text this returns is what StoreFrame writes; SettingIsStored is then false, so
    // StoredFrame gives the fallback.
    if (window.isMinimized())
        return {};
    const QRect frame = window.isMaximized() ? platform::AvailableAreaOf(window) : platform::FrameOf(window);
    const int bounds[] = {frame.top(), frame.left(), frame.height(), frame.width()};
    return settings::NumberListText(bounds);
}

bool StoreFrame(const settings::NumberList &setting, const QWidget &window)
{
    return WriteUserSetting(setting.name, FrameSettingText(window));
}

} // namespace pv
