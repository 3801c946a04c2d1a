/*
 * Routes every request through Dialogs(), which returns the test override when one is set and
 * otherwise a static ScreenDialogService. Ask sends the four message-box kinds to ShowMessageBox,
 * InputText to AskForText, Folder to PickFolder, and every other kind to PickFiles. Ask and
 * ExecModal each hold two scoped objects for the whole run of the dialog. A ModalScope makes
 * OpenModalCount count it, and an ActivationComesBack reactivates the previously active window
 * when the dialog ends. The shorthands fill the leading fields of a DialogRequest and read only
 * the result.
 */
#include "platform/qt/DialogService.h"

#include "platform/qt/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <array>

namespace pv::platform {
namespace {

// One row per kind shown as a QMessageBox. Kinds without a row take another dialog in Ask.
struct MessageBoxLook
{
    DialogKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Only Question gets two buttons; the other three rows differ only in their icon.
constexpr std::array kMessageBoxLooks{
    MessageBoxLook{DialogKind::Information, QMessageBox::Information, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Warning, QMessageBox::Warning, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Error, QMessageBox::Critical, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Question, QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No},
};

// A linear search over four rows. A nullptr tells Ask that the kind is not a message box.
const MessageBoxLook *LookOf(DialogKind kind)
{
    for (const auto &look : kMessageBoxLooks) {
        if (look.kind == kind)
            return &look;
    }
    return nullptr;
}

// A message box whose question is answered only by its buttons: Escape and
// the close box leave it without an answer instead of taking No for one, so
// a No that throws work away is never given by a slip of the hand.
class QuestionBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // Rejecting here leaves clickedButton null, which ShowMessageBox reads as "no answer".
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel))
            reject();
        else
            QMessageBox::keyPressEvent(event);
    }

    // The close event is accepted so the box still closes, and reject again leaves no clicked
    // button.
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        reject();
    }
};

// The window that was active when a dialog opened is active again once it
// has closed. A window manager would see to that; without one the keyboard
// focus falls back to the screen's root, and the window's shortcuts stay deaf
// until it is clicked.
class ActivationComesBack
{
public:
    // `owner` stands in when no window on screen is active (the focus was
    // lost already, or went with a window that has just closed).
    explicit ActivationComesBack(QWidget *owner) : m_window(QApplication::activeWindow())
    {
        // With neither an active visible window nor an owner, m_window stays null and the
        // destructor does nothing.
        if ((!m_window || !m_window->isVisible()) && owner)
            m_window = owner->window();
    }
    // Runs after exec has returned. It does nothing when the window is hidden, gone or already
    // active again.
    ~ActivationComesBack()
    {
        if (m_window && m_window->isVisible() && QApplication::activeWindow() != m_window)
            m_window->activateWindow();
    }
    ActivationComesBack(const ActivationComesBack &) = delete;
    ActivationComesBack &operator=(const ActivationComesBack &) = delete;

private:
    // QPointer becomes null if the window is deleted while the dialog is open, so the destructor
    // never touches a dead widget.
    QPointer<QWidget> m_window;
};

DialogAnswer ShowMessageBox(const MessageBoxLook &look, const DialogRequest &request)
{
    QuestionBox box(look.icon, request.caption, request.text, look.buttons, request.parent);
    box.setObjectName(QStringLiteral("DialogServiceMessageBox"));
    // Texts carry file names and the user's words: "<b>" must show as typed.
    box.setTextFormat(Qt::PlainText);
    // Any openOn other than No makes Yes the default button.
    if (request.kind == DialogKind::Question)
        box.setDefaultButton(request.openOn == ModalResult::No ? QMessageBox::No : QMessageBox::Yes);
    box.exec();
    // A null clicked button comes only from Escape or the close box. An OK-only box reports Ok,
    // since it has no other answer. A Question box (Yes|No) reports Cancel.
    if (box.clickedButton() == nullptr)
        return {look.buttons.testFlag(QMessageBox::Ok) ? ModalResult::Ok : ModalResult::Cancel, {}};
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return {ModalResult::Yes, {}};
    case QMessageBox::No:
        return {ModalResult::No, {}};
    // Covers the Ok button of the three one-button kinds.
    default:
        return {ModalResult::Ok, {}};
    }
}

