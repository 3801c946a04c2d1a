/*
 * The On-Line Speller lists the service's suggestions with the first one preselected and reports
 * the selected line after the dialog closes. One dialog is kept for the program through a
 * function-local holder.
 */
#include "app/spelling/uWOnLine.h"

#include "app/dialogs/DialogFields.h"
#include "app/dialogs/FirstUseDialog.h"
#include "platform/qt/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr QSize kOnLineDesignedSize(327, 368);
constexpr QSize kDesignedListSize(289, 269);

} // namespace

TfOnLine::TfOnLine(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fOnLine"));
    setWindowTitle(QStringLiteral("On-Line Speller"));

    m_lbSpell = new QListWidget(this);
    m_lbSpell->setObjectName(QStringLiteral("lbSpell"));
    m_lbSpell->setAccessibleName(QStringLiteral("Suggestions"));
    m_lbSpell->setMinimumSize(kDesignedListSize);
    auto *label = new QLabel(QStringLiteral("Suggestions: "), this);
    label->setBuddy(m_lbSpell);
    connect(m_lbSpell, &QListWidget::itemDoubleClicked, this, [this] { lbSpellDblClick(); });

    const OkCancelRow buttons = MakeOkCancelRow(*this);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_lbSpell, 1);
    layout->addLayout(buttons.layout);
    // At least the designed size, with the list kept at its designed minimum.
    resize(sizeHint().expandedTo(kOnLineDesignedSize));
}

void TfOnLine::SetSuggestions(const QStringList &lines)
{
    m_lbSpell->clear();
    m_lbSpell->addItems(lines);
    // Preselecting the first line means that OK without a pick gives the best suggestion; an empty
    // list leaves Chosen empty.
    if (!lines.isEmpty())
        m_lbSpell->setCurrentRow(0);
}

std::optional<QString> TfOnLine::Chosen() const
{
    const QList<QListWidgetItem *> selected = m_lbSpell->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Only the first selected item counts.
    return selected.first()->text();
}

void TfOnLine::lbSpellDblClick()
{
    // A double-click acts as a click on OK, so the dialog closes the same way.
    m_btnOK->click();
}

namespace {

FirstUseDialog<TfOnLine> &ProgramOnLine()
{
    static FirstUseDialog<TfOnLine> dialog;
    return dialog;
}

} // namespace

void SetProgramOnLineDialogOwner(QWidget *owner)
{
    ProgramOnLine().SetOwner(owner);
}

TfOnLine *ProgramOnLineDialog()
{
    return ProgramOnLine().Get();
}

} // namespace pv
