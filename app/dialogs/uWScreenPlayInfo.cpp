/*
 * Builds and runs the modal window for a screenplay's name, author, start date, genre, source,
 * status and three memos. The constructor lays out the fields, a tab widget of memos and OK/Cancel
 * buttons; SetInfo fills them and Info reads them back into a ScreenplayInfo. Before showing the
 * window, the caller hands in the stored names and the name being edited. OK checks the typed name
 * against them and closes with the OK result only when it does not clash, while every other way
 * out ends with the Cancel result.
 */
#include "app/dialogs/uWScreenPlayInfo.h"

#include "app/dialogs/DialogFields.h"

#include "common/TextCase.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDate.h"
#include "platform/qt/DialogService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace pv {
namespace {

using platform::ModalResult;

const char *const kGenreItems[] = {
    "Action",      "Adventure",         "Animation",     "Anime",           "Chick Lit",
    "Comedy",      "Coming of Age",     "Crime/Detective", "Documentary",   "Drama",
    "Dramedy",     "Ensemble",          "Fantasy",       "Film Noir",       "Horror",
    "Independent", "Musical",           "Mystery",       "Outdoors/Wildlife", "Romance",
    "Romantic Comedy", "Sci-fi",        "Thriller",      "War",
};

const char *const kSourceItems[] = {
    "Article - Magazine", "Article - Newspaper", "Book/Story", "Original Idea",
    "Personal Contact",   "Remake",              "True Story", "Website",
};

// The story database keeps no feedback (the files older builds read stay as
// they are), so the page says where it is kept, where the writer types it.
constexpr char kFeedbackKeptMessage[] =
    "Feedback is not kept in the story database: it stays only while this screenplay is open, and "
    "goes into the Plotvane file you export (File > Export Plotvane File).";

// A memo's page with a word-wrapped notice above it.
QWidget *WithNotice(QPlainTextEdit &memo, const char *notice)
{
    // The page takes the memo's parent for now; adding it as a tab places it in the tab widget,
    // and the layout below moves the memo onto the page.
    auto *page = new QWidget(memo.parentWidget());
    auto *label = new QLabel(QString::fromUtf8(notice), page);
    label->setObjectName(QStringLiteral("lblNotice"));
    label->setWordWrap(true);
    label->setMargin(4);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // Stretch factor 1 gives the memo all the height the notice does not need.
    layout->addWidget(&memo, 1);
    return page;
}

constexpr char kNameTakenMessage[] =
    "The selected Screen Play name already exists. Please create a different name.";

// The downcast holds because BuildFields creates m_edtDate1 as an OptionalDateEdit; any other
// QDateEdit put there would break it.
OptionalDateEdit &DateField(QDateEdit &edit)
{
    return static_cast<OptionalDateEdit &>(edit);
}

// Builds combo items from a fixed table, with N taken from the array's size.
template<std::size_t N>
QStringList Items(const char *const (&items)[N])
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The size the window had in the designer; more when the fonts need it.
constexpr QSize kScreenPlayInfoDesignedSize(363, 527);

} // namespace

