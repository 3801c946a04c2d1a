/*
 * A dialog that edits which tools the toolbar shows, as two lists (available and current) backed
 * by a ToolCfgModel. Arrow buttons, Insert and Delete keys, double clicks and drags between the
 * lists all follow one order: TakeSelection copies both widgets' selected rows into the model, a
 * model command changes the rows, and ShowRows refills both lists from the model, selection
 * included, optionally making a returned row current. The model is reloaded from the stored layout
 * on every showing. The caption size is written as soon as it is picked. The caller reads the
 * other choices after the dialog ends with OK, Cancel or kResetResult.
 */
#include "app/toolbar/uToolCfg.h"

#include "app/dialogs/DialogFields.h"
#include "app/toolbar/ToolIconFile.h"
#include "app/toolbar/ToolTable.h"
#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "common/qt/uPvcTheme.h"
#include "common/uPvcDir.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace pv {

namespace {

using platform::ModalResult;

// Marks a drag as rows of one of the two lists; its data names the list.
constexpr char kRowsMimeType[] = "application/x-plotvane-toolbar-rows";
constexpr QSize kToolIconSize(64, 64);
constexpr QSize kArrowIconSize(32, 32);
constexpr int kAvailableColumnWidth = 200;
constexpr int kCurrentColumnWidth = 246;
// Room for five tools before the lists scroll.
constexpr int kListHeight = 5 * (64 + 6);
// FormShow forces this point size on every showing, whatever font the parent passed down.
constexpr int kDialogPointSize = 10;
constexpr int kSizeLabelGap = 10;

// Describes one pair of arrow buttons: the base of their object and file names, the style's icon
// to use when the picture file is absent, and the text for the tooltip and accessible name.
struct ArrowPicture
{
    const char *baseName;
    QStyle::StandardPixmap fallback;
    const char *hint;
};

constexpr ArrowPicture kRight{"btnRight", QStyle::SP_ArrowRight, "Add button"};
constexpr ArrowPicture kLeft{"btnLeft", QStyle::SP_ArrowLeft, "Remove button"};
constexpr ArrowPicture kUp{"btnUp", QStyle::SP_ArrowUp, "Move up"};
constexpr ArrowPicture kDown{"btnDown", QStyle::SP_ArrowDown, "Move down"};

QString PictureFolder()
{
    // Both the tool pictures and the arrow pictures are read from the modern toolbar style's
    // picture folder under the program folder.
    return QString::fromStdString(ToolIconFolder(GetProgramFolder(), kModernToolbarStyle));
}

// The lists are light on dark whatever the look, so they show the pictures
// drawn for dark looks: the program folder's, else those built in.
QIcon LoadToolIcon(int id)
{
    const QString name = QString::fromStdString(ToolIconFileName(id, true));
    const QString file = PictureFolder() + name;
    // The fallback is a Qt resource path with the same file name, so a missing file in the program
    // folder still gives a picture.
    return QIcon(QFile::exists(file) ? file : QStringLiteral(":/toolbar/") + name);
}

QPushButton *Button(const QString &caption, const char *name, QWidget *parent)
{
    QPushButton *button = MakeButton(caption, name, parent);
    // Only OK is the default button; without this, a focused button here would take Enter.
    button->setAutoDefault(false);
    return button;
}

QAction *Command(const char *name, const char *hint, QWidget *parent)
{
    // The action is not put in any menu or bar here; only the arrow buttons connected in
    // BuildArrows trigger it.
    auto *action = new QAction(QLatin1String(hint), parent);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QLatin1String(hint));
    return action;
}

} // namespace

// A list that takes drops only from its partner list and hands them on with
// the row under the pointer; what the rows become is the model's business.
class ToolCfgListView final : public QListWidget
{
public:
    using DropHandler = std::function<void(std::optional<std::size_t> rowUnderPointer)>;

