#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

// The theme chooser: the carried styles and the plain look in one list.
// Picking a row shows it at once over the whole program; keeping or undoing
// that is the caller's business once the dialog has ended.
namespace pv {

// The chooser's rows: the styles of `styleNames` without the system style,
// sorted, after the plain look "<none>".
QStringList SkinChoices(const QStringList &styleNames);

// The row the chooser opens on: the stored style when the stored choice is a
// style and `choices` has it, else the plain look.
QString SkinToSelect(bool useSkins, const QString &visualStyle, const QStringList &choices);

class TfSkin : public QDialog
{
    Q_OBJECT
public:
    explicit TfSkin(QWidget *parent);

    // Fills the list with `choices` and selects `selected`.
    void Prepare(const QStringList &choices, const QString &selected);
    QString ChosenSkin() const;

private:
    // Shows the picked row's look; a name no style has leaves the look as it is.
    void cbSkinNameChange();

    QComboBox *m_cbSkinName = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

} // namespace pv