TfWScreenPlayInfo::TfWScreenPlayInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWScreenPlayInfo"));
    setWindowTitle(QStringLiteral("Screenplay Info"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(BuildFields());
    layout->addWidget(BuildMemos(), 1);
    layout->addLayout(BuildButtons());
    // The window keeps a fixed size, the larger of the layout's hint and the designed size in each
    // direction: a hint of 400 x 480 gives 400 x 527.
    setFixedSize(sizeHint().expandedTo(kScreenPlayInfoDesignedSize));
}

QLayout *TfWScreenPlayInfo::BuildFields()
{
    m_edtName1 = MakeLineEdit("edtName1", this);
    m_edtAuthor1 = MakeLineEdit("edtAuthor1", this);
    m_edtDate1 = new OptionalDateEdit(QLatin1String(" "), this);
    m_edtDate1->setObjectName(QStringLiteral("edtDate1"));
    m_cmbGenre1 = MakeListCombo("cmbGenre1", Items(kGenreItems), this);
    m_cmbSource1 = MakeListCombo("cmbSource1", Items(kSourceItems), this);
    m_edtStatus1 = MakeLineEdit("edtStatus1", this);

    // The "&" marks the mnemonic; QFormLayout turns each text into a label whose buddy is the
    // field, so Alt with that letter moves focus to the field.
    const struct
    {
        const char *label;
        QWidget *field;
    } rows[] = {
        {"&Name:", m_edtName1},     {"&Author(s):", m_edtAuthor1}, {"Start &Date:", m_edtDate1},
        {"&Genre:", m_cmbGenre1},   {"S&ource:", m_cmbSource1},    {"S&tatus:", m_edtStatus1},
    };
    auto *form = new QFormLayout;
    for (const auto &row : rows)
        form->addRow(QString::fromUtf8(row.label), row.field);
    return form;
}

QWidget *TfWScreenPlayInfo::BuildMemos()
{
    m_tsOverview = new QTabWidget(this);
    m_tsOverview->setObjectName(QStringLiteral("tsOverview"));
    const struct
    {
        const char *name;
        const char *title;
        // A pointer to member, so one loop both creates each memo and stores it in its field.
        QPlainTextEdit *TfWScreenPlayInfo::*memo;
        const char *notice; // said above the memo, when there is something to say
    } pages[] = {
        {"memo_Overview1", "Overview", &TfWScreenPlayInfo::m_memo_Overview1, nullptr},
        {"memo_Notes1", "Notes", &TfWScreenPlayInfo::m_memo_Notes1, nullptr},
        {"memo_Feedback1", "Feedback", &TfWScreenPlayInfo::m_memo_Feedback1, kFeedbackKeptMessage},
    };
    for (const auto &page : pages) {
        QPlainTextEdit *memo = this->*page.memo = MakeMemo(page.name, m_tsOverview);
        // Only the feedback page, the one with a notice, is wrapped in a page of its own; the
        // other memos are tabs themselves.
        m_tsOverview->addTab(page.notice ? WithNotice(*memo, page.notice) : memo, QString::fromUtf8(page.title));
    }
    return m_tsOverview;
}

QLayout *TfWScreenPlayInfo::BuildButtons()
{
    m_sBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    m_sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    // As the default button, OK answers Enter pressed in the fields.
    m_sBitBtn1->setDefault(true);
    // Goes through the name check rather than closing straight away.
    connect(m_sBitBtn1, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });

    m_sBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    m_sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    connect(m_sBitBtn2, &QPushButton::clicked, this, [this] { reject(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sBitBtn1);
    buttons->addWidget(m_sBitBtn2);
    return buttons;
}

void TfWScreenPlayInfo::SetInfo(const ScreenplayInfo &info)
{
    m_edtName1->setText(info.name);
    m_edtAuthor1->setText(info.author);
    DateField(*m_edtDate1).SetDate(info.startDate);
    // On an editable combo this sets its text; lineEdit() is null for a combo that is not
    // editable, which is why the loop below checks each field.
    m_cmbGenre1->setCurrentText(info.genre);
    m_cmbSource1->setCurrentText(info.source);
    m_edtStatus1->setText(info.status);
    SetMemoText(*m_memo_Overview1, info.overview);
    SetMemoText(*m_memo_Notes1, info.notes);
    SetMemoText(*m_memo_Feedback1, info.feedback);
    // A text longer than its field shows its beginning, not its end.
    for (QLineEdit *field : {m_edtName1, m_edtAuthor1, m_edtStatus1, m_cmbGenre1->lineEdit(),
                             m_cmbSource1->lineEdit()})
        if (field)
            field->setCursorPosition(0);
}

ScreenplayInfo TfWScreenPlayInfo::Info() const
{
    ScreenplayInfo info;
    info.name = m_edtName1->text();
    info.author = m_edtAuthor1->text();
    info.status = m_edtStatus1->text();
    info.genre = m_cmbGenre1->currentText();
    info.source = m_cmbSource1->currentText();
    info.overview = MemoText(*m_memo_Overview1);
    info.notes = MemoText(*m_memo_Notes1);
    info.feedback = MemoText(*m_memo_Feedback1);
    info.startDate = DateField(*m_edtDate1).Date();
    return info;
}

void TfWScreenPlayInfo::SetExistingScreenplayNames(const QStringList &names)
{
    m_existingScreenplayNames = names;
}

void TfWScreenPlayInfo::SetNameBeforeEdit(const QString &name)
{
    m_nameBeforeEdit = name;
}

// Any result other than OK, from whatever closed the window, is reported as Cancel.
int TfWScreenPlayInfo::ShowScreenplayInfo()
{
    const int result = platform::Dialogs().ExecModal(*this);
    return result == ResultOf(ModalResult::Ok) ? ResultOf(ModalResult::Ok)
                                               : ResultOf(ModalResult::Cancel);
}

void TfWScreenPlayInfo::reject()
{
    done(ResultOf(ModalResult::Cancel));
}

// Spontaneous show events come from the window system, as when the window is restored; only a show
// by the program resets the tab and the focus.
void TfWScreenPlayInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfWScreenPlayInfo::FormShow()
{
    m_tsOverview->setCurrentIndex(0);
    m_edtName1->setFocus(Qt::OtherFocusReason);
}

// Letter case is ignored, as everywhere the program compares screenplay names.
bool TfWScreenPlayInfo::NameIsTaken(const QString &name) const
{
    // Both sides are folded the same way, so "My Play" meets "my play" in the list.
    const std::string wanted = FoldCaseForCompare(name.toStdString());
    return std::any_of(m_existingScreenplayNames.cbegin(), m_existingScreenplayNames.cend(),
                       [&wanted](const QString &listed) {
                           return FoldCaseForCompare(listed.toStdString()) == wanted;
                       });
}

// While adding, m_nameBeforeEdit is empty and every name is checked; while editing "Draft", the
// name "Draft" passes at once, while "draft" or "Other" are checked against the list.
void TfWScreenPlayInfo::sBitBtn1Click()
{
    const QString name = m_edtName1->text();
    // Keeping the edited screenplay's own name, letter for letter, is no clash;
    // a change of letter case alone still meets the old name in the list.
    const bool keepsOwnName = !m_nameBeforeEdit.isEmpty() && name == m_nameBeforeEdit;
    if (!keepsOwnName && NameIsTaken(name)) {
        // The window stays open after the message, and the name is selected so that typing
        // replaces it.
        ShowOwnedInfoMessage(this, QString::fromLatin1(kNameTakenMessage));
        m_edtName1->setFocus(Qt::OtherFocusReason);
        m_edtName1->selectAll();
        return;
    }
    done(ResultOf(ModalResult::Ok));
}

} // namespace pv
