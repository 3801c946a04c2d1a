/*
 * Builds the Ideas dialog and keeps the writer's changes in the list rows and in a change record
 * until OK. ShowIdeasDialog fills the list from parsed idea lines and runs it modally. Add, edit
 * and delete change the rows and note what they touched in m_changes. Confirm hands the rows, in
 * text order, with those lists to the store callback; a failed store keeps the dialog open, and on
 * success the lines text is rewritten from the rows. Each row keeps its id and its whole note in
 * item data roles.
 */
#include "app/ideas/uWIdeas.h"

#include "app/dialogs/DialogFields.h"
#include "app/dialogs/FoldedSortItem.h"
#include "app/dialogs/InputQuery.h"
#include "app/dialogs/PlaceholderEdit.h"
#include "app/ideas/uWNewIdea.h"
#include "app/reports/ReportForms.h"
#include "common/Settings.h"
#include "common/TextCase.h"
#include "common/qt/uPvcSys.h"
#include "common/uPvcDate.h"
#include "platform/qt/DialogService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pv {
namespace {

using platform::ModalResult;

// Both roles are set on column 0. The full note is kept here because the shown column-0 text is
// flattened to one line and cannot give the note back.
constexpr int kIdeaIdRole = Qt::UserRole;
constexpr int kNotesRole = Qt::UserRole + 1;
// Smallest starting size; a larger size hint wins.
constexpr QSize kIdeasDesignedSize(448, 589);

// The list shows a note on one line; the whole note stays with the row. The
// line break that ends a note's last line shows as nothing.
QString OneLine(const std::string &notes)
{
    QString shown = QString::fromStdString(notes);
    // Trailing breaks are dropped before the replacements, so they do not become trailing spaces.
    while (shown.endsWith(u'\r') || shown.endsWith(u'\n'))
        shown.chop(1);
    // CR LF is replaced before the lone CR and LF, so a pair becomes one space, not two: "a CR LF
    // b CR LF" gives "a b".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(QChar(u'\r'), QChar(u' '));
    shown.replace(QChar(u'\n'), QChar(u' '));
    return shown;
}

// Id and note come from the data roles and kind and date from the shown columns 1 and 2, so the
// note comes back whole.
IdeaLine IdeaOf(const QTreeWidgetItem &item)
{
    return {item.data(0, kIdeaIdRole).toString().toStdString(), item.text(1).toStdString(),
            item.text(2).toStdString(), item.data(0, kNotesRole).toString().toStdString()};
}

std::vector<IdeaLine> LinesOf(const std::vector<QTreeWidgetItem *> &rows)
{
    std::vector<IdeaLine> lines;
    for (const QTreeWidgetItem *row : rows)
        lines.push_back(IdeaOf(*row));
    return lines;
}

// The inverse of IdeaOf: a row written here and read back gives the same idea.
void Show(QTreeWidgetItem &item, const IdeaLine &idea)
{
    item.setText(0, OneLine(idea.notes));
    item.setText(1, QString::fromStdString(idea.kind));
    item.setText(2, QString::fromStdString(idea.date));
    item.setData(0, kIdeaIdRole, QString::fromStdString(idea.id));
    item.setData(0, kNotesRole, QString::fromStdString(idea.notes));
}

QPushButton *Button(const QString &caption, const char *name, const QString &hint, QWidget *parent)
{
    QPushButton *button = MakeButton(caption, name, parent);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // Enter in the search box searches; it must not press a button of the dialog.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The widgets must exist before FormCreate sizes the list's columns.
TfWIdeas::TfWIdeas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fWIdeas"));
    setWindowTitle(QStringLiteral("Ideas"));
    BuildWindow();
    FormCreate();
}

void TfWIdeas::BuildWindow()
{
    m_edtSearch = new TEditEx(this);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->SetCaption(QStringLiteral("Search Ideas"));
    m_edtSearch->SetShowCaption(false);
    m_edtSearch->setToolTip(QStringLiteral("Type your search terms then press enter"));
    m_edtSearch->setAccessibleName(QStringLiteral("Search Ideas"));
    m_edtSearch->setMaxLength(127);
    // The search runs only on Enter, not on each keystroke.
    connect(m_edtSearch, &QLineEdit::returnPressed, this, &TfWIdeas::edtSearchKeyUp);

    m_lvIdeas = new QTreeWidget(this);
    m_lvIdeas->setObjectName(QStringLiteral("lvIdeas"));
    m_lvIdeas->setAccessibleName(QStringLiteral("Ideas"));
    m_lvIdeas->setColumnCount(3);
    m_lvIdeas->setHeaderLabels({QStringLiteral("Idea"), QStringLiteral("Idea Type"), QStringLiteral("Date")});
    m_lvIdeas->setRootIsDecorated(false);
    m_lvIdeas->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvIdeas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header lets the writer sort by any column, which is why RowsByText sorts the rows again
    // by text.
    m_lvIdeas->setSortingEnabled(true);
    m_lvIdeas->sortByColumn(0, Qt::AscendingOrder);
    m_lvIdeas->header()->setStretchLastSection(false);
    // Any selection change, by mouse or keys, shows the selected idea below the list.
    connect(m_lvIdeas, &QTreeWidget::itemSelectionChanged, this, &TfWIdeas::lvIdeasClick);
    connect(m_lvIdeas, &QTreeWidget::itemDoubleClicked, this, &TfWIdeas::sbtnEditIdeaClick);

    m_sSpeedButton1 = Button(QStringLiteral("+"), "sSpeedButton1", QStringLiteral("Add Idea"), this);
    m_sSpeedButton2 = Button(QStringLiteral("-"), "sSpeedButton2", QStringLiteral("Delete Idea"), this);
    m_sbtnEditIdea = Button(QStringLiteral("Edit"), "sbtnEditIdea", QStringLiteral("Edit Idea"), this);
    m_sbtnPrint = Button(QStringLiteral("Print"), "sbtnPrint", QStringLiteral("Print Idea"), this);
    connect(m_sSpeedButton1, &QPushButton::clicked, this, &TfWIdeas::sSpeedButton1Click);
    connect(m_sSpeedButton2, &QPushButton::clicked, this, &TfWIdeas::sSpeedButton2Click);
    connect(m_sbtnEditIdea, &QPushButton::clicked, this, &TfWIdeas::sbtnEditIdeaClick);
    connect(m_sbtnPrint, &QPushButton::clicked, this, &TfWIdeas::sbtnPrintClick);
    auto *tools = new QHBoxLayout;
    for (QPushButton *each : {m_sSpeedButton1, m_sSpeedButton2, m_sbtnEditIdea, m_sbtnPrint})
        tools->addWidget(each);
    tools->addStretch();

    // What the selected idea holds, shown but not edited here.
    m_cmbType = MakeListCombo("cmbType", KindItems(), this);
    m_cmbType->setEnabled(false);
    m_cmbType->setAccessibleName(QStringLiteral("Type"));
    auto *type = new QLabel(QStringLiteral("Type"), this);
    type->setBuddy(m_cmbType);
    m_memoIdea = MakeMemo("memoIdea", this);
    m_memoIdea->setReadOnly(true);
    m_memoIdea->setEnabled(false);
    m_memoIdea->setAccessibleName(QStringLiteral("Idea"));
    // Kept filled for the forms that read them, never shown.
    m_edtDate = MakeLineEdit("edtDate", this);
    m_edtDate->hide();
    m_cmbGenre = MakeListCombo("cmbGenre", KindItems(), this);
    m_cmbGenre->hide();

    m_sBitBtn1 = Button(QStringLiteral("OK"), "sBitBtn1", QStringLiteral("OK"), this);
    m_sBitBtn2 = Button(QStringLiteral("Cancel"), "sBitBtn2", QStringLiteral("Cancel"), this);
    // OK goes through Confirm, which may leave the dialog open when storing fails.
    connect(m_sBitBtn1, &QPushButton::clicked, this, &TfWIdeas::Confirm);
    // Cancel goes through the overridden reject, so it asks about unsaved changes first.
    connect(m_sBitBtn2, &QPushButton::clicked, this, &TfWIdeas::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sBitBtn1);
    buttons->addWidget(m_sBitBtn2);

    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(type);
    typeRow->addWidget(m_cmbType, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edtSearch);
    layout->addWidget(m_lvIdeas, 3);
    layout->addLayout(tools);
    layout->addLayout(typeRow);
    layout->addWidget(m_memoIdea, 2);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(kIdeasDesignedSize));
}

