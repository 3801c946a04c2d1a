// The widgets of the main window, laid out as the regions of the window say:
// toolbar and navigation bar on top, the screenplay list on the left, the
// section panels in the centre and the guidance on the right.
#include "app/dialogs/PlaceholderEdit.h"
#include "app/editing/EntryEdit.h"
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/ScreenplayList.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/toolbar/QmToolbar.h"
#include "common/qt/QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pv {
namespace {

// The navigation bar's fixed height, set on m_panTrack in BuildTopPanel; the bar never grows or
// shrinks with the window.
constexpr int kNavigationBarHeight = 95;
// Used whole for the top panel's left and right margins and halved for top and bottom, where 13 /
// 2 gives 6 by integer division.
constexpr int kNavigationBarMargin = 13;
// Minimum height of each entry in a scrolling section, where entries do not stretch; in a section
// without a scroll box the entries stretch to share the panel's height instead.
constexpr int kEntryHeight = 90;

// Sets the object name, read as Latin-1, and returns the same pointer with its own type, so a
// control can be made, named and stored in one expression.
template<class Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Builds the window from top to bottom: the top panel, then the three-pane splitter taking all the
// remaining height (stretch 1), then the status bar and the menus. The autosave timer is only
// created here, with no interval set and not started.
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
    // Only the centre pane grows or shrinks when the window is resized; the screenplay list and
    // the guidance keep their widths.
    m_sSplitter1->setStretchFactor(0, 0);
    m_sSplitter1->setStretchFactor(1, 1);
    m_sSplitter1->setStretchFactor(2, 0);
    // No pane can be dragged down to nothing, so neither the list nor the guidance can vanish by a
    // drag.
    m_sSplitter1->setChildrenCollapsible(false);
    // In a QSplitter, handle(i) sits before widget i, so handle 2 is the one between the section
    // panels (1) and the guidance (2); this is the handle that gets the name Splitter1.
    m_sSplitter1->handle(2)->setObjectName(QStringLiteral("Splitter1"));
    column->addWidget(m_sSplitter1, 1);
    setCentralWidget(central);

    m_sStatusBar1 = Named(new QStatusBar(this), "sStatusBar1");
    setStatusBar(m_sStatusBar1);
    BuildMenus();
    m_Timer1 = Named(new QTimer(this), "Timer1");
}

QWidget *TfWPlotvane::BuildTopPanel()
{
    m_sPanel2 = Named(new QFrame(this), "sPanel2");
    auto *column = new QVBoxLayout(m_sPanel2);
    // The left and right margins are 13; the top and bottom margins are 6.
    column->setContentsMargins(kNavigationBarMargin, kNavigationBarMargin / 2, kNavigationBarMargin,
                               kNavigationBarMargin / 2);
    m_pToolbar = Named(new QFrame(m_sPanel2), "pToolbar");
    // The toolbar object is made in place inside pToolbar, so that frame must exist first. Its
    // canvas signals are connected right after: a tool click reaches btnToolbarClick with its tool
    // id, and Customize reaches ConfigureToolbar.
    m_toolbar.emplace(*m_pToolbar, *this);
    connect(&m_toolbar->Canvas(), &QmToolbar::toolTriggered, this, &TfWPlotvane::btnToolbarClick);
    connect(&m_toolbar->Canvas(), &QmToolbar::customizeRequested, this, &TfWPlotvane::ConfigureToolbar);
    column->addWidget(m_pToolbar);
    m_panTrack = new NavigationBar(m_sPanel2);
    m_panTrack->setFixedHeight(kNavigationBarHeight);
    column->addWidget(m_panTrack);
    return m_sPanel2;
}

QWidget *TfWPlotvane::BuildScreenplayPanel()
{
    m_sPanel1 = Named(new QWidget(this), "sPanel1");
    auto *column = new QVBoxLayout(m_sPanel1);
    column->setContentsMargins(4, 4, 4, 4);

    // Made as TEditEx so that it can take a caption, then kept through the QLineEdit pointer. The
    // caption also serves as the accessible name.
    auto *search = Named(new TEditEx(m_sPanel1), "edtSearch");
    const QString searchCaption = QStringLiteral("Search Screenplays");
    search->SetCaption(searchCaption);
    search->setAccessibleName(searchCaption);
    m_edtSearch = search;
    m_edtSearch->setToolTip(QStringLiteral("Type your search term here and press enter"));
    m_edtSearch->setMaxLength(127);
    column->addWidget(m_edtSearch);

    m_lvScreenPlays = new ScreenplayList(m_sPanel1);
    // The list takes all the spare height (stretch 1), while the search field and the buttons keep
    // their own height.
    column->addWidget(m_lvScreenPlays, 1);

    auto *buttons = new QHBoxLayout;
    // The captions are single symbols, so the hint does double duty as both the tooltip and the
    // accessible name.
    const auto button = [this](const QString &caption, const char *name, const QString &hint) {
        auto *made = Named(new QPushButton(caption, m_sPanel1), name);
        made->setToolTip(hint);
        made->setAccessibleName(hint);
        // The writer may make the list narrower than the buttons' captions.
        made->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return made;
    };
    m_sbtnAddScreenplay = button(QStringLiteral("+"), "sbtnAddScreenplay", QStringLiteral("Add Screenplay"));
    m_sbtnEditScreenplay =
        button(QStringLiteral("i"), "sbtnEditScreenplay", QStringLiteral("Edit Screenplay Information"));
    m_sbtnRemoveScreenplay =
        button(QStringLiteral("-"), "sbtnRemoveScreenplay", QStringLiteral("Remove Screenplay"));
    for (QPushButton *each : {m_sbtnAddScreenplay, m_sbtnEditScreenplay, m_sbtnRemoveScreenplay})
        buttons->addWidget(each);
    column->addLayout(buttons);
    return m_sPanel1;
}

