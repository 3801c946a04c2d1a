#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The Find dialog of the Edit menu: the text to find and whether to search
// from the first entry. Made once and reused, so "Find from start" keeps the
// writer's last choice between uses.
namespace pv {

class TfWFind : public QDialog
{
    Q_OBJECT
public:
    explicit TfWFind(QWidget *parent);

    // Shows the dialog with an empty field; the text typed when it ended with
    // "Find", else an empty text.
    QString AskFindText();
    // "Find from start" as it was when the dialog last closed, however it closed.
    bool SearchFromStart() const { return m_searchFromStart; }

    void done(int result) override;

private:
    void FormCloseQuery();

    QLineEdit *m_edtFind = nullptr;
    QCheckBox *m_cbFromStart = nullptr;
    QPushButton *m_btnFind = nullptr;
    QPushButton *m_btnCancel = nullptr;
    bool m_searchFromStart = true;
};

} // namespace pv
