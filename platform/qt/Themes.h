#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

// The program's looks, chosen by name: each carried style is a colour scheme on
// Qt's Fusion style, dark or light as the product's list of light styles says,
// so that the dark or light picture sets drawn over it stay readable. The
// system style "Windows" and the plain look "<none>" give back the style and
// palette the program started with. No style sheets are involved.
namespace pv::platform {

inline constexpr char kSystemStyleName[] = "Windows";
inline constexpr char kPlainStyleName[] = "<none>";

// The system style first, then every carried style in alphabetical order.
QStringList StyleNames();

// Applies the style of that name (compared without case) to the whole program
// and makes its own spelling the current name. False, and nothing changes, for
// a name no style has or when there is no QApplication.
bool ApplyStyle(const QString &name);

// Whether the theme table gives the style dark colours: true for every name
// (compared exactly, with case) that is not on the list of light styles; false
// for "" (no style at all), "<none>" and "Windows". Which pictures suit the
// look in force is IsDarkStyle's answer (common units), which also knows the
// plain look's dark-theme setting.
bool HasDarkColours(const QString &name);

// How far two colours stand apart, as the accessibility guidelines measure
// it: from 1 (the same lightness) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The palette the program started with, before any style was applied: the
// colours of controls that keep the plain look under every style.
QPalette StartPalette();

// The name of the style in force, "<none>" until a style is applied. The start
// code may name a style it could not apply (the stored choice), which is why
// it can be set without applying anything.
QString CurrentStyleName();
void SetCurrentStyleName(const QString &name);

} // namespace pv::platform
