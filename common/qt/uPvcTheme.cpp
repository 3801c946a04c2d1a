#include "common/qt/uPvcTheme.h"

#include "common/uPvReg.h"
#include "platform/qt/Themes.h"

namespace pv {
namespace {

constexpr char kNativeDarkThemeSetting[] = "native_win_dark_theme";

} // namespace

bool IsDarkStyle(const QString &styleName)
{
    if (styleName == QLatin1String(platform::kPlainStyleName))
        return ReadUserSetting(kNativeDarkThemeSetting) == "1";
    return platform::IsDarkStyle(styleName);
}

bool IsCurrentStyleDark()
{
    return IsDarkStyle(platform::CurrentStyleName());
}

} // namespace pv
