#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

// The Spelling dialog: a word the library does not accept, its suggestions,
// and what the writer does with it. The dialog only asks; the check acts.
namespace pv {

// The dialog's results, as the check compares them.
enum class SpellAnswer { Add = 1, Ignore = 2, Stop = 3, Replace = 4 };

class TfSpell : public QDialog
{
    Q_OBJECT
public:
    explicit TfSpell(QWidget *parent);

    // Shows the word and its suggestions; Replace is offered only when the text may be changed.
    void Prepare(const QString &word, const QStringList &suggestions, bool replaceAllowed);
    // Places the dialog over its owner window but off the area (global
    // coordinates), so that the word asked about stays in sight.
    void KeepClearOf(const QRect &area);
    // The word as the writer left it in the field.
    QString ChosenWord() const;

    // Escape and the close box ignore the word, as the Ignore button does.
    void reject() override;

private:
    void btnReplaceClick();
    void WordListDblClick();
    void sBitBtn1Click();
    void FillSuggestions(const QStringList &suggestions);
    void End(SpellAnswer answer);

    QLineEdit *m_Word = nullptr;
    QListWidget *m_WordList = nullptr;
    QPushButton *m_btnReplace = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnIgnore = nullptr;
    QPushButton *m_btnStop = nullptr;
    QPushButton *m_sBitBtn1 = nullptr;
};

// The program's one Spelling dialog, made at its first use as a window of
// `owner` and reused; checks make their own while no owner is set. nullptr
// forgets the owner.
void SetProgramSpellDialogOwner(QWidget *owner);
TfSpell *ProgramSpellDialog();

// Asks about `word` in `dialog`, modally; `word` becomes what the writer left
// in the field.
SpellAnswer ShowSpellDialog(TfSpell &dialog, QString &word, const QStringList &suggestions, bool replaceAllowed);

} // namespace pv
