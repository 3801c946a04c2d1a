#pragma once

#include "app/editing/EntryFont.h"

#include <QColor>
#include <QFont>

#include <string_view>

class QPalette;
class QTextEdit;
class QWidget;

// The entry font between its text form and Qt: the font, and the colour,
// whose system colours are taken from a palette.
namespace pv {

QFont ToQFont(const EntryFontSpec &font);
// A font and colour as the text form holds them.
EntryFontSpec SpecOf(const QFont &font, LibraryColour colour);

// The colour on screen: an RGB colour as it is, a system colour (and "no
// colour" or "default", which leave text in its ordinary colour) from the
// palette's matching role.
QColor ToQColor(LibraryColour colour, const QPalette &palette);
// An RGB colour as the class library holds it, 0x00BBGGRR.
LibraryColour LibraryColourOf(const QColor &colour);

// Gives an editor the font and text colour and keeps it to plain text, so
// nothing pasted brings its own font or colour in. An RGB colour stays as it
// is; the ordinary text colour and the system colours are the look's, taken
// afresh whenever the editor's palette changes (another look, say), without
// touching the text or its undo history.
void ApplyFontToEditor(QTextEdit &editor, const QFont &font, LibraryColour colour);

// The font and text colour a text of the setting "font" gives; `window`'s own
// font and the ordinary text colour when the text cannot be read, so a
// damaged setting never leaves an editor without a font.
struct EntryFontLook
{
    QFont font;
    LibraryColour colour = kColourDefault;
};
EntryFontLook EntryFontLookOf(std::string_view setting, const QWidget &window);

} // namespace pv
