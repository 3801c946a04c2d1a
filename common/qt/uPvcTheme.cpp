/*
 * Judges whether a style is dark: the plain style follows the stored native dark setting, and
 * every other name follows the platform's colour list.
 */
#include "common/qt/uPvcTheme.h"

#include "common/Settings.h"
#include "platform/qt/Themes.h"

namespace pv {

bool IsDarkStyle(const QString &styleName)
{
    if (styleName == QLatin1String(platform::kPlainStyleName))
        return ReadSetting(settings::kNativeDarkTheme);
    return platform::HasDarkColours(styleName);
}

bool IsCurrentStyleDark()
{
    return IsDarkStyle(platform::CurrentStyleName());
}

} // namespace pv
