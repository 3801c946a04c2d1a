#pragma once

#include "app/editing/EntryFont.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The font dialog of the entries: name, size, styles and colour. Qt's own
// font dialog has no colour, so this one adds it; the colour is picked in
// Qt's colour dialog. The dialog only shows and collects the choice; storing
// and applying it is the caller's business.
namespace pv {

class FontChooser : public QDialog
{
    Q_OBJECT
public:
    explicit FontChooser(QWidget *parent);

    // The font the dialog shows, and the writer's choice once confirmed. A
    // name that is not installed is kept as written: the system's font
    // matching stands in for it on screen.
    void SetChosenFont(const EntryFontSpec &font);
    EntryFontSpec ChosenFont() const;

private:
    // Opens the colour dialog on the chosen colour.
    void btnColourClick();
    void ShowColour();
    void ShowSample();

    QComboBox *m_cmbFontName = nullptr;
    QSpinBox *m_spnFontSize = nullptr;
    QCheckBox *m_cbBold = nullptr;
    QCheckBox *m_cbItalic = nullptr;
    QCheckBox *m_cbUnderline = nullptr;
    QCheckBox *m_cbStrikeout = nullptr;
    QPushButton *m_btnColour = nullptr;
    QLabel *m_lblSample = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    LibraryColour m_colour = kColourWindowText;
    std::string m_shownName; // kept when the writer empties the name field
};

} // namespace pv
