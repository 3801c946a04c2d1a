#include "app/dialogs/InputQuery.h"

#include "platform/qt/DialogService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pv {
namespace {

using platform::ModalResult;

// Wide enough for the program's prompts and messages at the usual font; a
// longer message wraps into more lines instead of widening the window.
constexpr int kContentWidthInChars = 56;

int ContentWidth(const QFontMetrics &metrics)
{
    return metrics.averageCharWidth() * kContentWidthInChars;
}

// A word that cannot be broken (a folder path, say) widens the message up to
// most of the screen rather than being cut off at the window's edge.
int MessageWidth(const QString &message, const QFontMetrics &metrics, const QScreen *screen)
{
    int widestWord = 0;
    for (const QString &word : message.split(QRegularExpression(QStringLiteral("\\s+")),
                                             Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    const int screenBound = screen ? screen->availableGeometry().width() * 3 / 4 : widestWord;
    return std::max(ContentWidth(metrics), std::min(widestWord, screenBound));
}

QLabel *MakeLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The texts carry the user's words and file names: "<b>" must show as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The form lives from its first use until the application object goes, so it
// is never destroyed after the widgets' world has been torn down.
TfInputquery &SharedInputquery()
{
    static QPointer<TfInputquery> fInputquery;
    if (!fInputquery) {
        fInputquery = new TfInputquery;
        qAddPostRoutine([] { delete fInputquery.data(); });
    }
    return *fInputquery;
}

template<class Use>
auto WithInputquery(Use use)
{
    TfInputquery &shared = SharedInputquery();
    if (!shared.isVisible())
        return use(shared);
    // Asked again while the shared form is still open (a question raised under
    // another one): rewriting that form would change it under the user's eyes.
    TfInputquery nested;
    return use(nested);
}

} // namespace

TfInputquery::TfInputquery(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fInputquery"));
    setWindowTitle(QStringLiteral("Input Query"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    m_prompt = MakeLabel("lblPrompt", this);
    m_message = MakeLabel("lblMessage", this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_edtResult = new QLineEdit(this);
    m_edtResult->setObjectName(QStringLiteral("edtResult"));
    m_edtResult->setMinimumWidth(ContentWidth(fontMetrics()));

    m_btnYes = AddButton("btnYes", tr("Yes"), ResultOf(ModalResult::Yes));
    m_btnNo = AddButton("btnNo", tr("No"), ResultOf(ModalResult::No));
    m_btnCancel = AddButton("btnCancel", tr("Cancel"), ResultOf(ModalResult::Cancel));
    m_btnOK = AddButton("btnOK", tr("OK"), ResultOf(ModalResult::Ok));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_btnYes, m_btnNo, m_btnCancel, m_btnOK})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    // Fitted to what each use shows: a dialog border, never resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edtResult);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
}

QPushButton *TfInputquery::AddButton(const char *name, const QString &text, int result)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void TfInputquery::ShowOnly(std::initializer_list<QWidget *> used, QPushButton *defaultButton,
                            QWidget *firstFocus)
{
    QWidget *const all[] = {m_prompt, m_edtResult, m_message, m_btnOK, m_btnCancel, m_btnYes, m_btnNo};
    for (QWidget *control : all)
        control->setVisible(std::find(used.begin(), used.end(), control) != used.end());
    // Enter presses the focused button, else the default one. Both are set
    // afresh: the button a user tabbed to in an earlier use keeps neither.
    for (QPushButton *button : {m_btnOK, m_btnCancel, m_btnYes, m_btnNo})
        button->setDefault(button == defaultButton);
    firstFocus->setFocus(Qt::OtherFocusReason);
}

void TfInputquery::PrepareInput(const QString &caption, const QString &prompt, const QString &value)
{
    setWindowTitle(caption);
    m_prompt->setText(prompt);
    m_edtResult->setEchoMode(QLineEdit::Normal);
    m_edtResult->setText(value);
    m_edtResult->selectAll();
    ShowOnly({m_prompt, m_edtResult, m_btnOK, m_btnCancel}, m_btnOK, m_edtResult);
}

void TfInputquery::PrepareMessage(const QString &caption, const QString &message, bool withCancel)
{
    setWindowTitle(caption);
    m_message->setText(message);
    m_message->setFixedWidth(MessageWidth(message, m_message->fontMetrics(), screen()));
    if (withCancel)
        ShowOnly({m_message, m_btnOK, m_btnCancel}, m_btnOK, m_btnOK);
    else
        ShowOnly({m_message, m_btnOK}, m_btnOK, m_btnOK);
}

void TfInputquery::PrepareQuestion(const QString &caption, const QString &question)
{
    setWindowTitle(caption);
    m_message->setText(question);
    m_message->setFixedWidth(MessageWidth(question, m_message->fontMetrics(), screen()));
    ShowOnly({m_message, m_btnYes, m_btnNo}, m_btnNo, m_btnNo);
}

QString TfInputquery::ResultText() const
{
    return m_edtResult->text();
}

void TfInputquery::reject()
{
    done(ResultOf(ModalResult::Cancel));
}

bool InputText(const QString &caption, const QString &prompt, QString &value)
{
    return WithInputquery([&](TfInputquery &form) {
        form.PrepareInput(caption, prompt, value);
        if (platform::Dialogs().ExecModal(form) != ResultOf(ModalResult::Ok))
            return false;
        value = form.ResultText();
        return true;
    });
}

int ShowMessageText(const QString &caption, const QString &message, bool withCancel)
{
    return WithInputquery([&](TfInputquery &form) {
        form.PrepareMessage(caption, message, withCancel);
        return platform::Dialogs().ExecModal(form);
    });
}

int ShowMessageText(const QString &message)
{
    return ShowMessageText(QStringLiteral("Dialog"), message);
}

int AskQuestion(const QString &caption, const QString &question)
{
    return WithInputquery([&](TfInputquery &form) {
        form.PrepareQuestion(caption, question);
        const int result = platform::Dialogs().ExecModal(form);
        const bool confirmed = result == ResultOf(ModalResult::Yes)
                               || result == ResultOf(ModalResult::Ok);
        return ResultOf(confirmed ? ModalResult::Yes : ModalResult::No);
    });
}

} // namespace pv