    ToolCfgListView(const char *name, const QString &accessibleName, int columnWidth, QWidget *parent)
        : QListWidget(parent)
    {
        setObjectName(QLatin1String(name));
        setAccessibleName(accessibleName);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setIconSize(kToolIconSize);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::CopyAction);
        // No indicator is drawn; where the rows go is decided from the row under the pointer at
        // the drop.
        setDropIndicatorShown(false);
        setMinimumHeight(kListHeight);
        // Frames on both sides and the scroll bar's width are added, so a column of columnWidth
        // still fits when the vertical scroll bar shows.
        setMinimumWidth(columnWidth + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // Light text on dark ground under every look: the plain look's colours swapped.
        QPalette colours = palette();
        const QPalette plain = platform::StartPalette();
        colours.setColor(QPalette::Base, plain.color(QPalette::Text));
        colours.setColor(QPalette::Text, plain.color(QPalette::Base));
        setPalette(colours);
    }

    // Until this is called, m_partner and m_onDrop are empty and FromPartner refuses every drop.
    void TakeDropsFrom(const ToolCfgListView &partner, DropHandler onDrop)
    {
        m_partner = &partner;
        m_onDrop = std::move(onDrop);
    }

    // Rows come out in ascending list order, whatever order they were selected in.
    std::vector<std::size_t> SelectedRows() const
    {
        std::vector<std::size_t> rows;
        for (int at = 0; at < count(); ++at)
            if (item(at)->isSelected())
                rows.push_back(static_cast<std::size_t>(at));
        return rows;
    }

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        QMimeData *data = QListWidget::mimeData(items);
        // The drag is tagged with the list's object name. A drag from lvAvailable carries
        // "lvAvailable", which only lvCurrent accepts.
        if (data)
            data->setData(QLatin1String(kRowsMimeType), objectName().toUtf8());
        return data;
    }

    void dragEnterEvent(QDragEnterEvent *event) override { AcceptFromPartner(*event); }
    void dragMoveEvent(QDragMoveEvent *event) override { AcceptFromPartner(*event); }

    void dropEvent(QDropEvent *event) override
    {
        if (!FromPartner(*event)) {
            event->ignore();
            return;
        }
        // A copy, so that the list the drag left does not delete its rows itself.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // indexAt gives row -1 below the last item or on empty space; that row is handed on as
        // nullopt.
        const int row = indexAt(event->position().toPoint()).row();
        m_onDrop(row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row)));
    }

private:
    bool FromPartner(const QDropEvent &event) const
    {
        // A drag inside one list carries that list's own name, not its partner's, so reordering by
        // dragging within a list is refused.
        return m_partner && m_onDrop && event.mimeData()
               && event.mimeData()->data(QLatin1String(kRowsMimeType)) == m_partner->objectName().toUtf8();
    }

    void AcceptFromPartner(QDropEvent &event) const
    {
        if (!FromPartner(event)) {
            event.ignore();
            return;
        }
        event.setDropAction(Qt::CopyAction);
        event.accept();
    }

    const ToolCfgListView *m_partner = nullptr;
    DropHandler m_onDrop;
};

void ShowThemedPicture(QWidget &form, const QString &baseName, bool dark)
{
    // findChild searches recursively, so it finds the buttons that BuildArrows placed inside the
    // arrows widget.
    QWidget *white = form.findChild<QWidget *>(baseName + QLatin1Char('W'));
    QWidget *darkPicture = form.findChild<QWidget *>(baseName + QLatin1Char('D'));
    if (!white || !darkPicture)
        return;
    white->setVisible(dark);
    darkPicture->setVisible(!dark);
}

