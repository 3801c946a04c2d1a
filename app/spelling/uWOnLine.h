#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

// The On-Line Speller: the suggestions the spelling service gave for a word,
// one of which the writer may pick. The dialog only shows and collects the
// pick; putting it into the text is the caller's business.
namespace pv {

class TfOnLine : public QDialog
{
    Q_OBJECT
public:
    explicit TfOnLine(QWidget *parent);

    void SetSuggestions(const QStringList &lines);
    // The selected line; none when no line is selected.
    std::optional<QString> Chosen() const;

private:
    void lbSpellDblClick();

    QListWidget *m_lbSpell = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

// The program's one On-Line Speller, made at its first use as a window of
// `owner` and reused; while no owner is set, each lookup shows a window of its
// own. nullptr forgets the owner.
void SetProgramOnLineDialogOwner(QWidget *owner);
TfOnLine *ProgramOnLineDialog();

} // namespace pv
