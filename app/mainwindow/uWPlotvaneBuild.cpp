// The widgets of the main window, laid out as the regions of the window say:
// toolbar and navigation bar on top, the screenplay list on the left, the
// section panels in the centre and the guidance on the right.
#include "app/dialogs/PlaceholderEdit.h"
#include "app/mainwindow/StatusBox.h"
#include "app/mainwindow/uWPlotvane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pv {
namespace {

constexpr int kTopPanelHeight = 193;
constexpr int kToolbarHeight = 87;
constexpr int kEntryHeight = 90;

template<class Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *BoldLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = Named(new QLabel(text, parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->adjustSize();
    return label;
}

QLabel *ActLabel(const char *name, const QString &text, int width, QWidget *parent)
{
    auto *label = Named(new QLabel(text, parent), name);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->resize(width, 16);
    return label;
}

} // namespace

void TfWPlotvane::BuildWindow()
{
    setObjectName(QStringLiteral("fWPlotvane"));
    setWindowTitle(QStringLiteral("PvcS"));
    resize(792, 573);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopPanel());

    m_sSplitter1 = Named(new QSplitter(Qt::Horizontal, central), "sSplitter1");
    m_sSplitter1->addWidget(BuildScreenplayPanel());
    m_sSplitter1->addWidget(BuildSectionPanels());
    m_sSplitter1->addWidget(BuildGuidancePanel());
    m_sSplitter1->setStretchFactor(0, 0);
    m_sSplitter1->setStretchFactor(1, 1);
    m_sSplitter1->setStretchFactor(2, 0);
    m_sSplitter1->setChildrenCollapsible(false);
    m_sSplitter1->handle(2)->setObjectName(QStringLiteral("Splitter1"));
    column->addWidget(m_sSplitter1, 1);
    setCentralWidget(central);

    m_sStatusBar1 = Named(new QStatusBar(this), "sStatusBar1");
    setStatusBar(m_sStatusBar1);
    BuildInformationHolders(central);
    BuildMenus();
}

// Hidden controls that hold the open screenplay's information between the
// Screenplay Info dialog and the store.
void TfWPlotvane::BuildInformationHolders(QWidget *parent)
{
    const auto hiddenLine = [parent](const char *name) {
        auto *edit = Named(new QLineEdit(parent), name);
        edit->hide();
        return edit;
    };
    const auto hiddenText = [parent](const char *name) {
        auto *edit = Named(new QTextEdit(parent), name);
        edit->setAcceptRichText(false);
        edit->hide();
        return edit;
    };
    m_edtFileName = hiddenLine("edtFileName");
    m_edtName = hiddenLine("edtName");
    m_edtAuthor = hiddenLine("edtAuthor");
    m_edtStatus = hiddenLine("edtStatus");
    m_edtDate = hiddenLine("edtDate");
    m_edtGenre = hiddenLine("edtGenre");
    m_edtSource = hiddenLine("edtSource");
    m_rtb_Overview = hiddenText("rtb_Overview");
    m_rtb_Notes = hiddenText("rtb_Notes");
    m_rtb_Feedback = hiddenText("rtb_Feedback");
    m_lbxIdeas = Named(new QListWidget(parent), "lbxIdeas");
    m_lbxIdeas->hide();
}

QWidget *TfWPlotvane::BuildTopPanel()
{
    m_sPanel2 = Named(new QFrame(this), "sPanel2");
    m_pToolbar = Named(new QFrame(m_sPanel2), "pToolbar");
    m_pToolbar->setGeometry(0, 0, 792, kToolbarHeight);
    BuildNavigationBar(m_sPanel2);
    // The toolbar's tools are still to come; until then its band takes no room.
    m_pToolbar->hide();
    m_sPanel2->setFixedHeight(kTopPanelHeight - kToolbarHeight);
    m_panTrack->move(m_panTrack->x(), m_panTrack->y() - kToolbarHeight);
    return m_sPanel2;
}