void TfWIdeas::FormCreate()
{
    // With Ctrl held while the dialog is made, the stored widths are skipped and NumbersFromText
    // gets an empty text. Either way the loop below reads three entries, so the source must yield
    // at least three numbers.
    const std::vector<int> widths =
        IsCtrlDown() ? settings::NumbersFromText(settings::kIdeaColumns, {}) : ReadSetting(settings::kIdeaColumns);
    for (int column = 0; column < 3; ++column)
        m_lvIdeas->header()->resizeSection(column, std::max(0, widths[static_cast<std::size_t>(column)]));
}

// The same three columns, in the same order, that FormCreate applies.
std::vector<int> TfWIdeas::ColumnWidths() const
{
    return {m_lvIdeas->header()->sectionSize(0), m_lvIdeas->header()->sectionSize(1),
            m_lvIdeas->header()->sectionSize(2)};
}

// The window that owns the Ideas dialog owns its forms too, so they open over
// it as the other windows of the program do; a dialog of its own owns them.
QWidget *TfWIdeas::FormOwner()
{
    return parentWidget() ? parentWidget() : this;
}

TfIdeasPrint &TfWIdeas::IdeasPrint()
{
    // Made on first use and kept for later prints; its Qt parent is FormOwner.
    if (!m_ideasPrint)
        m_ideasPrint = new TfIdeasPrint(FormOwner());
    return *m_ideasPrint;
}

