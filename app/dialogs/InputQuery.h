#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;

// The program's own small prompt, message and question window. One form
// serves the three routines below; each routine sets every control it relies
// on, so no use depends on what an earlier one left behind.
namespace pv {

class TfInputquery : public QDialog
{
    Q_OBJECT

public:
    explicit TfInputquery(QWidget *parent = nullptr);

    // Each prepares the form for one use; the caller then shows it modally.
    void PrepareInput(const QString &caption, const QString &prompt, const QString &value);
    void PrepareMessage(const QString &caption, const QString &message, bool withCancel);
    void PrepareQuestion(const QString &caption, const QString &question);

    QString ResultText() const;

    // Cancel, Escape and the close box all end with 2, the cancel result the
    // callers compare with (QDialog would give 0).
    void reject() override;

private:
    QPushButton *AddButton(const char *name, const QString &text, int result);
    void ShowOnly(std::initializer_list<QWidget *> used, QPushButton *defaultButton,
                  QWidget *firstFocus);

    QLabel *m_prompt = nullptr;
    QLabel *m_message = nullptr;
    QLineEdit *m_edtResult = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnYes = nullptr;
    QPushButton *m_btnNo = nullptr;
};

// A one-line text prompt. True when confirmed with OK: `value` then holds the
// typed text (perhaps empty). Otherwise `value` is left as it was.
bool InputText(const QString &caption, const QString &prompt, QString &value);

// A message with OK, and Cancel when asked for; gives the window's result
// unchanged (1 for OK, 2 for Cancel, Escape or the close box).
int ShowMessageText(const QString &caption, const QString &message, bool withCancel = false);
// The same under the caption "Dialog".
int ShowMessageText(const QString &message);

// A Yes/No question: 6 for Yes, 7 for No and for any other way out. The
// window opens on No, so Enter answers No unless the user moved to Yes.
int AskQuestion(const QString &caption, const QString &question);

} // namespace pv
