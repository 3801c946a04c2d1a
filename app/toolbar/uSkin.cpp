/*
 * Builds the theme chooser's rows, the row it opens on, and the dialog that shows them.
 * SkinChoices drops the system style, sorts the rest ignoring case and puts the plain look first.
 * SkinToSelect matches the stored style against those rows, also ignoring case. The caller fills
 * the dialog through Prepare, which blocks signals while it refills the list. Each row the writer
 * picks is applied at once through platform::ApplyStyle, and ChosenSkin reads the current row
 * after the dialog ends.
 */
#include "app/toolbar/uSkin.h"

#include "app/dialogs/DialogFields.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace pv {
namespace {

// The minimum width is this many average characters of the combo's own font, so the list grows
// with the font size.
constexpr int kListWidthInChars = 32;

QString PlainLook()
{
    return QString::fromLatin1(platform::kPlainStyleName);
}

} // namespace

QStringList SkinChoices(const QStringList &styleNames)
{
    QStringList styles;
    // The system style is the plain look, which the list offers as "<none>".
    std::copy_if(styleNames.begin(), styleNames.end(), std::back_inserter(styles), [](const QString &name) {
        return name.compare(QLatin1String(platform::kSystemStyleName), Qt::CaseInsensitive) != 0;
    });
    // The stable sort keeps names that differ only in case in the order styleNames gave them.
    std::stable_sort(styles.begin(), styles.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The plain look is added after sorting so that it stays the first row, wherever its name
    // would sort.
    styles.prepend(PlainLook());
    return styles;
}

QString SkinToSelect(bool useSkins, const QString &visualStyle, const QStringList &choices)
{
    if (!useSkins)
        return PlainLook();
    const auto found = std::find_if(choices.begin(), choices.end(), [&visualStyle](const QString &choice) {
        return choice.compare(visualStyle, Qt::CaseInsensitive) == 0;
    });
    // Returns the row's own spelling, not visualStyle's. For example, a stored "fusion" against
    // the row "Fusion" gives "Fusion", which Prepare's case-sensitive findText then finds.
    return found == choices.end() ? PlainLook() : *found;
}

TfSkin::TfSkin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSkin"));
    setWindowTitle(QStringLiteral("Plotvane Skin Chooser"));

    m_cbSkinName = new QComboBox(this);
    m_cbSkinName->setObjectName(QStringLiteral("cbSkinName"));
    m_cbSkinName->setEditable(false);
    m_cbSkinName->setMinimumWidth(m_cbSkinName->fontMetrics().averageCharWidth() * kListWidthInChars);
    auto *label = new QLabel(QStringLiteral("Select a skin"), this);
    label->setBuddy(m_cbSkinName);
    m_cbSkinName->setAccessibleName(label->text());
    // Only the writer's picks, by mouse or keys; filling the list shows nothing.
    connect(m_cbSkinName, &QComboBox::activated, this, [this] { cbSkinNameChange(); });

    const OkCancelRow buttons = MakeOkCancelRow(*this);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    // With auto-default off, focus on Cancel does not make it the button that Enter presses.
    m_btnCancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_cbSkinName);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfSkin::Prepare(const QStringList &choices, const QString &selected)
{
    const QSignalBlocker quiet(m_cbSkinName);
    m_cbSkinName->clear();
    m_cbSkinName->addItems(choices);
    // findText gives -1 when `selected` is not a row; max turns that into row 0, which is the
    // plain look when the choices come from SkinChoices.
    m_cbSkinName->setCurrentIndex(std::max(0, m_cbSkinName->findText(selected)));
}

QString TfSkin::ChosenSkin() const
{
    return m_cbSkinName->currentText();
}

void TfSkin::cbSkinNameChange()
{
    platform::ApplyStyle(m_cbSkinName->currentText());
}

} // namespace pv
