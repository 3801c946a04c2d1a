#pragma once

#include "app/spelling/DictionaryChoice.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

// The spelling settings: the main dictionary, from those installed in the
// program folder, and checking as you type. The dialog only shows and
// collects the choice; storing it is the caller's business.
namespace pv {

class TfSpellConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfSpellConfig(QWidget *parent);

    // The dictionary selected when the dialog was confirmed; none when
    // nothing could be selected.
    std::optional<InstalledDictionary> ChosenDictionary() const;
    bool CheckAsYouType() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Refills the dialog from the program folder and the settings at every showing.
    void FormShow();

    QComboBox *m_cmbDict = nullptr;
    QCheckBox *m_cbInplaceSpell = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    std::vector<InstalledDictionary> m_dictionaries;
};

} // namespace pv
