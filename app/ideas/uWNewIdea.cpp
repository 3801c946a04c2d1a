/*
 * Builds the New Idea dialog and loads one idea's kind, date and note into it. EditIdea runs the
 * dialog modally and writes the fields back only on OK. KindItems turns the idea kinds into the
 * list both ideas dialogs offer.
 */
#include "app/ideas/uWNewIdea.h"

#include "app/dialogs/DialogFields.h"
#include "app/document/IdeaLines.h"
#include "common/uPvcDate.h"
#include "platform/qt/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {
namespace {

using platform::ModalResult;

// Smallest starting size; a larger size hint wins.
constexpr QSize kNewIdeaDesignedSize(430, 297);

} // namespace

QStringList KindItems()
{
    QStringList kinds;
    for (const std::string &kind : IdeaKinds())
        kinds << QString::fromStdString(kind);
    return kinds;
}

TfWNewIdea::TfWNewIdea(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWNewIdea"));
    setWindowTitle(QStringLiteral("New Idea"));

    m_memoIdea = MakeMemo("memoIdea", this);
    m_memoIdea->setAccessibleName(QStringLiteral("Note"));
    m_cmbGenre = MakeListCombo("cmbGenre", KindItems(), this);
    m_cmbGenre->setAccessibleName(QStringLiteral("Idea Type"));
    m_edtDate = new OptionalDateEdit(QStringLiteral("select a date"), this);
    m_edtDate->setObjectName(QStringLiteral("edtDate"));
    m_edtDate->setAccessibleName(QStringLiteral("Date"));

    auto *note = new QLabel(QStringLiteral("&Note"), this);
    note->setBuddy(m_memoIdea);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Idea &Type:"), m_cmbGenre);
    fields->addRow(QStringLiteral("&Date:"), m_edtDate);

    m_sBitBtn1 = MakeButton(QStringLiteral("OK"), "sBitBtn1", this);
    // The dialog's default button, so Enter in a field that does not use the key itself presses
    // OK.
    m_sBitBtn1->setDefault(true);
    connect(m_sBitBtn1, &QPushButton::clicked, this, [this] { done(static_cast<int>(ModalResult::Ok)); });
    m_sBitBtn2 = MakeButton(QStringLiteral("Cancel"), "sBitBtn2", this);
    connect(m_sBitBtn2, &QPushButton::clicked, this, &TfWNewIdea::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sBitBtn1);
    buttons->addWidget(m_sBitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_memoIdea, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(kNewIdeaDesignedSize));
}

bool TfWNewIdea::EditIdea(std::string &notes, std::string &kind, std::string &date)
{
    m_cmbGenre->setCurrentText(QString::fromStdString(kind));
    const auto day = TryTextToDate(date);
    // A date text that does not parse shows as no date, so OK without picking one writes back an
    // empty date.
    m_edtDate->SetDate(day ? std::optional<QDate>(ToQDate(*day)) : std::nullopt);
    SetMemoText(*m_memoIdea, QString::fromStdString(notes));
    // Focus starts in the note.
    m_memoIdea->setFocus(Qt::OtherFocusReason);
    if (platform::Dialogs().ExecModal(*this) != static_cast<int>(ModalResult::Ok))
        return false;
    kind = m_cmbGenre->currentText().toStdString();
    const std::optional<QDate> picked = m_edtDate->Date();
    // No picked date gives an empty date text.
    date = picked ? DateToText(FromQDate(*picked)) : std::string();
    // The note's lines are joined again by NoteWithLineEnds before they are handed back.
    notes = NoteWithLineEnds(MemoText(*m_memoIdea).toStdString());
    return true;
}

void TfWNewIdea::reject()
{
    done(static_cast<int>(ModalResult::Cancel));
}

} // namespace pv