void TfWIdeas::sbtnPrintClick()
{
    // Does nothing without a selection: value(0) gives null when nothing is selected.
    if (const QTreeWidgetItem *item = m_lvIdeas->selectedItems().value(0)) {
        const IdeaLine idea = IdeaOf(*item);
        IdeasPrint().PrintIdea(idea.kind, idea.date, idea.notes);
    }
}

TfWNewIdea &TfWIdeas::NewIdeaDialog()
{
    // One New Idea dialog serves both adding and editing.
    if (!m_newIdea)
        m_newIdea = new TfWNewIdea(FormOwner());
    return *m_newIdea;
}

void TfWIdeas::Fill(const std::vector<IdeaLine> &ideas)
{
    // Sorting is off while rows go in, so no insert re-sorts the list, and updates are off so the
    // list repaints once. Turning sorting back on sorts every row by the current sort column.
    m_lvIdeas->setUpdatesEnabled(false);
    m_lvIdeas->setSortingEnabled(false);
    m_lvIdeas->clear();
    for (const IdeaLine &idea : ideas)
        Show(*new FoldedSortItem(m_lvIdeas), idea);
    m_lvIdeas->setSortingEnabled(true);
    m_lvIdeas->setUpdatesEnabled(true);
}

std::vector<QTreeWidgetItem *> TfWIdeas::RowsByText() const
{
    std::vector<QTreeWidgetItem *> rows;
    for (int row = 0; row < m_lvIdeas->topLevelItemCount(); ++row)
        rows.push_back(m_lvIdeas->topLevelItem(row));
    // Only the pointers are sorted, so the list keeps the order the writer chose. The stable sort
    // keeps rows with equal text in list order, and the shown one-line text is compared, not the
    // full note.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return FoldedLess(a->text(0), b->text(0)); });
    return rows;
}

std::vector<IdeaLine> TfWIdeas::Lines() const
{
    return LinesOf(RowsByText());
}

int TfWIdeas::ShowIdeasDialog(std::string &lines, StoreChanges store)
{
    // Each run starts with no changes noted, so change lists from an earlier run never reach this
    // store.
    m_store = std::move(store);
    m_ideasChanged = false;
    m_changes = {};
    m_cmbType->setCurrentText({});
    m_memoIdea->clear();
    // The text is parsed into ideas here; whatever was in the list is cleared by Fill.
    Fill(ParseIdeaLines(lines));
    const int result = platform::Dialogs().ExecModal(*this);
    // On Cancel, or any result other than OK, `lines` is returned untouched.
    if (result != static_cast<int>(ModalResult::Ok))
        return result;
    // The rows are read in text order, the order the store was given, so the ids Confirm wrote
    // into the rows show up here.
    lines = IdeaLinesText(Lines());
    return result;
}

// OK stores without asking: it is the confirmation.
void TfWIdeas::Confirm()
{
    // With no store callback, OK just closes.
    if (m_store) {
        // The same row order is given to the store and used to map each place in addedIds back to
        // a row; the two must not differ.
        const std::vector<QTreeWidgetItem *> rows = RowsByText();
        // m_changes goes by reference, so the store takes off what it did; what remains is offered
        // again on the next OK.
        const Stored stored = m_store(LinesOf(rows), m_changes);
        // Ideas stored before a failure keep the ids they got, so that a second try stores them no more.
        for (const auto &[place, id] : stored.addedIds)
            rows.at(place)->setData(0, kIdeaIdRole, QString::fromStdString(id));
        // On failure m_ideasChanged stays set, so closing later still asks about the changes.
        if (!stored.ok) {
            ShowOwnedInfoMessage(this, QStringLiteral("The ideas could not all be saved; your changes are still "
                                                      "here. %1")
                                           .arg(QString::fromStdString(stored.error)));
            return;
        }
    }
    // Cleared once the changes are stored, so IdeasChanged reports false after OK.
    m_ideasChanged = false;
    done(static_cast<int>(ModalResult::Ok));
}

