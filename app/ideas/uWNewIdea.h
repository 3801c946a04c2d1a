#pragma once

#include <QDialog>
#include <QStringList>

#include <string>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The New Idea dialog: one idea's note, kind and date, for adding and editing alike.
namespace pv {

class OptionalDateEdit;

class TfWNewIdea : public QDialog
{
    Q_OBJECT
public:
    explicit TfWNewIdea(QWidget *parent);

    // Runs the dialog for one idea: true on OK, with the three texts replaced
    // (the note's lines joined by CR LF, the date as a date text, empty when
    // none was picked); false on Cancel, the texts unchanged.
    bool EditIdea(std::string &notes, std::string &kind, std::string &date);

    // Cancel, Escape and the close box all end with 2, as the callers compare.
    void reject() override;

private:
    QPlainTextEdit *m_memoIdea = nullptr;
    QComboBox *m_cmbGenre = nullptr;
    OptionalDateEdit *m_edtDate = nullptr;
    QPushButton *m_sBitBtn1 = nullptr;
    QPushButton *m_sBitBtn2 = nullptr;
};

// The kinds of idea, as the kind lists of both ideas dialogs offer them.
QStringList KindItems();

} // namespace pv