TfToolCfg::TfToolCfg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fToolCfg"));
    setWindowTitle(QStringLiteral("Toolbar Configuration"));
    // Adds the close box, whose click goes through reject, and removes the context-help button.
    setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
    // Icons are loaded once per dialog and stored at id minus kFirstToolId, the same index
    // ToolIcon uses to look them up.
    for (const tWPvToolInfo &tool : ToolInfo())
        m_toolIcons[static_cast<std::size_t>(tool.iIndex - kFirstToolId)] = LoadToolIcon(tool.iIndex);

    auto *label1 = new QLabel(QStringLiteral("Available Buttons"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Current Buttons"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_lvAvailable = new ToolCfgListView("lvAvailable", label1->text(), kAvailableColumnWidth, this);
    m_lvCurrent = new ToolCfgListView("lvCurrent", label2->text(), kCurrentColumnWidth, this);
    label1->setBuddy(m_lvAvailable);
    label2->setBuddy(m_lvCurrent);
    // Each list accepts drops only from the other. Drops on the current list pass the row under
    // the pointer to the model; drops on the available list ignore it.
    m_lvCurrent->TakeDropsFrom(*m_lvAvailable, [this](std::optional<std::size_t> row) { lvCurrentDragDrop(row); });
    m_lvAvailable->TakeDropsFrom(*m_lvCurrent, [this](std::optional<std::size_t>) { lvAvailableDragDrop(); });
    connect(m_lvAvailable, &QListWidget::itemDoubleClicked, this, [this] { bAddClick(); });
    connect(m_lvCurrent, &QListWidget::itemDoubleClicked, this, [this] { bRemoveClick(); });
    // The filter lets eventFilter turn Insert on the available list and Delete on the current list
    // into Add and Remove.
    m_lvAvailable->installEventFilter(this);
    m_lvCurrent->installEventFilter(this);

    m_cbText = new QCheckBox(QStringLiteral("Show Icon Text"), this);
    m_cbText->setObjectName(QStringLiteral("cbText"));
    m_cbSmall = new QCheckBox(QStringLiteral("Use small icons on toolbar"), this);
    m_cbSmall->setObjectName(QStringLiteral("cbSmall"));
    // Hidden, yet FormShow still sets it from the settings and SmallIcons still reports it.
    m_cbSmall->hide();
    auto *label3 = new QLabel(QStringLiteral("Icon Text Size: "), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_cmbToolSize = new QComboBox(this);
    m_cmbToolSize->setObjectName(QStringLiteral("cmbToolSize"));
    m_cmbToolSize->setAccessibleName(QStringLiteral("Icon Text Size"));
    m_cmbToolSize->addItems({QStringLiteral("8pt"), QStringLiteral("10pt"), QStringLiteral("12pt"),
                             QStringLiteral("14pt"), QStringLiteral("16pt")});
    label3->setBuddy(m_cmbToolSize);
    // Only a size the writer picks is stored, not one selected on showing.
    connect(m_cmbToolSize, &QComboBox::activated, this, [this](int index) { cmbToolSizeChange(index); });
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(kSizeLabelGap);
    sizeRow->addWidget(label3);
    sizeRow->addWidget(m_cmbToolSize);
    sizeRow->addStretch();

    auto *bitBtn2 = Button(QStringLiteral("OK"), "BitBtn2", this);
    bitBtn2->setDefault(true);
    // OK, Cancel (through reject) and Reset end with three distinct results, which the caller
    // tells apart.
    connect(bitBtn2, &QPushButton::clicked, this, [this] { done(static_cast<int>(ModalResult::Ok)); });
    auto *bitBtn1 = Button(QStringLiteral("Cancel"), "BitBtn1", this);
    connect(bitBtn1, &QPushButton::clicked, this, &TfToolCfg::reject);
    auto *button1 = Button(QStringLiteral("Reset to default buttons"), "Button1", this);
    connect(button1, &QPushButton::clicked, this, [this] { done(kResetResult); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button1);
    buttons->addStretch();
    buttons->addWidget(bitBtn2);
    buttons->addWidget(bitBtn1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(label2, 0, 2);
    grid->addWidget(m_lvAvailable, 1, 0);
    grid->addWidget(m_lvCurrent, 1, 2);
    grid->addWidget(BuildArrows(), 1, 1);
    grid->addWidget(m_cbText, 2, 0);
    grid->addWidget(m_cbSmall, 3, 0);
    grid->addLayout(sizeRow, 2, 2);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setRowStretch(1, 1);
    // Runs after BuildArrows, so that the W and D buttons exist when ShowThemedPicture looks them
    // up; the look is fixed at construction.
    FormCreate();
}

// One picture pair per command, the white one for dark looks; each runs the
// hidden command that the keys and double clicks run too.
QWidget *TfToolCfg::BuildArrows()
{
    QAction *bAdd = Command("bAdd", "Add selected buttons", this);
    QAction *bRemove = Command("bRemove", "Remove selected buttons", this);
    QAction *bMoveDown = Command("bMoveDown", "Move selection up", this);
    QAction *bMoveUp = Command("bMoveUp", "Move selection down", this);
    connect(bAdd, &QAction::triggered, this, [this] { bAddClick(); });
    connect(bRemove, &QAction::triggered, this, [this] { bRemoveClick(); });
    connect(bMoveDown, &QAction::triggered, this, [this] { bMoveDownClick(); });
    connect(bMoveUp, &QAction::triggered, this, [this] { bMoveUpClick(); });

    auto *arrows = new QWidget(this);
    auto *column = new QVBoxLayout(arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    // Each command gets two buttons, W and D, both triggering the same action; FormCreate hides
    // one of each pair.
    const std::pair<const ArrowPicture &, QAction *> pairs[] = {
        {kRight, bAdd}, {kLeft, bRemove}, {kUp, bMoveDown}, {kDown, bMoveUp}};
    for (const auto &[picture, command] : pairs) {
        for (const QLatin1Char variant : {QLatin1Char('W'), QLatin1Char('D')}) {
            const QString name = QLatin1String(picture.baseName) + variant;
            auto *button = new QToolButton(arrows);
            button->setObjectName(name);
            button->setToolTip(QLatin1String(picture.hint));
            button->setAccessibleName(QLatin1String(picture.hint));
            button->setAutoRaise(true);
            button->setIconSize(kArrowIconSize);
            const QString path = PictureFolder() + name + QStringLiteral(".png");
            // Without the PNG files, both variants show the same standard arrow from the style.
            button->setIcon(QFile::exists(path) ? QIcon(path) : style()->standardIcon(picture.fallback));
            connect(button, &QToolButton::clicked, command, &QAction::trigger);
            column->addWidget(button);
        }
    }
    column->addStretch();
    return arrows;
}

void TfToolCfg::FormCreate()
{
    // A dark look shows the W (white) pictures.
    const bool dark = IsCurrentStyleDark();
    for (const ArrowPicture &picture : {kUp, kDown, kLeft, kRight})
        ShowThemedPicture(*this, QLatin1String(picture.baseName), dark);
}

void TfToolCfg::showEvent(QShowEvent *event)
{
    // The dialog is filled before the base class shows it, so it never appears with stale rows or
    // settings.
    FormShow();
    QDialog::showEvent(event);
}

void TfToolCfg::FormShow()
{
    QFont shown = font();
    shown.setPointSize(kDialogPointSize);
    setFont(shown);
    m_cmbToolSize->setCurrentIndex(
        m_cmbToolSize->findText(QString::number(ReadSetting(settings::kToolbarFontSize)) + QStringLiteral("pt")));
    m_cbSmall->setChecked(ReadSetting(settings::kToolbarSmallIcons));
    m_cbText->setChecked(ReadSetting(settings::kToolbarShowText));
    // The model is rebuilt from the stored layout on every showing, dropping edits from a showing
    // that was cancelled.
    m_model = ToolCfgModel(LoadToolbarLayout());
    ShowRows();
}

bool TfToolCfg::ShowIconText() const
{
    return m_cbText->isChecked();
}

bool TfToolCfg::SmallIcons() const
{
    return m_cbSmall->isChecked();
}

void TfToolCfg::reject()
{
    done(static_cast<int>(ModalResult::Cancel));
}

bool TfToolCfg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Acts on release and skips auto-repeat releases, so holding the key runs the command
        // once.
        if (!key->isAutoRepeat() && watched == m_lvAvailable && key->key() == Qt::Key_Insert)
            bAddClick();
        else if (!key->isAutoRepeat() && watched == m_lvCurrent && key->key() == Qt::Key_Delete)
            bRemoveClick();
    }
    // Every event is passed on, so the keys still reach the list as usual.
    return QDialog::eventFilter(watched, event);
}

void TfToolCfg::bAddClick()
{
    TakeSelection();
    // Add may return a row of the current list, which ShowRows makes current and scrolls to.
    ShowRows(m_model.Add());
}

void TfToolCfg::bRemoveClick()
{
    TakeSelection();
    m_model.Remove();
    ShowRows();
}

void TfToolCfg::bMoveDownClick()
{
    TakeSelection();
    ShowRows(m_model.MoveUp());
}

void TfToolCfg::bMoveUpClick()
{
    TakeSelection();
    ShowRows(m_model.MoveDown());
}

void TfToolCfg::lvCurrentDragDrop(std::optional<std::size_t> beforeRow)
{
    TakeSelection();
    ShowRows(m_model.DropOnCurrent(beforeRow));
}

void TfToolCfg::lvAvailableDragDrop()
{
    TakeSelection();
    m_model.DropOnAvailable();
    ShowRows();
}

void TfToolCfg::cmbToolSizeChange(int index)
{
    // chopped(2) drops "pt": for example, "14pt" becomes "14" and then 14.
    const int size = m_cmbToolSize->itemText(index).chopped(2).toInt();
    // On failure only the message is shown; the combo keeps the picked row.
    if (!WriteSetting(settings::kToolbarFontSize, size))
        ShowOwnedInfoMessage(this, QStringLiteral("The caption size could not be stored."));
}

void TfToolCfg::TakeSelection()
{
    // Both selections are taken before every command, since the model's commands work on its own
    // selected rows.
    m_model.SelectAvailable(m_lvAvailable->SelectedRows());
    m_model.SelectCurrent(m_lvCurrent->SelectedRows());
}

void TfToolCfg::ShowRows(std::optional<std::size_t> currentRowToShow)
{
    FillList(*m_lvAvailable, m_model.Available());
    FillList(*m_lvCurrent, m_model.Current());
    if (!currentRowToShow)
        return;
    QListWidgetItem *shown = m_lvCurrent->item(static_cast<int>(*currentRowToShow));
    // NoUpdate moves the current item without disturbing the selection that FillList just
    // restored.
    m_lvCurrent->setCurrentItem(shown, QItemSelectionModel::NoUpdate);
    m_lvCurrent->scrollToItem(shown);
}

void TfToolCfg::FillList(QListWidget &list, const ToolCfgRows &rows)
{
    // clear deletes the old items; each list is rebuilt from the model's rows every time.
    list.clear();
    for (const ToolCfgRow &row : rows) {
        auto *item = new QListWidgetItem(ToolIcon(row), QString::fromStdString(ToolCfgCaption(row)), &list);
        // Rows can be selected and dragged but not edited.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        if (row.IsPlaceholder())
            item->setData(Qt::AccessibleTextRole, QStringLiteral("End of the toolbar"));
        item->setSelected(row.selected);
    }
}

QIcon TfToolCfg::ToolIcon(const ToolCfgRow &row) const
{
    // A row with no id, or with an id that is not a tool, gets an empty icon.
    if (!row.id || !IsToolId(*row.id))
        return {};
    return m_toolIcons[static_cast<std::size_t>(*row.id - kFirstToolId)];
}

} // namespace pv
