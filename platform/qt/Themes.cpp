/*
 * Sets the application's look by name. The two plain names restore the start style and palette,
 * captured once on first use. A carried style switches to Fusion with a palette derived from that
 * style's tint and accent. Whether a scheme is dark comes from a list of light style names, not
 * from the colours. Highlight and link colours are shifted until their contrast ratio against the
 * base reaches 3 and 4.5.
 */
#include "platform/qt/Themes.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace pv::platform {
namespace {

// The styles whose pictures are the ones drawn for light backgrounds; every
// other name counts as dark, even one that sounds light.
constexpr std::array<std::string_view, 21> kLightStyleNames{
    "<none>", "Sky", "Tablet Light", "Amethyst Kamri", "Aqua Light Slate", "Copper",
    "Emerald Light Slate", "Cyan Night", "Cyan Dusk", "Light", "Windows", "Turquoise Gray",
    "Silver", "Sterling", "Sapphire Kamri", "Luna", "Lavender Classico", "Slate Classico",
    "Windows10", "Radiant", "Iceberg Classico",
};

// A carried style: the colour its surfaces lean to and the colour of its
// selection. Whether the surfaces are dark or light follows HasDarkColours, so the
// scheme can never disagree with the pictures chosen for it.
struct StyleColours
{
    // FindCarriedStyle matches it case-insensitively, but HasDarkColours compares it exactly
    // against kLightStyleNames.
    const char *name;
    // Only its hue and capped saturation reach the palette; the scheme's levels replace its
    // lightness.
    QRgb tint;
    // The starting colour for Highlight and Link before StandingOut adjusts it.
    QRgb accent;
};

// StyleNames lists these in this order, after the system entry.
constexpr std::array<StyleColours, 44> kCarriedStyles{{
    {"Aqua Light Slate", 0x7fa7b8, 0x2f7a94},
    {"Calypso", 0x1e4f5c, 0x3aa6b9},
    {"Calypso LE", 0x24505a, 0x47b3a5},
    {"Calypso SE", 0x1f4656, 0x5ba4cf},
    {"Calypso SLE", 0x2a4a57, 0x6fb7c8},
    {"Copper", 0xc08a5b, 0xb0653a},
    {"CopperDark", 0x4a3428, 0xc9784a},
    {"Coral", 0x4c2f2e, 0xf0785a},
    {"Diamond", 0x2f3a45, 0x8fb8de},
    {"Emerald", 0x173f30, 0x2ecc71},
    {"Flat UI Light", 0x2c3e50, 0x1abc9c},
    {"Glossy", 0x2b2b2b, 0x4a90d9},
    {"Glow", 0x1c2430, 0x2db4ff},
    {"Iceberg Classico", 0xa9c6da, 0x3b7db5},
    {"Jet", 0x1a1a1a, 0x5e81ac},
    {"Lavender Classico", 0xb7a6d4, 0x7254a8},
    {"Lucky Point", 0x1f2a5a, 0x5a78d6},
    {"Material Oxford Blue", 0x263245, 0x4f8fe8},
    {"Material Oxford Blue SE", 0x2a3548, 0x64a0f0},
    {"Material Patterns Blue", 0x22304a, 0x3d8bfd},
    {"Puerto Rico", 0x1d4a48, 0x4cc3b5},
    {"Radiant", 0xf2c14e, 0xe07b00},
    {"Sky", 0x9cc9ee, 0x1e88e5},
    {"Slate Classico", 0x8c99a6, 0x4b5d70},
    {"Stellar", 0x2a2540, 0x8c6ce0},
    {"Stellar Dark", 0x1c1830, 0x7a5bd8},
    {"Sterling", 0xb8bec4, 0x5a7184},
    {"Tablet Dark", 0x252a30, 0x3f8fdf},
    {"Tablet Light", 0xd5dce4, 0x3f7fbf},
    {"Vapor", 0x2a1e3f, 0xe45dbf},
    {"Wedgewood Light", 0x2e4257, 0x6b95c2},
    {"Windows10", 0xe6e6e6, 0x0078d7},
    {"Windows10 BlackPearl", 0x1e2a33, 0x2e9ad6},
    {"Windows10 Blue", 0x1f3a5f, 0x3c8ce7},
    {"Windows10 Blue Whale", 0x1b2b3f, 0x3a7bd5},
    {"Windows10 Blue Whale LE", 0x20324a, 0x4a8be0},
    {"Windows10 Clear Day", 0x2c3e4f, 0x5aa9e6},
    {"Windows10 Dark", 0x202020, 0x0078d7},
    {"Windows10 Green", 0x1e3b2a, 0x3cb371},
    {"Windows10 Malibu", 0x1f3f57, 0x52b0e8},
    {"Windows10 Purple", 0x2e2340, 0x9b6fd8},
    {"Windows10 SlateGray", 0x2f3a44, 0x778899},
    {"Zircon", 0x24303a, 0x60a5c8},
    {"Zircon SE", 0x28343e, 0x72b2d0},
}};

// Lightness of each surface, and of the text on it, for both kinds of scheme.
struct SchemeLightness
{
    // HSL lightness from 0 to 1.
    float window, base, alternateBase, button, toolTip, text;
};
// Dark scheme: light text (0.92) on a dark base (0.12); the light scheme reverses this.
constexpr SchemeLightness kDarkScheme{0.17f, 0.12f, 0.15f, 0.22f, 0.25f, 0.92f};
constexpr SchemeLightness kLightScheme{0.93f, 0.99f, 0.96f, 0.89f, 0.95f, 0.10f};

// The lightness the eye sees, as the accessibility guidelines weigh the channels.
double RelativeLuminance(const QColor &colour)
{
    // Linearises an sRGB channel. For example, 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
    const auto channel = [](float value) {
        return value <= 0.03928f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
           + 0.0722 * channel(colour.blueF());
}

QColor WithLightness(const QColor &tint, float saturationCap, float lightness)
{
    // Clamped to 0 because an achromatic tint reports a hue of -1.
    const float hue = std::max(tint.hslHueF(), 0.0f);  // grey has no hue (-1)
    // A tint with saturation 0.8 and a cap of 0.35 gives saturation 0.35.
    return QColor::fromHslF(hue, std::min(tint.hslSaturationF(), saturationCap), lightness);
}

// `colour` made lighter (on a dark ground) or darker until it stands out from
// `ground` by at least `wanted`.
QColor StandingOut(QColor colour, const QColor &ground, double wanted, bool darkGround)
{
    // Each step moves lightness by 0.02, for at most 50 steps. If the ratio cannot be reached, it
    // ends at the clamped limit below `wanted`.
    for (int step = 0; step < 50 && ContrastRatio(colour, ground) < wanted; ++step) {
        const float lightness = colour.lightnessF() + (darkGround ? 0.02f : -0.02f);
        colour = QColor::fromHslF(std::max(colour.hslHueF(), 0.0f), colour.hslSaturationF(),
                                  std::clamp(lightness, 0.0f, 1.0f));
    }
    return colour;
}

QColor ReadableOn(const QColor &ground)
{
    // Ties go to white.
    return ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground) ? QColor(Qt::white)
                                                                                : QColor(Qt::black);
}

QColor Blend(const QColor &a, const QColor &b)
{
    // An integer average of each channel; the result is opaque.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QPalette SchemeFor(const StyleColours &style)
{
    // "Calypso" is not in the light list, so it gets the dark scheme even if its tint were light.
    const bool dark = HasDarkColours(QString::fromLatin1(style.name));
    const SchemeLightness &level = dark ? kDarkScheme : kLightScheme;
    const QColor tint(style.tint);
    const auto surface = [&tint](float lightness) {
        // The clamp matters for the offsets below: 0.89 + 0.12 for the light scheme's Light role
        // would be 1.01.
        return WithLightness(tint, 0.35f, std::clamp(lightness, 0.0f, 1.0f));
    };

    const QColor window = surface(level.window);
    const QColor base = surface(level.base);
    const QColor button = surface(level.button);
    // A cap of 0.10 keeps the text nearly grey whatever the tint.
    const QColor text = WithLightness(tint, 0.10f, level.text);
    // Measured against Base, the ground of text fields and lists.
    const QColor highlight = StandingOut(QColor(style.accent), base, 3.0, dark);
    const QColor link = StandingOut(QColor(style.accent), base, 4.5, dark);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, surface(level.alternateBase));
    palette.setColor(QPalette::ToolTipBase, surface(level.toolTip));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, dark ? QColor(0xff6b6b) : QColor(0xc00000));
    palette.setColor(QPalette::Light, surface(level.button + 0.12f));
    palette.setColor(QPalette::Midlight, surface(level.button + 0.06f));
    palette.setColor(QPalette::Mid, surface(level.button - 0.10f));
    palette.setColor(QPalette::Dark, surface(level.button - 0.18f));
    palette.setColor(QPalette::Shadow, surface(0.05f));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, ReadableOn(highlight));
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
    // The same colour as the text at half opacity.
    QColor placeholder = text;
    placeholder.setAlphaF(0.5f);
    palette.setColor(QPalette::PlaceholderText, placeholder);

    // Disabled controls fade into their ground but stay legible.
    const QColor faded = Blend(text, window);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, surface(level.button - 0.10f));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, faded);
    return palette;
}