DialogAnswer AskForText(const DialogRequest &request)
{
    QInputDialog dialog(request.parent);
    dialog.setObjectName(QStringLiteral("DialogServiceInputDialog"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.text);
    dialog.setTextValue(request.initialValue);
    // Only the first QLabel child is made plain text, which is the prompt label the dialog
    // creates.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // A cancelled prompt gives back the initial value rather than an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return {ModalResult::Cancel, request.initialValue};
    return {ModalResult::Ok, dialog.textValue()};
}

DialogAnswer PickFolder(const DialogRequest &request)
{
    // The static picker gives an empty path when cancelled, so empty is read as Cancel.
    const QString path = QFileDialog::getExistingDirectory(request.parent, request.caption,
                                                           request.initialValue);
    if (path.isEmpty())
        return {ModalResult::Cancel, {}};
    return {ModalResult::Ok, path};
}

DialogAnswer PickFiles(const DialogRequest &request)
{
    QFileDialog dialog(request.parent, request.caption);
    dialog.setObjectName(QStringLiteral("DialogServiceFileDialog"));
    const bool saving = request.kind == DialogKind::SaveFile;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows a file that does not exist yet. Opening needs existing files, one or several
    // depending on multipleFiles.
    dialog.setFileMode(saving                  ? QFileDialog::AnyFile
                       : request.multipleFiles ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
    // The picker's own overwrite question is turned off only when the caller asks one itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, request.callerAsksOverwrite);
    // Empty parts are dropped, so an empty filter sets no name filters and the dialog keeps its
    // default.
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // A folder is opened as it is. Any other non-empty value is taken as a file path: its folder
    // is opened and its name preselected, even if the file does not exist.
    const QFileInfo start(request.initialValue);
    if (!request.initialValue.isEmpty() && start.isDir()) {
        dialog.setDirectory(request.initialValue);
    } else if (!request.initialValue.isEmpty()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    // Counted from 1. With "Text (*.txt);;All (*)", index 2 selects "All (*)", while 0 or 3 leaves
    // the first.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {ModalResult::Cancel, {}};
    DialogAnswer answer{ModalResult::Ok, dialog.selectedFiles().constFirst()};
    // indexOf gives -1 for a filter not in the list, so the answer's index is then 0.
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    answer.files = dialog.selectedFiles();
    return answer;
}

class ScreenDialogService final : public DialogService
{
public:
    DialogAnswer Ask(const DialogRequest &request) override
    {
        // Declared before the ModalScope, so it is destroyed after it: the count has already
        // dropped when the window is reactivated.
        const ActivationComesBack activation(request.parent);
        const ModalScope open(*this);
        if (const MessageBoxLook *look = LookOf(request.kind))
            return ShowMessageBox(*look, request);
        if (request.kind == DialogKind::InputText)
            return AskForText(request);
        if (request.kind == DialogKind::Folder)
            return PickFolder(request);
        return PickFiles(request);
    }
};

// A reference to a function-local static, so SetDialogServiceForTesting can write the pointer that
// Dialogs reads.
DialogService *&ServiceOverride()
{
    static DialogService *service = nullptr;
    return service;
}

} // namespace

DialogService::~DialogService() = default;

// Holds the same two scopes as Ask; the dialog is placed by CentreUnlessPlaced just before it
// runs.
int DialogService::ExecModal(QDialog &dialog)
{
    const ActivationComesBack activation(dialog.parentWidget());
    const ModalScope open(*this);
    CentreUnlessPlaced(dialog);
    return dialog.exec();
}

DialogService &Dialogs()
{
    static ScreenDialogService screenService;
    DialogService *override = ServiceOverride();
    return override ? *override : screenService;
}

void SetDialogServiceForTesting(DialogService *service)
{
    ServiceOverride() = service;
}

void ShowMessage(DialogKind kind, const QString &caption, const QString &text, QWidget *parent)
{
    // Aggregate order: kind, caption, text, an empty initialValue and filter, then parent.
    Dialogs().Ask({kind, caption, text, {}, {}, parent});
}

bool AskYesNo(const QString &caption, const QString &text, QWidget *parent)
{
    // Cancel, from Escape or the close box, counts as not Yes.
    return Dialogs().Ask({DialogKind::Question, caption, text, {}, {}, parent}).result
           == ModalResult::Yes;
}

ModalResult AskGuardingQuestion(const QString &caption, const QString &text, ModalResult losing,
                                QWidget *parent)
{
    DialogRequest question{DialogKind::Question, caption, text, {}, {}, parent};
    // Opens on whichever answer is not `losing`. Losing No opens on Yes, and losing Yes opens on
    // No. A `losing` that is neither also opens on Yes.
    question.openOn = losing == ModalResult::Yes ? ModalResult::No : ModalResult::Yes;
    return Dialogs().Ask(question).result;
}

} // namespace pv::platform
