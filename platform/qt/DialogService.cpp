#include "platform/qt/DialogService.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <array>

namespace pv::platform {
namespace {

struct MessageBoxLook
{
    DialogKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

constexpr std::array kMessageBoxLooks{
    MessageBoxLook{DialogKind::Information, QMessageBox::Information, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Warning, QMessageBox::Warning, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Error, QMessageBox::Critical, QMessageBox::Ok},
    MessageBoxLook{DialogKind::Question, QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No},
};

const MessageBoxLook *LookOf(DialogKind kind)
{
    for (const auto &look : kMessageBoxLooks) {
        if (look.kind == kind)
            return &look;
    }
    return nullptr;
}

DialogAnswer ShowMessageBox(const MessageBoxLook &look, const DialogRequest &request)
{
    QMessageBox box(look.icon, request.caption, request.text, look.buttons, request.parent);
    box.setObjectName(QStringLiteral("DialogServiceMessageBox"));
    // Texts carry file names and the user's words: "<b>" must show as typed.
    box.setTextFormat(Qt::PlainText);
    if (look.buttons.testFlag(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return {ModalResult::Yes, {}};
    case QMessageBox::No:
        return {ModalResult::No, {}};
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
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return {ModalResult::Cancel, request.initialValue};
    return {ModalResult::Ok, dialog.textValue()};
}

DialogAnswer PickPath(const DialogRequest &request)
{
    QString path;
    switch (request.kind) {
    case DialogKind::OpenFile:
        path = QFileDialog::getOpenFileName(request.parent, request.caption,
                                            request.initialValue, request.filter);
        break;
    case DialogKind::SaveFile:
        path = QFileDialog::getSaveFileName(request.parent, request.caption,
                                            request.initialValue, request.filter);
        break;
    default:
        path = QFileDialog::getExistingDirectory(request.parent, request.caption,
                                                 request.initialValue);
        break;
    }
    if (path.isEmpty())
        return {ModalResult::Cancel, {}};
    return {ModalResult::Ok, path};
}

class ScreenDialogService final : public DialogService
{
public:
    DialogAnswer Ask(const DialogRequest &request) override
    {
        const ModalScope open(*this);
        if (const MessageBoxLook *look = LookOf(request.kind))
            return ShowMessageBox(*look, request);
        if (request.kind == DialogKind::InputText)
            return AskForText(request);
        return PickPath(request);
    }
};

DialogService *&ServiceOverride()
{
    static DialogService *service = nullptr;
    return service;
}

} // namespace

DialogService::~DialogService() = default;

int DialogService::ExecModal(QDialog &dialog)
{
    const ModalScope open(*this);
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
    Dialogs().Ask({kind, caption, text, {}, {}, parent});
}

bool AskYesNo(const QString &caption, const QString &text, QWidget *parent)
{
    return Dialogs().Ask({DialogKind::Question, caption, text, {}, {}, parent}).result
           == ModalResult::Yes;
}

} // namespace pv::platform
