/*
 * The spelling settings dialog reloads the installed dictionaries and both settings each time it
 * is shown. Afterwards it reports the selected dictionary and the check box. Combo items are added
 * in the same order as m_dictionaries, so an index picks the matching dictionary.
 */
#include "app/spelling/uWSpellConfig.h"

#include "app/dialogs/DialogFields.h"
#include "common/Settings.h"
#include "common/uPvcDir.h"
#include "platform/qt/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr QSize kSpellConfigDesignedSize(323, 217);
constexpr QSize kDesignedButtonSize(86, 48);

} // namespace

TfSpellConfig::TfSpellConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSpellConfig"));
    setWindowTitle(QStringLiteral("Spelling Configuration"));

    m_cmbDict = new QComboBox(this);
    m_cmbDict->setObjectName(QStringLiteral("cmbDict"));
    m_cmbDict->setEditable(false);
    auto *label = new QLabel(QStringLiteral("Spelling &dictionaries"), this);
    label->setBuddy(m_cmbDict);
    m_cmbDict->setAccessibleName(QStringLiteral("Spelling dictionaries"));
    m_cbInplaceSpell = new QCheckBox(QStringLiteral("Check &spelling as you type"), this);
    m_cbInplaceSpell->setObjectName(QStringLiteral("cbInplaceSpell"));

    const OkCancelRow buttons = MakeOkCancelRow(*this);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    m_btnOK->setMinimumSize(kDesignedButtonSize);
    m_btnCancel->setMinimumSize(kDesignedButtonSize);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_cmbDict);
    layout->addWidget(m_cbInplaceSpell);
    layout->addStretch();
    layout->addLayout(buttons.layout);
    // Fixed size: at least the designed size, and the writer cannot resize it.
    setFixedSize(sizeHint().expandedTo(kSpellConfigDesignedSize));
}

void TfSpellConfig::showEvent(QShowEvent *event)
{
    // Filled before the base class shows the window, so it never appears with stale contents.
    FormShow();
    QDialog::showEvent(event);
}

void TfSpellConfig::FormShow()
{
    m_cmbDict->clear();
    m_dictionaries = InstalledDictionaries(GetProgramFolder());
    if (m_dictionaries.empty()) {
        // Shown, but not a dictionary: it cannot be chosen.
        m_cmbDict->addItem(QStringLiteral("None found"));
        // The placeholder is disabled through the model, which needs the combo's model to be a
        // standard item model.
        if (auto *items = qobject_cast<QStandardItemModel *>(m_cmbDict->model()))
            items->item(0)->setEnabled(false);
    }
    for (const InstalledDictionary &dictionary : m_dictionaries)
        m_cmbDict->addItem(QString::fromStdString(dictionary.name));
    const std::optional<std::size_t> selected = DictionaryToSelect(m_dictionaries, ReadSetting(settings::kSpellerLang));
    // With no dictionary to select, the combo stays at -1 and shows nothing.
    m_cmbDict->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    m_cbInplaceSpell->setChecked(ReadSetting(settings::kInplaceSpelling));
}

std::optional<InstalledDictionary> TfSpellConfig::ChosenDictionary() const
{
    const int at = m_cmbDict->currentIndex();
    // The index must fall within the dictionaries. For example, with none installed the
    // placeholder sits at 0 while the list is empty, so the result is none.
    if (at < 0 || static_cast<std::size_t>(at) >= m_dictionaries.size())
        return std::nullopt;
    return m_dictionaries[static_cast<std::size_t>(at)];
}

bool TfSpellConfig::CheckAsYouType() const
{
    return m_cbInplaceSpell->isChecked();
}

} // namespace pv
