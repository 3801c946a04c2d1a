// Edit > Font: the entries' font, chosen, stored and applied.
#include "app/editing/EntryFontQt.h"
#include "app/editing/FontChooser.h"
#include "app/mainwindow/uWPlotvane.h"

#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"

#include <QTextEdit>

namespace pv {

// A setting that cannot be read leaves the entries in the window's own font
// and is kept as it is, until the writer chooses a font.
void TfWPlotvane::ApplyEntryFont()
{
    std::string text = ReadSetting(settings::kFont);
    if (text.empty()) {
        text = FontToSetting(DefaultEntryFont());
        // Not stored now, it is offered again at the next application.
        WriteSetting(settings::kFont, text);
    }
    const EntryFontLook look = EntryFontLookOf(text, *this);
    for (QTextEdit *entry : m_entries)
        ApplyFontToEditor(*entry, look.font, look.colour);
    ApplyFontToEditor(*m_rtb_description, look.font, look.colour);
    ApplyFontToEditor(*m_rtb_example, look.font, look.colour);
}

void TfWPlotvane::Font1Click()
{
    if (!m_FontDialog1)
        m_FontDialog1 = new FontChooser(this);
    // What cannot be read of the stored text leaves the first font's part.
    EntryFontSpec shown = DefaultEntryFont();
    const std::string stored = ReadSetting(settings::kFont);
    if (!stored.empty())
        FontFromSetting(stored, shown);
    m_FontDialog1->SetChosenFont(shown);
    if (platform::Dialogs().ExecModal(*m_FontDialog1) != static_cast<int>(platform::ModalResult::Ok))
        return;
    if (!WriteSetting(settings::kFont, FontToSetting(m_FontDialog1->ChosenFont()))) {
        ShowOwnedInfoMessage(this, QStringLiteral("The font could not be stored. The entries keep their font."));
        return;
    }
    ApplyEntryFont();
}

} // namespace pv
