#include "app/dialogs/uWScreenPlayInfo.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "platform/qt/DialogService.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace pv {
namespace {

using platform::ModalResult;

constexpr int ResultOf(ModalResult result)
{
    return static_cast<int>(result);
}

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

constexpr char kNameTakenMessage[] =
    "The selected Screen Play name already exists. Please create a different name.";

// QDateEdit always holds a date. The lowest date Qt allows stands for "no
// date" and shows as a blank; no screenplay is started on 1 January 100.
const QDate kNoDate(100, 1, 1);
constexpr char kNoDateText[] = " ";

// The start date field: a date edit with a calendar that may also be empty.
// Delete or Backspace over the whole selected text empties it; stepping or
// opening the calendar from empty starts at today rather than at year 100.
class OptionalDateEdit final : public QDateEdit
{
public:
    explicit OptionalDateEdit(QWidget *parent) : QDateEdit(parent)
    {
        setCalendarPopup(true);
        setMinimumDate(kNoDate);
        setSpecialValueText(QLatin1String(kNoDateText));
        setDisplayFormat(QString::fromStdString(ShortDateFormat()));
        auto *calendar = new QCalendarWidget(this);
        setCalendarWidget(calendar);
        calendar->installEventFilter(this);
        SetDate(std::nullopt);
    }

    std::optional<QDate> Date() const
    {
        if (date() == kNoDate)
            return std::nullopt;
        return date();
    }

    void SetDate(const std::optional<QDate> &value)
    {
        setDate(value && value->isValid() && *value > kNoDate ? *value : kNoDate);
    }

    void stepBy(int steps) override
    {
        if (!Date()) {
            setDate(TodayDate());
            return;
        }
        QDateEdit::stepBy(steps);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
        if (erase && WholeTextSelected()) {
            SetDate(std::nullopt);
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == calendarWidget() && !Date()) {
            const QDate today = TodayDate();
            calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return QDateEdit::eventFilter(watched, event);
    }

private:
    bool WholeTextSelected() const
    {
        const QLineEdit *edit = lineEdit();
        return edit->hasSelectedText() && edit->selectedText() == edit->text();
    }

    // Today by the program's clock, so tests with a fixed clock see their day.
    static QDate TodayDate()
    {
        int year = 0;
        int month = 0;
        int day = 0;
        DecodeDate(Today(), year, month, day);
        return QDate(year, month, day);
    }
};

QLineEdit *MakeLineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

template<std::size_t N>
QComboBox *MakeListCombo(const char *name, const char *const (&items)[N], QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // Enter in the field must not grow the list with what was typed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const char *item : items)
        combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(-1);
    return combo;
}

QPlainTextEdit *MakeMemo(const char *name, QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab walks on to the buttons, as in the program's other memos.
    memo->setTabChangesFocus(true);
    return memo;
}

// The raw text keeps no-break spaces that toPlainText would turn into blanks.
QString MemoText(const QPlainTextEdit &memo)
{
    QString text = memo.document()->toRawText();
    for (QChar separator : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\n')})
        text.replace(separator, QChar(u'\r'));
    return text;
}

void SetMemoText(QPlainTextEdit &memo, QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    memo.setPlainText(text);
}

OptionalDateEdit &DateField(QDateEdit &edit)
{
    return static_cast<OptionalDateEdit &>(edit);
}

// The size the window had in the designer; more when the fonts need it.
constexpr QSize kDesignedClientSize(363, 527);

} // namespace

TfWScreenPlayInfo::TfWScreenPlayInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWScreenPlayInfo"));
    setWindowTitle(QStringLiteral("Screenplay Info"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(BuildFields());
    layout->addWidget(BuildMemos(), 1);
    layout->addLayout(BuildButtons());
    setFixedSize(sizeHint().expandedTo(kDesignedClientSize));
}

QLayout *TfWScreenPlayInfo::BuildFields()
{
    m_edtName1 = MakeLineEdit("edtName1", this);
    m_edtAuthor1 = MakeLineEdit("edtAuthor1", this);
    m_edtDate1 = new OptionalDateEdit(this);
    m_edtDate1->setObjectName(QStringLiteral("edtDate1"));
    m_cmbGenre1 = MakeListCombo("cmbGenre1", kGenreItems, this);
    m_cmbSource1 = MakeListCombo("cmbSource1", kSourceItems, this);
    m_edtStatus1 = MakeLineEdit("edtStatus1", this);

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
        QPlainTextEdit *TfWScreenPlayInfo::*memo;
    } pages[] = {
        {"memo_Overview1", "Overview", &TfWScreenPlayInfo::m_memo_Overview1},
        {"memo_Notes1", "Notes", &TfWScreenPlayInfo::m_memo_Notes1},
        {"memo_Feedback1", "Feedback", &TfWScreenPlayInfo::m_memo_Feedback1},
    };
    for (const auto &page : pages) {
        this->*page.memo = MakeMemo(page.name, m_tsOverview);
        m_tsOverview->addTab(this->*page.memo, QString::fromUtf8(page.title));
    }
    return m_tsOverview;
}

QLayout *TfWScreenPlayInfo::BuildButtons()
{
    m_sBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    m_sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    m_sBitBtn1->setDefault(true);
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
    m_cmbGenre1->setCurrentText(info.genre);
    m_cmbSource1->setCurrentText(info.source);
    m_edtStatus1->setText(info.status);
    SetMemoText(*m_memo_Overview1, info.overview);
    SetMemoText(*m_memo_Notes1, info.notes);
    SetMemoText(*m_memo_Feedback1, info.feedback);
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

void TfWScreenPlayInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfWScreenPlayInfo::FormShow()
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    m_tsOverview->setCurrentIndex(0);
    m_edtName1->setFocus(Qt::OtherFocusReason);
}

// Letter case is ignored the ASCII way, as everywhere the program compares
// screenplay names.
bool TfWScreenPlayInfo::NameIsTaken(const QString &name) const
{
    const std::string wanted = UpperText(name.toStdString());
    return std::any_of(m_existingScreenplayNames.cbegin(), m_existingScreenplayNames.cend(),
                       [&wanted](const QString &listed) {
                           return UpperText(listed.toStdString()) == wanted;
                       });
}

void TfWScreenPlayInfo::sBitBtn1Click()
{
    const QString name = m_edtName1->text();
    // Keeping the edited screenplay's own name, letter for letter, is no clash;
    // a change of letter case alone still meets the old name in the list.
    const bool keepsOwnName = !m_nameBeforeEdit.isEmpty() && name == m_nameBeforeEdit;
    if (!keepsOwnName && NameIsTaken(name)) {
        ShowOwnedInfoMessage(this, QString::fromLatin1(kNameTakenMessage));
        m_edtName1->setFocus(Qt::OtherFocusReason);
        m_edtName1->selectAll();
        return;
    }
    done(ResultOf(ModalResult::Ok));
}

} // namespace pv