QWidget *TfWPlotvane::BuildNavigationBar(QWidget *parent)
{
    m_panTrack = Named(new QFrame(parent), "panTrack");
    m_panTrack->setFrameShape(QFrame::Panel);
    m_panTrack->setFrameShadow(QFrame::Sunken);
    m_panTrack->setGeometry(13, 93, 738, 95);
    m_panTrack->setEnabled(false);

    m_sTrackBar1 = Named(new QSlider(Qt::Horizontal, m_panTrack), "sTrackBar1");
    m_sTrackBar1->setRange(0, kEntryCount - 1);
    m_sTrackBar1->setTickPosition(QSlider::NoTicks);
    m_sTrackBar1->setGeometry(40, 23, 664, 33);
    // It only shows the position; the mouse goes to the panel underneath.
    m_sTrackBar1->setEnabled(false);
    m_sTrackBar1->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_panStatus = Named(new QFrame(m_panTrack), "panStatus");
    m_panStatus->setGeometry(0, 2, 15, 15);
    m_panStatus->hide();

    m_sectionLabels = {
        BoldLabel("sQuestions", QStringLiteral("Questions"), m_panTrack),
        BoldLabel("sArchetypes", QStringLiteral("Archetypes"), m_panTrack),
        BoldLabel("sFormula", QStringLiteral(" Formula"), m_panTrack),
        BoldLabel("sOrphan", QStringLiteral("Orphan"), m_panTrack),
        BoldLabel("sWanderer", QStringLiteral("Wanderer"), m_panTrack),
        BoldLabel("sWarrior", QStringLiteral("Warrior"), m_panTrack),
        BoldLabel("sMartyr", QStringLiteral("Martyr"), m_panTrack),
    };
    for (QLabel *label : m_sectionLabels)
        label->move(label->x(), 75);
    // Each section's labels move to its first entry.
    const int sectionTargets[] = {0, 4, 8, 9, 22, 36, 50};
    for (std::size_t i = 0; i < m_sectionLabels.size(); ++i)
        m_sectionLabels[i]->setProperty("targetEntry", sectionTargets[i]);
    m_actLabels = {
        ActLabel("sLabel5", QStringLiteral("Act I"), 65, m_panTrack),
        ActLabel("sLabel6", QStringLiteral("Act II"), 65, m_panTrack),
        ActLabel("sLabel8", QStringLiteral("Act II"), 65, m_panTrack),
        ActLabel("sLabel10", QStringLiteral("Act III"), 48, m_panTrack),
    };
    const int actTops[] = {60, 62, 60, 60};
    const int actTargets[] = {9, 22, 36, 50};
    for (std::size_t i = 0; i < m_actLabels.size(); ++i) {
        m_actLabels[i]->move(0, actTops[i]);
        m_actLabels[i]->setProperty("targetEntry", actTargets[i]);
    }
    const int imageWidths[] = {9, 32, 80, 5, 5, 5};
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        m_images[i] = Named(new QLabel(m_panTrack), QStringLiteral("Image%1").arg(i + 1).toLatin1().constData());
        m_images[i]->resize(imageWidths[i], 50);
    }
    return m_panTrack;
}

QWidget *TfWPlotvane::BuildScreenplayPanel()
{
    m_sPanel1 = Named(new QWidget(this), "sPanel1");
    auto *column = new QVBoxLayout(m_sPanel1);
    column->setContentsMargins(4, 4, 4, 4);

    auto *search = Named(new TEditEx(m_sPanel1), "edtSearch");
    search->SetCaption(QStringLiteral("Search Screenplays"));
    m_edtSearch = search;
    m_edtSearch->setToolTip(QStringLiteral("Type your search term here and press enter"));
    m_edtSearch->setMaxLength(127);
    column->addWidget(m_edtSearch);

    m_lvScreenPlays = Named(new QTreeWidget(m_sPanel1), "lvScreenPlays");
    m_lvScreenPlays->setColumnCount(3);
    m_lvScreenPlays->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Genre"), QString()});
    m_lvScreenPlays->setColumnHidden(2, true);
    m_lvScreenPlays->setRootIsDecorated(false);
    m_lvScreenPlays->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvScreenPlays->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvScreenPlays->setSortingEnabled(true);
    m_lvScreenPlays->sortByColumn(0, Qt::AscendingOrder);
    m_lvScreenPlays->header()->setStretchLastSection(false);
    column->addWidget(m_lvScreenPlays, 1);

    auto *buttons = new QHBoxLayout;
    m_sbtnAddScreenplay = Named(new QPushButton(QStringLiteral("+"), m_sPanel1), "sbtnAddScreenplay");
    m_sbtnAddScreenplay->setToolTip(QStringLiteral("Add Screenplay"));
    m_sbtnEditScreenplay = Named(new QPushButton(QStringLiteral("i"), m_sPanel1), "sbtnEditScreenplay");
    m_sbtnEditScreenplay->setToolTip(QStringLiteral("Edit Screenplay Information"));
    m_sbtnRemoveScreenplay = Named(new QPushButton(QStringLiteral("-"), m_sPanel1), "sbtnRemoveScreenplay");
    m_sbtnRemoveScreenplay->setToolTip(QStringLiteral("Remove Screenplay"));
    connect(m_sbtnAddScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnAddScreenplayClick);
    connect(m_sbtnEditScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnEditScreenplayClick);
    connect(m_sbtnRemoveScreenplay, &QPushButton::clicked, this, &TfWPlotvane::sbtnRemoveScreenplayClick);

    // The list's own menu, opened on the screenplay under the mouse.
    auto *pmSP = Named(new QMenu(m_lvScreenPlays), "pmSP");
    connect(Named(pmSP->addAction(QStringLiteral("Add")), "Add1"), &QAction::triggered, this,
            &TfWPlotvane::sbtnAddScreenplayClick);
    connect(Named(pmSP->addAction(QStringLiteral("Edit")), "Edit2"), &QAction::triggered, this,
            &TfWPlotvane::sbtnEditScreenplayClick);
    connect(Named(pmSP->addAction(QStringLiteral("Delete")), "Delete3"), &QAction::triggered, this,
            &TfWPlotvane::sbtnRemoveScreenplayClick);
    m_lvScreenPlays->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lvScreenPlays, &QWidget::customContextMenuRequested, this, [this, pmSP](const QPoint &at) {
        if (!m_lvScreenPlays->selectedItems().isEmpty())
            lvScreenPlaysClick();
        pmSP->popup(m_lvScreenPlays->viewport()->mapToGlobal(at));
    });
    connect(m_lvScreenPlays, &QTreeWidget::itemDoubleClicked, this, &TfWPlotvane::sbtnEditScreenplayClick);
    for (QPushButton *button : {m_sbtnAddScreenplay, m_sbtnEditScreenplay, m_sbtnRemoveScreenplay}) {
        // The writer may make the list narrower than the buttons' captions.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    return m_sPanel1;
}

