/*
 * A modal Find dialog that is built once and reused. AskFindText clears and focuses the field,
 * runs the dialog through the platform dialog service, and returns the typed text only when the
 * dialog ends with ModalResult::Ok. Every close passes through the done override, which copies the
 * "Find from start" box into m_searchFromStart before Qt closes the dialog. SearchFromStart can
 * therefore be read after AskFindText returns, whatever button closed it.
 */
#include "app/editing/uWFind.h"

#include "app/dialogs/DialogFields.h"
#include "platform/qt/DialogService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {
namespace {

using platform::ModalResult;

constexpr int kFieldWidthInChars = 40;

} // namespace

TfWFind::TfWFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWFind"));
    setWindowTitle(QStringLiteral("Find"));

    m_edtFind = new QLineEdit(this);
    m_edtFind->setObjectName(QStringLiteral("edtFind"));
    // Makes the field about 40 average characters of its own font wide at the least.
    m_edtFind->setMinimumWidth(m_edtFind->fontMetrics().averageCharWidth() * kFieldWidthInChars);
    auto *label = new QLabel(QStringLiteral("Enter text to find."), this);
    label->setBuddy(m_edtFind);
    m_edtFind->setAccessibleName(QStringLiteral("Text to find"));
    m_cbFromStart = new QCheckBox(QStringLiteral("Find from start"), this);
    m_cbFromStart->setObjectName(QStringLiteral("cbFromStart"));
    m_cbFromStart->setChecked(true);

    // Enter in the field finds: "Find" is the default button, Cancel never is.
    m_btnFind = MakeButton(QStringLiteral("Find"), "btnFind", this);
    m_btnFind->setDefault(true);
    // Ends with ModalResult::Ok, the only result AskFindText answers with the field's text.
    connect(m_btnFind, &QPushButton::clicked, this, [this] { done(static_cast<int>(ModalResult::Ok)); });
    m_btnCancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", this);
    // Without this, Cancel would become the default while it has focus, and Enter would then
    // cancel instead of find.
    m_btnCancel->setAutoDefault(false);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnFind);
    buttons->addWidget(m_btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edtFind);
    layout->addWidget(m_cbFromStart);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size hint, so the writer cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfWFind::AskFindText()
{
    // The dialog is reused, so the text of the last search is cleared before each showing.
    m_edtFind->clear();
    m_edtFind->setFocus();
    if (platform::Dialogs().ExecModal(*this) != static_cast<int>(ModalResult::Ok))
        return {};
    return m_edtFind->text();
}

// Every way of closing ends here: Find, Cancel, Escape and the close box.
void TfWFind::done(int result)
{
    // Runs before QDialog::done, so the box's state is stored before the modal run returns to
    // AskFindText.
    FormCloseQuery();
    QDialog::done(result);
}

void TfWFind::FormCloseQuery()
{
    m_searchFromStart = m_cbFromStart->isChecked();
}

} // namespace pv
