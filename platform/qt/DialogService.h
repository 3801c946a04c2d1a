#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The one road to the user's attention: every question, message, input prompt,
// file and folder picker and modal window of the program goes through
// Dialogs(). Tests put a scripted service in its place (ScriptedDialogs) that
// answers without showing anything, and autosave asks OpenModalCount() so it
// never saves under an open question.
namespace pv::platform {

// The answers' numbers are the ones the program's forms compare with.
enum class ModalResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The number a form's exec() returns for an answer.
constexpr int ResultOf(ModalResult result)
{
    return static_cast<int>(result);
}

enum class DialogKind {
    Information,  // one OK button
    Warning,      // one OK button
    Error,        // one OK button
    Question,     // Yes and No, the question icon; Escape and the close box
                  // answer neither (Cancel)
    InputText,    // a line of text: `text` is the prompt, `initialValue` the start
    OpenFile,     // `initialValue` the start folder or file, `filter` as QFileDialog takes it
    SaveFile,
    Folder,       // `initialValue` the start folder
};

struct DialogRequest
{
    // Initialised here so that callers may name only the leading fields.
    DialogKind kind = DialogKind::Information;
    QString caption = {};
    QString text = {};
    QString initialValue = {};
    QString filter = {};
    QWidget *parent = nullptr;  // the owner window; none makes it modal to the program
    // File pickers: the filter shown first, counted from 1 among the ";;"
    // separated filters (0 or out of range: the first).
    int filterIndex = 0;
    // OpenFile: several files may be chosen.
    bool multipleFiles = false;
    // SaveFile: the caller asks its own question before replacing a file, so
    // the picker asks none.
    bool callerAsksOverwrite = false;
    // Question: the answer it opens on, which Enter gives unless the user
    // moves to the other button.
    ModalResult openOn = ModalResult::Yes;
};

struct DialogAnswer
{
    ModalResult result = ModalResult::Cancel;
    // The typed text or chosen path when the result is Ok; for a cancelled
    // input prompt its initial value, as the program's input boxes leave it.
    QString text = {};
    // File pickers: the filter in use when the user chose, counted from 1.
    int filterIndex = 0;
    // OpenFile with multipleFiles: every chosen file, in the dialog's order
    // (`text` holds the first). A scripted answer that leaves it empty stands
    // for the one file of `text`.
    QStringList files = {};
};

class DialogService
{
public:
    DialogService() = default;
    virtual ~DialogService();
    DialogService(const DialogService &) = delete;
    DialogService &operator=(const DialogService &) = delete;

    virtual DialogAnswer Ask(const DialogRequest &request) = 0;

    // Runs `dialog` modally and returns its result (QDialog::Accepted,
    // QDialog::Rejected or the code given to done()). Do not pass a dialog that
    // deletes itself on close.
    virtual int ExecModal(QDialog &dialog);

    // How many questions and modal windows are open right now.
    int OpenModalCount() const { return m_openModals; }

protected:
    // Counts one open modal for as long as it lives.
    class ModalScope
    {
    public:
        explicit ModalScope(DialogService &service) : m_service(service) { ++m_service.m_openModals; }
        ~ModalScope() { --m_service.m_openModals; }
        ModalScope(const ModalScope &) = delete;
        ModalScope &operator=(const ModalScope &) = delete;

    private:
        DialogService &m_service;
    };

private:
    int m_openModals = 0;
};

// The service in use: the one shown on screen unless a test replaced it.
DialogService &Dialogs();

// Replaces the service until called again; nullptr brings back the real one.
// The caller keeps the service alive while it is in use.
void SetDialogServiceForTesting(DialogService *service);

// Shorthands for the common boxes.
void ShowMessage(DialogKind kind, const QString &caption, const QString &text,
                 QWidget *parent = nullptr);
// True only for Yes: No and a question left without an answer are both "no".
bool AskYesNo(const QString &caption, const QString &text, QWidget *parent = nullptr);

// A question that stands between the writer and the loss of their text, of
// which `losing` (Yes or No) is the answer that lets the text go. It opens on
// the other answer, so Enter never loses anything, and Escape and the close
// box give Cancel: the caller goes back to the text. Gives Yes, No or Cancel.
ModalResult AskGuardingQuestion(const QString &caption, const QString &text, ModalResult losing,
                                QWidget *parent);

} // namespace pv::platform
