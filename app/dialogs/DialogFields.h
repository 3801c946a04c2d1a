#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <optional>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Fields the program's dialogs share: a date that may be left empty, a memo
// that gives its line breaks back as CR, and lists that suggest without limiting.
namespace pv {

// A date edit with a calendar that may also be empty: it then shows
// `emptyText`. Delete or Backspace over the whole selected text empties it; a
// date typed over it replaces it whole; stepping or opening the calendar from
// empty starts at today.
class OptionalDateEdit final : public QDateEdit
{
public:
    OptionalDateEdit(const QString &emptyText, QWidget *parent);

    std::optional<QDate> Date() const;
    void SetDate(const std::optional<QDate> &value);
    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool WholeTextSelected() const;

    // The last key was a digit that filled its part, and the field moved on.
    bool m_movedOnByItself = false;
};

// Today by the program's clock, so tests with a fixed clock see their day.
QDate TodayDate();

// Between the program's date numbers (days since 30 December 1899) and QDate.
QDate ToQDate(double dateNumber);
double FromQDate(const QDate &date);

QLineEdit *MakeLineEdit(const char *name, QWidget *parent);
QPushButton *MakeButton(const QString &caption, const char *name, QWidget *parent);

// The foot of a dialog: OK and Cancel at the right of a row of their own. OK
// ("btnOK") is the default button and closes the dialog with ModalResult::Ok;
// Cancel ("btnCancel") rejects it. The caller puts the row into its layout.
struct OkCancelRow
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *layout = nullptr;
};
OkCancelRow MakeOkCancelRow(QDialog &dialog);

// An editable list: its items are suggestions, any typed text is taken.
QComboBox *MakeListCombo(const char *name, const QStringList &items, QWidget *parent);

QPlainTextEdit *MakeMemo(const char *name, QWidget *parent);
// The memo's text with every line break as CR; no-break spaces stay as they are.
QString MemoText(const QPlainTextEdit &memo);
// Shows a text; CR, LF and CR LF all break lines.
void SetMemoText(QPlainTextEdit &memo, QString text);

} // namespace pv