const StyleColours *FindCarriedStyle(const QString &name)
{
    const auto found = std::find_if(kCarriedStyles.begin(), kCarriedStyles.end(),
                                    [&name](const StyleColours &style) {
                                        return name.compare(QLatin1String(style.name),
                                                            Qt::CaseInsensitive) == 0;
                                    });
    // nullptr when the name is not carried; ApplyStyle then changes nothing.
    return found == kCarriedStyles.end() ? nullptr : &*found;
}

// The look the program started with, taken before the first change.
struct StartLook
{
    QString styleName;
    QPalette palette;
};

const StartLook &CapturedStartLook()
{
    // Filled on the first call only; later calls return the same look even after styles have
    // changed.
    static const StartLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

QString &StoredCurrentName()
{
    // Holds the plain style name until something stores another.
    static QString name = QString::fromLatin1(kPlainStyleName);
    return name;
}

// Replacing the QStyle rebuilds every widget's look, so only when it differs.
void UseQtStyle(const QString &styleName)
{
    // Compared case-insensitively, so asking again for the current style costs no rebuild.
    if (QApplication::style()->name().compare(styleName, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(styleName);
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    // Ranges from 1 to 21. White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QPalette StartPalette()
{
    // Every colour set by name, so that a widget given this palette keeps it
    // rather than taking its parent's for the colours an unset palette leaves open.
    const QPalette &start = CapturedStartLook().palette;
    QPalette palette;
    // Copies the brush of every group and role pair, including those the captured palette left at
    // defaults.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourGroup = static_cast<QPalette::ColorGroup>(group);
            const auto colourRole = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(colourGroup, colourRole, start.brush(colourGroup, colourRole));
        }
    return palette;
}

QStringList StyleNames()
{
    // The system entry comes first; the plain style name is not listed.
    QStringList names{QString::fromLatin1(kSystemStyleName)};
    for (const auto &style : kCarriedStyles)
        names.append(QString::fromLatin1(style.name));
    return names;
}

bool ApplyStyle(const QString &name)
{
    // Without a widget application, for example only a QGuiApplication, nothing is changed and the
    // result is false.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const StartLook &start = CapturedStartLook();
    for (const char *plain : {kSystemStyleName, kPlainStyleName}) {
        if (name.compare(QLatin1String(plain), Qt::CaseInsensitive) == 0) {
            // Both plain names restore the same start look; only the stored name tells them apart.
            UseQtStyle(start.styleName);
            QApplication::setPalette(start.palette);
            StoredCurrentName() = QString::fromLatin1(plain);
            return true;
        }
    }
    const StyleColours *style = FindCarriedStyle(name);
    if (!style)
        return false;
    UseQtStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(SchemeFor(*style));
    // Stores the table's spelling, not the caller's casing.
    StoredCurrentName() = QString::fromLatin1(style->name);
    return true;
}

bool HasDarkColours(const QString &name)
{
    // An empty name counts as light.
    if (name.isEmpty())
        return false;
    const QByteArray utf8 = name.toUtf8();
    const std::string_view wanted(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // Case-sensitive; any name not in the list, unknown ones included, counts as dark.
    return std::find(kLightStyleNames.begin(), kLightStyleNames.end(), wanted)
           == kLightStyleNames.end();
}

QString CurrentStyleName()
{
    return StoredCurrentName();
}

void SetCurrentStyleName(const QString &name)
{
    // Only records the name; nothing is applied, and CurrentStyleName returns it from then on.
    StoredCurrentName() = name;
}

} // namespace pv::platform