// Stacks every section's panel in one column and stores each one at its 1-based number minus one,
// so section 3 lands at m_sectionPanels[2]. ShowSectionPanel(1) is called only once every panel
// has been made and stored.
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

// Makes one label-and-entry pair for each index from firstEntry to lastEntry inclusive, so 3 to 5
// gives three pairs. A section with a scroll box name holds its entries in a resizable scroll
// area, with a trailing stretch that keeps them at the top. A section without one lays its entries
// straight on the panel, and its m_scrollBoxes slot stays null.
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
        // The content follows the viewport's size, so the entries take the scroll area's width and
        // scrolling is only vertical.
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
        auto *label = new QLabel(QtText(info.label), content);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        auto *entry = new EntryEdit(content);
        entry->setObjectName(QString::fromLatin1(info.controlName.data(), static_cast<int>(info.controlName.size())));
        // The entry's global index travels with the widget, the same index used for its slot in
        // m_entries.
        entry->setProperty("entryIndex", index);
        // Reads the label's text after the label is made, so the entry and its label share a name.
        entry->setAccessibleName(label->text());
        if (section.scrollBoxName.empty()) {
            entries->addWidget(label);
            entries->addWidget(entry, 1);
        } else {
            entry->setMinimumHeight(kEntryHeight);
            entries->addWidget(label);
            entries->addWidget(entry);
        }
        // If the label's text has a mnemonic, that key moves the focus to this entry.
        label->setBuddy(entry);
        // m_entries is indexed by the global entry index, not by the position within the section.
        m_entries[static_cast<std::size_t>(index)] = entry;
    }
    if (!section.scrollBoxName.empty())
        entries->addStretch(1);
    return panel;
}

// A vertical splitter with the description above and the example, plus the Guide and Ideas
// buttons, below; only the lower pane grows. Each pane holds a visible QTextBrowser and a hidden
// read-only QTextEdit, which is never added to a layout.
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
    // A clicked link does not replace the browser's text; the browser only emits anchorClicked.
    m_rtb_description1->setOpenLinks(false);
    m_rtb_description1->setAccessibleName(QStringLiteral("Description"));
    description->addWidget(m_rtb_description1);
    m_rtb_description = Named(new QTextEdit(m_sPanel6), "rtb_description");
    m_rtb_description->setReadOnly(true);
    m_rtb_description->hide();

    m_sPanel5 = Named(new QFrame(m_sSplitter2), "sPanel5");
    auto *example = new QVBoxLayout(m_sPanel5);
    example->setContentsMargins(2, 2, 2, 2);
    m_rtb_example1 = Named(new QTextBrowser(m_sPanel5), "rtb_example1");
    m_rtb_example1->setOpenLinks(false);
    m_rtb_example1->setAccessibleName(QStringLiteral("Example"));
    example->addWidget(m_rtb_example1, 1);
    m_rtb_example = Named(new QTextEdit(m_sPanel5), "rtb_example");
    m_rtb_example->setReadOnly(true);
    m_rtb_example->hide();
    auto *sPanel8 = Named(new QFrame(m_sPanel5), "sPanel8");
    auto *buttons = new QHBoxLayout(sPanel8);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_btnGuide = Named(new QPushButton(QStringLiteral("Guide"), sPanel8), "btnGuide");
    m_btnGuide->setToolTip(QStringLiteral("View Guide"));
    m_btnGuide->setAccessibleName(QStringLiteral("View Guide"));
    m_btnIdeas = Named(new QPushButton(QStringLiteral("Ideas"), sPanel8), "btnIdeas");
    m_btnIdeas->setToolTip(QStringLiteral("View Ideas"));
    m_btnIdeas->setAccessibleName(QStringLiteral("View Ideas"));
    buttons->addWidget(m_btnGuide);
    buttons->addWidget(m_btnIdeas);
    example->addWidget(sPanel8);

    m_sSplitter2->addWidget(m_sPanel6);
    m_sSplitter2->addWidget(m_sPanel5);
    m_sSplitter2->setStretchFactor(0, 0);
    m_sSplitter2->setStretchFactor(1, 1);
    column->addWidget(m_sSplitter2);
    return m_sPanel3;
}

} // namespace pv