void TfWIdeas::reject()
{
    // The changes go only on No: Enter keeps them (as Yes), and Escape or the
    // question's close box go back to them.
    if (m_ideasChanged) {
        switch (platform::AskGuardingQuestion(QStringLiteral("Save Changes"),
                                              QStringLiteral("You have made changes, save changes before closing?"),
                                              ModalResult::No, this)) {
        // Yes goes through Confirm, which keeps the dialog open if storing fails.
        case ModalResult::Yes:
            Confirm();
            return;
        case ModalResult::No:
            break;
        // Any other answer leaves the dialog open with its changes.
        default:
            return;
        }
    }
    // Reached with no changes, or after No; the noted changes are never stored.
    done(static_cast<int>(ModalResult::Cancel));
}

// Enter in the search box selects the last idea, in list order, whose text,
// kind, date or id holds the search text.
void TfWIdeas::edtSearchKeyUp()
{
    // Cleared first, so a failed search leaves nothing selected.
    m_lvIdeas->clearSelection();
    const std::string wanted = m_edtSearch->text().toStdString();
    QTreeWidgetItem *found = nullptr;
    // An empty search text skips the loop and is told as not found.
    for (int row = 0; row < m_lvIdeas->topLevelItemCount() && !wanted.empty(); ++row) {
        QTreeWidgetItem *item = m_lvIdeas->topLevelItem(row);
        const IdeaLine idea = IdeaOf(*item);
        // The fields are joined by commas, so a search text with a comma in it can match across
        // two fields, such as the end of a kind and the start of its date.
        const std::string searched = idea.notes + "," + idea.kind + "," + idea.date + "," + idea.id;
        if (CaseFoldedText(searched).Contains(wanted))
            found = item;
    }
    if (!found) {
        ShowOwnedInfoMessage(this, QStringLiteral("Your search term was not found."));
        return;
    }
    // In single selection this also selects the row, which fires the selection signal and shows
    // the idea below the list.
    m_lvIdeas->setCurrentItem(found);
    m_lvIdeas->setFocus(Qt::OtherFocusReason);
}

void TfWIdeas::ShowIdea(const IdeaLine &idea)
{
    // Fills only the fields below the list; the row is not touched. The hidden date field is kept
    // filled as well.
    m_cmbType->setCurrentText(QString::fromStdString(idea.kind));
    m_edtDate->setText(QString::fromStdString(idea.date));
    SetMemoText(*m_memoIdea, QString::fromStdString(idea.notes));
}

void TfWIdeas::lvIdeasClick()
{
    // This is also called when the selection is cleared; with no item, the fields keep the last
    // idea shown.
    if (const QTreeWidgetItem *item = m_lvIdeas->selectedItems().value(0))
        ShowIdea(IdeaOf(*item));
}

void TfWIdeas::sSpeedButton1Click()
{
    // A new idea starts with the kNewIdeaId marker as its id and today's date, until a successful
    // store gives the row its id.
    IdeaLine idea{std::string(kNewIdeaId), {}, DateToText(Today()), {}};
    // Cancel in the New Idea dialog adds nothing and notes no change.
    if (!NewIdeaDialog().EditIdea(idea.notes, idea.kind, idea.date))
        return;
    auto *item = new FoldedSortItem(m_lvIdeas);
    Show(*item, idea);
    m_lvIdeas->setCurrentItem(item);
    ShowIdea(idea);
    // Additions are noted only as a flag; the new rows are known by the kNewIdeaId they still
    // carry.
    m_changes.added = true;
    m_ideasChanged = true;
}

void TfWIdeas::sbtnEditIdeaClick()
{
    QTreeWidgetItem *item = m_lvIdeas->selectedItems().value(0);
    if (!item)
        return;
    IdeaLine idea = IdeaOf(*item);
    if (!NewIdeaDialog().EditIdea(idea.notes, idea.kind, idea.date))
        return;
    m_ideasChanged = true;
    // The id is noted on every edit, so editing one idea twice lists it twice. An idea added in
    // this run is noted by its kNewIdeaId.
    m_changes.editedIds.push_back(idea.id);
    Show(*item, idea);
    ShowIdea(idea);
}

// No question: the deletion waits for the confirmation of the whole dialog.
void TfWIdeas::sSpeedButton2Click()
{
    QTreeWidgetItem *item = m_lvIdeas->selectedItems().value(0);
    if (!item)
        return;
    // The id is read before delete, which frees the row and takes it out of the list.
    m_changes.deletedIds.push_back(IdeaOf(*item).id);
    delete item;
    m_ideasChanged = true;
    // With the list empty, the fields are reset and the hidden date is set to today, as for a
    // fresh idea.
    if (m_lvIdeas->topLevelItemCount() == 0) {
        m_cmbType->setCurrentText({});
        m_memoIdea->clear();
        m_edtDate->setText(QString::fromStdString(DateToText(Today())));
    }
    m_lvIdeas->clearSelection();
}

} // namespace pv
