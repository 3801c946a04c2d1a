#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDateEdit;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;

// The modal window in which a screenplay's information is entered when the main
// window adds a screenplay or edits the open one's information. It is created
// once and reused: its fields keep their contents between showings unless the
// caller sets them.
namespace pv {

// What the window shows and gives back. The memos' line breaks are CR, as the
// other editors of the program give them; SetInfo takes CR, LF or CR LF.
struct ScreenplayInfo
{
    // Initialised here so that callers may name only the fields they set.
    QString name = {};
    QString author = {};
    QString status = {};
    QString genre = {};
    QString source = {};
    QString overview = {};
    QString notes = {};
    QString feedback = {};
    std::optional<QDate> startDate = {};  // none when the date field is left empty
};

class TfWScreenPlayInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfWScreenPlayInfo(QWidget *parent);

    void SetInfo(const ScreenplayInfo &info);
    ScreenplayInfo Info() const;

    // The names of the screenplays already stored, one name each. A list
    // rather than one "|"-joined text, so a name holding "|" is compared as
    // itself and cannot match across two neighbouring names.
    void SetExistingScreenplayNames(const QStringList &names);
    const QStringList &ExistingScreenplayNames() const { return m_existingScreenplayNames; }
    // The name of the screenplay being edited; empty while adding.
    void SetNameBeforeEdit(const QString &name);
    const QString &NameBeforeEdit() const { return m_nameBeforeEdit; }

    // Shows the window modally through the dialog service: 1 (OK) when it was
    // closed with OK, else 2 (Cancel).
    int ShowScreenplayInfo();

    // Cancel, Escape and the close box all end with 2, the cancel result the
    // callers compare with (QDialog would give 0).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLayout *BuildFields();
    QWidget *BuildMemos();
    QLayout *BuildButtons();
    void FormShow();
    void sBitBtn1Click();
    bool NameIsTaken(const QString &name) const;

    QStringList m_existingScreenplayNames;
    QString m_nameBeforeEdit;

    QLineEdit *m_edtName1 = nullptr;
    QLineEdit *m_edtAuthor1 = nullptr;
    QDateEdit *m_edtDate1 = nullptr;
    QComboBox *m_cmbGenre1 = nullptr;
    QComboBox *m_cmbSource1 = nullptr;
    QLineEdit *m_edtStatus1 = nullptr;
    QTabWidget *m_tsOverview = nullptr;
    QPlainTextEdit *m_memo_Overview1 = nullptr;
    QPlainTextEdit *m_memo_Notes1 = nullptr;
    QPlainTextEdit *m_memo_Feedback1 = nullptr;
    QPushButton *m_sBitBtn1 = nullptr;
    QPushButton *m_sBitBtn2 = nullptr;
};

} // namespace pv
