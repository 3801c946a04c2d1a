#include "app/dialogs/DialogFields.h"

#include "common/uPvcDate.h"
#include "platform/qt/DialogService.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <cmath>

namespace pv {
namespace {

// QDateEdit always holds a date. The lowest date Qt allows stands for "no
// date"; nothing the program dates happened on 1 January 100.
QDate NoDate()
{
    return QDate(100, 1, 1);
}

} // namespace

QDate ToQDate(double dateNumber)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dateNumber)));
}

double FromQDate(const QDate &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

QDate TodayDate()
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Today(), year, month, day);
    return QDate(year, month, day);
}

OptionalDateEdit::OptionalDateEdit(const QString &emptyText, QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(NoDate());
    setSpecialValueText(emptyText);
    setDisplayFormat(QString::fromStdString(ShortDateFormat()));
    auto *calendar = new QCalendarWidget(this);
    setCalendarWidget(calendar);
    calendar->installEventFilter(this);
    SetDate(std::nullopt);
}

std::optional<QDate> OptionalDateEdit::Date() const
{
    if (date() == NoDate())
        return std::nullopt;
    return date();
}

void OptionalDateEdit::SetDate(const std::optional<QDate> &value)
{
    setDate(value && value->isValid() && *value > NoDate() ? *value : NoDate());
}

void OptionalDateEdit::stepBy(int steps)
{
    if (!Date()) {
        setDate(TodayDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && WholeTextSelected()) {
        SetDate(std::nullopt);
        event->accept();
        return;
    }
    const bool typing = !event->text().isEmpty() && event->text().front().isPrint()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The field moves on by itself once a part is full ("3" as a month, "14"
    // as a day); the separator the writer types after it ends that part, and
    // must not move on once more, into the part after.
    const bool separatorAfterFullPart =
        m_movedOnByItself && typing && event->text().size() == 1 && !event->text().front().isLetterOrNumber();
    m_movedOnByItself = false;
    if (separatorAfterFullPart) {
        event->accept();
        return;
    }
    // A date typed over the whole selected one begins at its first part,
    // wherever the caret stood: typed into the year, "3/14/2027" kept the
    // old month and day before it.
    if (typing && WholeTextSelected())
        setSelectedSection(sectionAt(0));
    const int partBefore = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOnByItself = typing && event->text().front().isDigit() && currentSectionIndex() != partBefore;
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == calendarWidget() && !Date()) {
        const QDate today = TodayDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

bool OptionalDateEdit::WholeTextSelected() const
{
    const QLineEdit *edit = lineEdit();
    return edit->hasSelectedText() && edit->selectedText() == edit->text();
}

QPushButton *MakeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

OkCancelRow MakeOkCancelRow(QDialog &dialog)
{
    OkCancelRow row;
    row.ok = MakeButton(QStringLiteral("OK"), "btnOK", &dialog);
    row.ok->setDefault(true);
    QObject::connect(row.ok, &QPushButton::clicked, &dialog,
                     [owner = &dialog] { owner->done(static_cast<int>(platform::ModalResult::Ok)); });
    row.cancel = MakeButton(QStringLiteral("Cancel"), "btnCancel", &dialog);
    QObject::connect(row.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

QLineEdit *MakeLineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QComboBox *MakeListCombo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // Enter in the field must not grow the list with what was typed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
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

} // namespace pv
