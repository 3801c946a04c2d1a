#include "app/editing/EntryFontQt.h"

#include <QEvent>
#include <QPalette>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <optional>

namespace pv {
namespace {

struct SystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    bool operator==(const SystemRole &) const = default;
};

// What an editor paints its text in when nothing else is said.
constexpr SystemRole kOrdinaryText{QPalette::Active, QPalette::Text};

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

// The palette role a colour is taken from; none for an RGB colour.
std::optional<SystemRole> RoleOf(LibraryColour colour)
{
    if (colour == kColourNone || colour == kColourDefault)
        return kOrdinaryText;
    if (!IsSystemColour(colour))
        return std::nullopt;
    const auto index = static_cast<std::size_t>(SystemColourIndex(colour));
    return index < kSystemRoles.size() ? kSystemRoles[index] : kOrdinaryText;
}

QColor RgbColourOf(LibraryColour colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Keeps an editor's text in the font's colour as the look changes. The
// editor's palette holds a text colour of its own only where that is not the
// ordinary one, so that the ordinary colour comes with the rest of the look;
// a system colour is taken again from the palette whenever that changes.
// Only the palette is touched, never the document.
class EditorTextColour final : public QObject
{
public:
    static EditorTextColour &Of(QTextEdit &editor)
    {
        for (QObject *child : editor.children())
            if (auto *kept = dynamic_cast<EditorTextColour *>(child))
                return *kept;
        return *new EditorTextColour(editor);
    }

    void Keep(LibraryColour colour)
    {
        m_colour = colour;
        Renew();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Renewing changes the palette once more at most: the second time
        // round it finds the colour in place and changes nothing.
        if (event->type() == QEvent::PaletteChange)
            Renew();
        return QObject::eventFilter(watched, event);
    }

private:
    explicit EditorTextColour(QTextEdit &editor) : QObject(&editor), m_editor(editor)
    {
        editor.installEventFilter(this);
    }

    void Renew()
    {
        // Only a text colour of its own; every other colour is inherited.
        QPalette own;
        const std::optional<SystemRole> role = RoleOf(m_colour);
        if (role != kOrdinaryText) {
            // No system colour comes from a role set here: this reads the look's colour.
            const QColor text = role ? m_editor.palette().color(role->group, role->role) : RgbColourOf(m_colour);
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                own.setColor(group, QPalette::Text, text);
        }
        m_editor.setPalette(own);
    }

    QTextEdit &m_editor;
    LibraryColour m_colour = kColourDefault;
};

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
    const std::optional<SystemRole> role = RoleOf(colour);
    return role ? palette.color(role->group, role->role) : RgbColourOf(colour);
}

LibraryColour LibraryColourOf(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return static_cast<LibraryColour>(rgb.red()) | (static_cast<LibraryColour>(rgb.green()) << 8)
           | (static_cast<LibraryColour>(rgb.blue()) << 16);
}

void ApplyFontToEditor(QTextEdit &editor, const QFont &font, LibraryColour colour)
{
    editor.setFont(font);
    editor.setAcceptRichText(false);
    EditorTextColour::Of(editor).Keep(colour);
}

EntryFontLook EntryFontLookOf(std::string_view setting, const QWidget &window)
{
    EntryFontSpec read;
    if (!FontFromSetting(setting, read))
        return {window.font(), kColourDefault};
    return {ToQFont(read), read.colour};
}

} // namespace pv
