/*
 * Builds the entries' font dialog from a name box, a size box, four style boxes, a colour button,
 * a sample label and an OK/Cancel row. Any change to a control redraws the sample through
 * ShowSample. ShowSample reads the whole choice back through ChosenFont, so the sample shows
 * exactly the font the caller will receive. The colour is not held in any control: it lives in
 * m_colour, which only SetChosenFont and the colour dialog change. The constructor ends by loading
 * the default entry font, which fills every control.
 */
#include "app/editing/FontChooser.h"

#include "app/dialogs/DialogFields.h"
#include "app/editing/EntryFontQt.h"
#include "platform/qt/DialogService.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr QSize kSwatchSize(32, 14);
constexpr int kSampleHeight = 80;

template<class Widget>
Widget *Named(Widget *widget, const char *name, const QString &accessibleName)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

QCheckBox *StyleBox(const QString &caption, const char *name, QWidget *parent)
{
    // The accessible name is the caption without its mnemonic marker: "&Bold" gives "Bold" and
    // "S&trikeout" gives "Strikeout".
    return Named(new QCheckBox(caption, parent), name, QString(caption).remove(QLatin1Char('&')));
}

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FontChooser::FontChooser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("Font"));
    setAccessibleName(QStringLiteral("Font"));

    m_cmbFontName = Named(new QComboBox(this), "cmbFontName", QStringLiteral("Font name"));
    m_cmbFontName->setEditable(true);
    // Names typed into the box are not added to the list, so a font that is not installed stays
    // only as the edit text.
    m_cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    m_cmbFontName->addItems(QFontDatabase::families());
    m_spnFontSize = Named(new QSpinBox(this), "spnFontSize", QStringLiteral("Font size"));
    // QSpinBox clamps any size set outside 1 to kLargestFontSize to the nearest end of that range.
    m_spnFontSize->setRange(1, kLargestFontSize);

    m_cbBold = StyleBox(QStringLiteral("&Bold"), "cbBold", this);
    m_cbItalic = StyleBox(QStringLiteral("&Italic"), "cbItalic", this);
    m_cbUnderline = StyleBox(QStringLiteral("&Underline"), "cbUnderline", this);
    m_cbStrikeout = StyleBox(QStringLiteral("S&trikeout"), "cbStrikeout", this);
    m_btnColour =
        Named(new QPushButton(QStringLiteral("&Colour..."), this), "btnColour", QStringLiteral("Font colour"));
    connect(m_btnColour, &QPushButton::clicked, this, [this] { btnColourClick(); });

    m_lblSample = Named(new QLabel(QStringLiteral("AaBbYyZz"), this), "lblSample", QStringLiteral("Sample"));
    m_lblSample->setAlignment(Qt::AlignCenter);
    m_lblSample->setFrameShape(QFrame::StyledPanel);
    m_lblSample->setMinimumHeight(kSampleHeight);

    const OkCancelRow buttons = MakeOkCancelRow(*this);
    m_btnOK = buttons.ok;
    m_btnOK->setAccessibleName(QStringLiteral("OK"));
    m_btnCancel = buttons.cancel;
    m_btnCancel->setAccessibleName(QStringLiteral("Cancel"));

    for (QCheckBox *box : {m_cbBold, m_cbItalic, m_cbUnderline, m_cbStrikeout})
        connect(box, &QCheckBox::toggled, this, [this] { ShowSample(); });
    connect(m_cmbFontName, &QComboBox::currentTextChanged, this, [this] { ShowSample(); });
    connect(m_spnFontSize, &QSpinBox::valueChanged, this, [this] { ShowSample(); });

    auto *fields = new QGridLayout;
    fields->addWidget(Caption(QStringLiteral("&Font:"), m_cmbFontName, this), 0, 0);
    fields->addWidget(m_cmbFontName, 0, 1);
    fields->addWidget(Caption(QStringLiteral("&Size:"), m_spnFontSize, this), 1, 0);
    fields->addWidget(m_spnFontSize, 1, 1);
    auto *styles = new QHBoxLayout;
    for (QWidget *each : {static_cast<QWidget *>(m_cbBold), static_cast<QWidget *>(m_cbItalic),
                          static_cast<QWidget *>(m_cbUnderline), static_cast<QWidget *>(m_cbStrikeout)})
        styles->addWidget(each);
    styles->addStretch();
    auto *colour = new QHBoxLayout;
    colour->addWidget(m_btnColour);
    colour->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(styles);
    layout->addLayout(colour);
    layout->addWidget(m_lblSample, 1);
    layout->addLayout(buttons.layout);
    // This call must come last, because each setter it makes fires a signal to ShowSample, which
    // reads every control.
    SetChosenFont(DefaultEntryFont());
}

void FontChooser::SetChosenFont(const EntryFontSpec &font)
{
    m_shownName = font.name;
    // Each of these setters can redraw the sample while m_colour still holds the old colour. The
    // ShowSample call at the end redraws it once more with the new colour.
    m_cmbFontName->setEditText(QString::fromStdString(font.name));
    m_spnFontSize->setValue(font.size);
    m_cbBold->setChecked(font.bold);
    m_cbItalic->setChecked(font.italic);
    m_cbUnderline->setChecked(font.underline);
    m_cbStrikeout->setChecked(font.strikeout);
    m_colour = font.colour;
    ShowColour();
    ShowSample();
}

EntryFontSpec FontChooser::ChosenFont() const
{
    EntryFontSpec font;
    // The name is trimmed first. A name box left empty or holding only spaces gives the name from
    // the last SetChosenFont call instead.
    font.name = m_cmbFontName->currentText().trimmed().toStdString();
    if (font.name.empty())
        font.name = m_shownName;
    font.size = m_spnFontSize->value();
    font.bold = m_cbBold->isChecked();
    font.italic = m_cbItalic->isChecked();
    font.underline = m_cbUnderline->isChecked();
    font.strikeout = m_cbStrikeout->isChecked();
    font.colour = m_colour;
    return font;
}

void FontChooser::btnColourClick()
{
    QColorDialog dialog(ToQColor(m_colour, palette()), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setWindowTitle(QStringLiteral("Colour"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // If the colour dialog is closed without OK, m_colour, the swatch and the sample all stay as
    // they were.
    if (platform::Dialogs().ExecModal(dialog) != QDialog::Accepted)
        return;
    m_colour = LibraryColourOf(dialog.currentColor());
    ShowColour();
    ShowSample();
}

void FontChooser::ShowColour()
{
    QPixmap swatch(kSwatchSize);
    // The swatch is filled with the same palette-based conversion as the sample, so the button and
    // the sample show the same colour.
    swatch.fill(ToQColor(m_colour, palette()));
    m_btnColour->setIcon(QIcon(swatch));
    m_btnColour->setIconSize(kSwatchSize);
    m_btnColour->setToolTip(QString::fromStdString(ColourToText(m_colour)));
}

void FontChooser::ShowSample()
{
    m_lblSample->setFont(ToQFont(ChosenFont()));
    // This copies the label's own palette and changes only the text role, so the label's other
    // colours stay as they were.
    QPalette sample = m_lblSample->palette();
    sample.setColor(QPalette::WindowText, ToQColor(m_colour, palette()));
    m_lblSample->setPalette(sample);
}

} // namespace pv
