#include "app/editing/EntryFontQt.h"

#include <QPalette>
#include <QTextEdit>
#include <QWidget>

#include <array>

namespace pv {
namespace {

struct SystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colours by index, as the nearest roles of a Qt palette. Editors
// show text on Base, so the window text colour is the editors' Text.
constexpr std::array<SystemRole, 31> kSystemRoles{{
    {QPalette::Active, QPalette::Button},          // scroll bar
    {QPalette::Active, QPalette::Window},          // background
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Inactive, QPalette::Mid},           // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Window},          // active border
    {QPalette::Inactive, QPalette::Window},        // inactive border
    {QPalette::Active, QPalette::Mid},             // application work space
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlight text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // grey text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3D light
    {QPalette::Active, QPalette::ToolTipText},     // info text
    {QPalette::Active, QPalette::ToolTipBase},     // info background
    {QPalette::Active, QPalette::Button},          // (unused index)
    {QPalette::Active, QPalette::Link},            // hot light
    {QPalette::Active, QPalette::Highlight},       // gradient active caption
    {QPalette::Inactive, QPalette::Mid},           // gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // menu highlight
    {QPalette::Active, QPalette::Window},          // menu bar
}};

} // namespace

QFont ToQFont(const EntryFontSpec &font)
{
    QFont made(QString::fromStdString(font.name));
    made.setPointSize(font.size);
    made.setBold(font.bold);
    made.setItalic(font.italic);
    made.setUnderline(font.underline);
    made.setStrikeOut(font.strikeout);
    return made;
}

EntryFontSpec SpecOf(const QFont &font, LibraryColour colour)
{
    EntryFontSpec spec;
    spec.name = font.family().toStdString();
    spec.size = font.pointSize();
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeout = font.strikeOut();
    spec.colour = colour;
    return spec;
}

QColor ToQColor(LibraryColour colour, const QPalette &palette)
{
    if (colour == kColourNone || colour == kColourDefault)
        return palette.color(QPalette::Active, QPalette::Text);
    if (IsSystemColour(colour)) {
        const auto index = static_cast<std::size_t>(SystemColourIndex(colour));
        if (index >= kSystemRoles.size())
            return palette.color(QPalette::Active, QPalette::Text);
        return palette.color(kSystemRoles[index].group, kSystemRoles[index].role);
    }
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

LibraryColour LibraryColourOf(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return static_cast<LibraryColour>(rgb.red()) | (static_cast<LibraryColour>(rgb.green()) << 8)
           | (static_cast<LibraryColour>(rgb.blue()) << 16);
}

void ApplyFontToEditor(QTextEdit &editor, const QFont &font, const QColor &textColour)
{
    editor.setFont(font);
    editor.setAcceptRichText(false);
    QPalette palette = editor.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, textColour);
    editor.setPalette(palette);
}

EntryFontLook EntryFontLookOf(std::string_view setting, const QWidget &window)
{
    EntryFontSpec read;
    if (!FontFromSetting(setting, read))
        return {window.font(), window.palette().color(QPalette::Active, QPalette::Text)};
    return {ToQFont(read), ToQColor(read.colour, window.palette())};
}

} // namespace pv
