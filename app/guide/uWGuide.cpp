/*
 * Builds and runs the modal Guide window: one editor per table field under its section headings,
 * filled from a record and read back into one. ShowGuide fills the editors, keeps what they hold
 * and runs the window modally. FormShow resets the change flag, and eventFilter sets it on key
 * releases. On closing, done calls the caller's mayClose only when GuideChanged finds a change,
 * and the window stays open when it answers false.
 */
#include "app/guide/uWGuide.h"

#include "app/document/EntryTable.h"
#include "app/editing/EntryEdit.h"
#include "app/editing/ScreenTransfer.h"
#include "common/Settings.h"
#include "common/qt/QtText.h"
#include "common/qt/WindowPlace.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"
#include "platform/qt/WindowPlacement.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr int kFieldHeight = 86;
constexpr int kRightMargin = 40;
constexpr int kDefaultHeight = 600;
constexpr int kDefaultWidth = 800;

QLabel *Label(std::string_view text, int points, bool bold, QWidget *parent)
{
    auto *label = new QLabel(QtText(text), parent);
    // "Calls & Busy Signals": the "&" is a letter of the title, not a shortcut.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // Zero keeps the label's own size; the act headings use it, in bold.
    if (points > 0)
        font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

TfWGuide::TfWGuide(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWGuide"));
    setWindowTitle(QStringLiteral("Plotvane Guide"));
    BuildWindow();
}

void TfWGuide::SetPrintGuide(std::function<void()> printGuide)
{
    m_printGuide = std::move(printGuide);
}

// No question: the sheet is the screenplay as last stored, without the Guide's edits.
void TfWGuide::Print1Click()
{
    if (m_printGuide)
        m_printGuide();
}

void TfWGuide::BuildWindow()
{
    m_MainMenu1 = new QMenuBar(this);
    m_MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = m_MainMenu1->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    m_Print1 = file->addAction(QStringLiteral("&Print"));
    m_Print1->setObjectName(QStringLiteral("Print1"));
    connect(m_Print1, &QAction::triggered, this, &TfWGuide::Print1Click);
    m_Exit1 = file->addAction(QStringLiteral("E&xit"));
    m_Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(m_Exit1, &QAction::triggered, this, &QDialog::close);

    m_sScrollBox1 = new QScrollArea(this);
    m_sScrollBox1->setObjectName(QStringLiteral("sScrollBox1"));
    m_sScrollBox1->setWidgetResizable(true);
    auto *page = new QWidget(m_sScrollBox1);
    auto *rows = new QGridLayout(page);
    rows->setContentsMargins(8, 8, kRightMargin, 8);
    int row = 0;
    // The fields keep the plain look under every style: the writer's own page.
    const QPalette plain = platform::StartPalette();
    std::size_t place = 0;
    for (const GuideSection &section : GuideSections()) {
        if (!section.actHeading.empty())
            rows->addWidget(Label(section.actHeading, 0, true, page), row++, 0, 1, 2);
        rows->addWidget(Label(section.title, 10, false, page), row, 0);
        rows->addWidget(Label(section.pages, 10, false, page), row++, 1, Qt::AlignRight);
        for (const GuideField &field : section.fields) {
            auto *edit = new EntryEdit(page);
            edit->setObjectName(QtText(field.name));
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(kFieldHeight);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setPalette(plain);
            // For example "Kick the Dog, " followed by the entry's label; field.entry must be a
            // valid index of Entries().
            edit->setAccessibleName(QtText(section.title) + QStringLiteral(", ")
                                    + QtText(Entries()[static_cast<std::size_t>(field.entry)].label));
            edit->installEventFilter(this);
            rows->addWidget(edit, row++, 0, 1, 2);
            // m_fields follows section order, which matches the table's order only because the
            // sections cover it in runs. ShowGuide, FieldText and TakeTexts rely on that.
            m_fields[place++] = edit;
        }
    }
    // The empty row after the last field takes the spare height, keeping the fields at the top
    // when the window is taller than the page.
    rows->setRowStretch(row, 1);
    m_sScrollBox1->setWidget(page);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_MainMenu1);
    layout->addWidget(m_sScrollBox1);
    resize(830, 653);
}

void TfWGuide::ShowGuide(const TPlotvane_Data &record, std::function<bool()> mayClose)
{
    for (std::size_t place = 0; place < m_fields.size(); ++place) {
        SetEditorText(*m_fields[place], EntryField(record, GuideFields()[place].entry));
        // Read back through the editor rather than copied from the record, so a text the editor
        // stores differently does not count as a change by itself.
        m_filled[place] = FieldText(static_cast<int>(place));
    }
    m_mayClose = std::move(mayClose);
    PlaceWindow();
    platform::Dialogs().ExecModal(*this);
    // Cleared after the modal run, so a close outside ShowGuide asks nothing.
    m_mayClose = {};
}

std::string TfWGuide::FieldText(int place) const
{
    return EntryTextForStorage(EditorText(*Field(place)));
}

bool TfWGuide::GuideChanged() const
{
    // Any key released in a field since FormShow counts, even one that changed no text.
    if (m_guideChanged)
        return true;
    for (int place = 0; place < kGuideFieldCount; ++place)
        if (FieldText(place) != m_filled[static_cast<std::size_t>(place)])
            return true;
    return false;
}

void TfWGuide::TakeTexts(TPlotvane_Data &record) const
{
    for (int place = 0; place < kGuideFieldCount; ++place)
        EntryField(record, GuideFields()[static_cast<std::size_t>(place)].entry) = FieldText(place);
}

void TfWGuide::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimized. Only the
    // show started by ShowGuide resets the scroll, focus and change flag.
    if (!event->spontaneous())
        FormShow();
}

// The stored frame, or centred at 800 by 600 when there is none or Ctrl is held.
void TfWGuide::PlaceWindow()
{
    QRect centred(0, 0, kDefaultWidth, kDefaultHeight);
    centred.moveCenter(platform::AvailableAreaOf(*this).center());
    platform::PlaceFrame(*this, IsCtrlDown() ? centred : StoredFrame(settings::kGuidePos, centred));
}

void TfWGuide::FormShow()
{
    m_guideChanged = false;
    m_sScrollBox1->verticalScrollBar()->setValue(0);
    m_fields.front()->setFocus(Qt::OtherFocusReason);
}

// Asked while the window still shows, so that the texts are still there to
// go back to.
void TfWGuide::done(int result)
{
    // Returning without QDialog::done keeps the window open and the modal run going; the frame is
    // stored only when the window really closes.
    if (m_mayClose && GuideChanged() && !m_mayClose())
        return;
    FormClose();
    QDialog::done(result);
}

// The frame as the next showing takes it.
void TfWGuide::FormClose()
{
    StoreFrame(settings::kGuidePos, *this);
}

bool TfWGuide::eventFilter(QObject *watched, QEvent *event)
{
    // Not consumed: the key still reaches the editor.
    if (event->type() == QEvent::KeyRelease)
        m_guideChanged = true;
    return QDialog::eventFilter(watched, event);
}

} // namespace pv