QWidget *TfWPlotvane::BuildSectionPanels()
{
    auto *centre = Named(new QWidget(this), "panCentre");
    auto *stack = new QVBoxLayout(centre);
    stack->setContentsMargins(0, 0, 0, 0);
    for (const SectionInfo &section : Sections()) {
        QWidget *panel = BuildSectionPanel(section);
        m_sectionPanels[static_cast<std::size_t>(section.number - 1)] = panel;
        stack->addWidget(panel);
    }
    ShowSectionPanel(1);
    return centre;
}

QWidget *TfWPlotvane::BuildSectionPanel(const SectionInfo &section)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(section.panelName.data(), static_cast<int>(section.panelName.size())));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);

    QWidget *content = panel;
    QVBoxLayout *entries = panelLayout;
    if (!section.scrollBoxName.empty()) {
        auto *scroll = new QScrollArea(panel);
        scroll->setObjectName(QString::fromLatin1(section.scrollBoxName.data(),
                                                  static_cast<int>(section.scrollBoxName.size())));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        content = new QWidget(scroll);
        entries = new QVBoxLayout(content);
        scroll->setWidget(content);
        m_scrollBoxes[static_cast<std::size_t>(section.number - 1)] = scroll;
        panelLayout->addWidget(scroll);
    }
    for (int index = section.firstEntry; index <= section.lastEntry; ++index) {
        const EntryInfo &info = Entries()[static_cast<std::size_t>(index)];
        auto *label = new QLabel(QString::fromUtf8(info.label.data(), static_cast<int>(info.label.size())), content);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        auto *entry = new QTextEdit(content);
        entry->setObjectName(QString::fromLatin1(info.controlName.data(), static_cast<int>(info.controlName.size())));
        entry->setAcceptRichText(false);
        entry->setProperty("entryIndex", index);
        if (section.scrollBoxName.empty()) {
            entries->addWidget(label);
            entries->addWidget(entry, 1);
        } else {
            entry->setMinimumHeight(kEntryHeight);
            entries->addWidget(label);
            entries->addWidget(entry);
        }
        label->setBuddy(entry);
        m_entries[static_cast<std::size_t>(index)] = entry;
    }
    if (!section.scrollBoxName.empty())
        entries->addStretch(1);
    return panel;
}

