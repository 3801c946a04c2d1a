#pragma once

#include <QString>

// Whether a style counts as dark, which picks the picture sets drawn for dark
// backgrounds (toolbar, navigation bar).
namespace pv {

// "<none>", the plain desktop look, is dark exactly when the user setting
// "native_win_dark_theme" is "1". Any other name follows the list of light
// styles, exactly and with case ("light" and "Light " count as dark); "" names
// no style and counts as light.
bool IsDarkStyle(const QString &styleName);

// IsDarkStyle of the style in force.
bool IsCurrentStyleDark();

} // namespace pv