QWidget *TfWPlotvane::BuildGuidancePanel()
{
    m_sPanel3 = Named(new QWidget(this), "sPanel3");
    auto *column = new QVBoxLayout(m_sPanel3);
    column->setContentsMargins(0, 0, 0, 0);
    m_sSplitter2 = Named(new QSplitter(Qt::Vertical, m_sPanel3), "sSplitter2");
    m_sSplitter2->setChildrenCollapsible(false);

    m_sPanel6 = Named(new QFrame(m_sSplitter2), "sPanel6");
    auto *description = new QVBoxLayout(m_sPanel6);
    description->setContentsMargins(2, 2, 2, 2);
    m_rtb_description1 = Named(new QTextBrowser(m_sPanel6), "rtb_description1");
    m_rtb_description1->setOpenLinks(false);
    description->addWidget(m_rtb_description1);
    m_rtb_description = Named(new QTextEdit(m_sPanel6), "rtb_description");
    m_rtb_description->setReadOnly(true);
    m_rtb_description->hide();

    m_sPanel5 = Named(new QFrame(m_sSplitter2), "sPanel5");
    auto *example = new QVBoxLayout(m_sPanel5);
    example->setContentsMargins(2, 2, 2, 2);
    m_rtb_example1 = Named(new QTextBrowser(m_sPanel5), "rtb_example1");
    m_rtb_example1->setOpenLinks(false);
    example->addWidget(m_rtb_example1, 1);
    m_rtb_example = Named(new QTextEdit(m_sPanel5), "rtb_example");
    m_rtb_example->setReadOnly(true);
    m_rtb_example->hide();
    auto *sPanel8 = Named(new QFrame(m_sPanel5), "sPanel8");
    auto *buttons = new QHBoxLayout(sPanel8);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_btnGuide = Named(new QPushButton(QStringLiteral("Guide"), sPanel8), "btnGuide");
    m_btnIdeas = Named(new QPushButton(QStringLiteral("Ideas"), sPanel8), "btnIdeas");
    buttons->addWidget(m_btnGuide);
    buttons->addWidget(m_btnIdeas);
    example->addWidget(sPanel8);
    // The Guide and Ideas windows are still to come; no button offers them until then.
    sPanel8->hide();

    m_sSplitter2->addWidget(m_sPanel6);
    m_sSplitter2->addWidget(m_sPanel5);
    m_sSplitter2->setStretchFactor(0, 0);
    m_sSplitter2->setStretchFactor(1, 1);
    column->addWidget(m_sSplitter2);
    return m_sPanel3;
}

void TfWPlotvane::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QAction *newScreenplay = Named(file->addAction(QStringLiteral("New Screenplay")), "NewScreenplay1");
    newScreenplay->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    connect(newScreenplay, &QAction::triggered, this, &TfWPlotvane::sbtnAddScreenplayClick);
    QAction *deleteScreenplay = Named(file->addAction(QStringLiteral("Delete Screenplay")), "DeleteScreenplay1");
    deleteScreenplay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(deleteScreenplay, &QAction::triggered, this, [this] {
        if (!m_lvScreenPlays->selectedItems().isEmpty())
            sbtnRemoveScreenplayClick();
    });
    file->addSeparator();
    m_Save1 = Named(file->addAction(QStringLiteral("&Save")), "Save1");
    m_Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_Save1, &QAction::triggered, this, [this] {
        // After a search nothing is selected, but the open screenplay is still
        // the writer's work: it is saved all the same.
        if (!m_lvScreenPlays->selectedItems().isEmpty() || (m_screenplayOpen && !m_savedScreenplay.sID.empty()))
            SaveChanges();
    });
    file->addSeparator();
    m_Exit1 = Named(file->addAction(QStringLiteral("E&xit")), "Exit1");
    connect(m_Exit1, &QAction::triggered, this, &QWidget::close);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    struct ViewItem
    {
        const char *name;
        const char *caption;
        Qt::Key key;
        int entry;
    };
    static constexpr ViewItem viewItems[] = {
        {"N4Questions1", "4 Questions", Qt::Key_F1, 0},
        {"N4Archtypes1", "4 Archtypes", Qt::Key_F2, 4},
        {"heFormula1", "The Formula", Qt::Key_F3, 8},
        {"ActIOrphan1", "Act I - Orphan", Qt::Key_F4, 9},
        {"ActIIWanderer1", "Act II - Wanderer", Qt::Key_F5, 22},
        {"ActIIWarrior1", "Act II - Warrior", Qt::Key_F6, 36},
        {"ActIIIMartyr1", "Act III - Martyr", Qt::Key_F7, 50},
    };
    for (const ViewItem &item : viewItems) {
        QAction *action = Named(view->addAction(QString::fromLatin1(item.caption)), item.name);
        action->setShortcut(QKeySequence(Qt::CTRL | item.key));
        const int entry = item.entry;
        connect(action, &QAction::triggered, this, [this, entry] { MoveToSectionFromMenu(entry); });
    }

    QMenu *windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    windowMenu->setObjectName(QStringLiteral("Window1"));
    connect(Named(windowMenu->addAction(QStringLiteral("Screenplay Info")), "ScreenplayInfo1"),
            &QAction::triggered, this, &TfWPlotvane::sbtnEditScreenplayClick);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    m_mAutoSave = Named(tools->addAction(QStringLiteral("Autosave every 10 minutes")), "mAutoSave");
    m_mAutoSave->setCheckable(true);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    m_PlotvanneHelp1 = Named(help->addAction(QStringLiteral("Plotvane Help")), "PlotvanneHelp1");
}

} // namespace pv
