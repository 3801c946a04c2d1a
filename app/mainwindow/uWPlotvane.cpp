// The main window's life: what happens when it is created, first shown and
// closed, and how its layout is stored between runs.
#include "app/mainwindow/uWPlotvane.h"

#include "app/editing/uEditor.h"
#include "app/guide/uWGuide.h"
#include "app/ideas/uWIdeas.h"
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/ScreenplayList.h"
#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "common/qt/WindowPlace.h"
#include "common/qt/uPvcTheme.h"
#include "common/uPvcDir.h"
#include "common/uPvcUrl.h"
#include "platform/Clock.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"
#include "platform/qt/WindowPlacement.h"
#include "storydb/StoryFolder.h"
#include "storydb/StoryFolderUpkeep.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr char kProgramVersion[] = "1.0.1";
constexpr int kAutoSaveTickMs = 1000;
constexpr int kLatestDatabaseOpeningMs = 250;

} // namespace

TfWPlotvane::TfWPlotvane(QWidget *parent) : QMainWindow(parent)
{
    BuildWindow();
    ConnectCollaborators();
    FormCreate();
}

TfWPlotvane::~TfWPlotvane() = default;

void TfWPlotvane::UseForms(ProgramForms forms)
{
    m_forms = std::move(forms);
    // The Guide prints the screenplay as last stored, not its own fields.
    m_forms.guide.WhenMade([this](TfWGuide &guide) { guide.SetPrintGuide([this] { PrintSavedGuide(); }); });
    // A word clicked in the large editor shares its commands with the entries'.
    m_forms.editor.WhenMade([this](TfEditor &editor) {
        editor.UseSpelling(m_spelling.Session(),
                           {[this](const EntryMenuRequest &request, QMenu &spellingMenu) {
                                m_spelling.PrepareSpellingMenu(request, spellingMenu);
                            },
                            [this](QAction *item) { m_spelling.SpellWordClick(item); }});
    });
}

void TfWPlotvane::FormCreate()
{
    ApplyUserStyle();
    MenuCommand("PlotvanneHelp1")->setVisible(fs::exists(GetProgramFolder() + platform::kHelpDocumentName));
    ApplyEntryFont();
    ReadAutosaveSettings();
    for (QScrollArea *scroll : m_scrollBoxes)
        if (scroll)
            scroll->verticalScrollBar()->setValue(0);
    RunFirstRunSteps();
    // After the first run made the story folder, so the template can be copied into it.
    m_spelling.LoadAutoCorrectList();
    RenameLegacyXmlFiles();
    m_document.Close();
    for (QTextEdit *entry : m_entries)
        entry->clear();
    RestoreLayout();
    LockEntries(true);
    if (ReadSetting(settings::kVersion) != kProgramVersion)
        WriteSetting(settings::kVersion, kProgramVersion);
    m_lvScreenPlays->setFocus();
    m_panTrack->LoadPictures(IsCurrentStyleDark());
    // The window never gets narrower than the navigation bar can be.
    setMinimumWidth(m_panTrack->NarrowestWidth() + 2 * m_sPanel2->layout()->contentsMargins().left());
    UpdateStatusStrip();
    m_layoutReady = true;
}

// The stored look, or "Light". A stored plain look ("use_skins" 0) gives the
// start-up look back, and when no style can be applied the name in force is
// the look actually on screen, so pictures chosen by it match the colours.
void TfWPlotvane::ApplyUserStyle()
{
    if (!ReadSetting(settings::kUseSkins)) {
        platform::ApplyStyle(QString::fromLatin1(platform::kPlainStyleName));
        platform::SetCurrentStyleName(QString::fromLatin1(platform::kPlainStyleName));
        return;
    }
    const QString stored = QString::fromStdString(ReadSetting(settings::kVisualStyle));
    if (platform::ApplyStyle(stored))
        return;
    const QString inForce = platform::CurrentStyleName();
    const QString fallback = QString::fromLatin1(settings::kVisualStyle.fallback.data(),
                                                 static_cast<qsizetype>(settings::kVisualStyle.fallback.size()));
    if (!platform::ApplyStyle(fallback)) {
        WriteSetting(settings::kVisualStyle, settings::kVisualStyle.fallback);
        platform::SetCurrentStyleName(inForce);
    }
}

void TfWPlotvane::ReadAutosaveSettings()
{
    const bool enabled = ReadSetting(settings::kAutosave);
    m_document.Autosave() = AutosaveSchedule(enabled, ReadSetting(settings::kAutosaveTimeout),
                                             platform::CurrentClock().MonotonicMilliseconds());
    MenuCommand("mAutoSave")->setChecked(enabled);
    m_Timer1->setInterval(kAutoSaveTickMs);
    m_Timer1->start();
}

// The switch takes effect at the next start; only the stored choice changes now.
void TfWPlotvane::StoreAutosaveChoice()
{
    if (!WriteSetting(settings::kAutosave, MenuCommand("mAutoSave")->isChecked()))
        ShowOwnedInfoMessage(this, QStringLiteral("The autosave setting could not be stored."));
}

QAction *TfWPlotvane::MenuCommand(const char *name) const
{
    return menuBar()->findChild<QAction *>(QLatin1String(name));
}

void TfWPlotvane::RestoreLayout()
{
    const bool defaults = IsCtrlDown();
    const auto read = [defaults](const settings::NumberList &setting) {
        return defaults ? settings::NumbersFromText(setting, {}) : ReadSetting(setting);
    };
    // The first start covers the screen but its panels.
    const QRect whole = platform::AvailableAreaOf(*this);
    platform::PlaceFrame(*this, defaults ? whole : StoredFrame(settings::kPos, whole));
    m_panelSizes = read(settings::kPanels);
    const std::vector<int> columns = read(settings::kColumns);
    m_lvScreenPlays->header()->resizeSection(0, std::max(0, columns[0]));
    m_lvScreenPlays->header()->resizeSection(1, std::max(0, columns[1]));
}

// Splitters share out their room only once the window is laid out, so the
// stored panel sizes go in at the first show.
void TfWPlotvane::ApplyPanelSizes()
{
    if (QLayout *layout = centralWidget()->layout())
        layout->activate();
    const int left = std::max(0, m_panelSizes[0]);
    const int right = std::max(0, m_panelSizes[1]);
    const int total = std::max(m_sSplitter1->width(), left + right + 100);
    m_sSplitter1->setSizes({left, total - left - right, right});
    const int top = std::max(0, m_panelSizes[2]);
    m_sSplitter2->setSizes({top, std::max(100, m_sSplitter2->height() - top)});
}

void TfWPlotvane::SaveAppLayout()
{
    StoreFrame(settings::kPos, *this);
    const QList<int> sides = m_sSplitter1->sizes();
    const int panels[] = {sides.value(0), sides.value(2), m_sSplitter2->sizes().value(0)};
    WriteSetting(settings::kPanels, panels);
    const int columns[] = {m_lvScreenPlays->header()->sectionSize(0), m_lvScreenPlays->header()->sectionSize(1)};
    WriteSetting(settings::kColumns, columns);
    if (const TfWIdeas *ideas = m_forms.ideas.IfMade())
        WriteSetting(settings::kIdeaColumns, ideas->ColumnWidths());
}

void TfWPlotvane::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_windowShown)
        FormShow();
}

void TfWPlotvane::FormShow()
{
    m_windowShown = true;
    setWindowTitle(QLatin1String(platform::kMainWindowCaption));
    emit firstShown();
    ApplyPanelSizes();
    DoControllerResize(true);
    if (!m_lvScreenPlays->HasSelection())
        ClearGuidancePanes();
    // A window that is never painted (started minimised) opens its database all the same.
    QTimer::singleShot(kLatestDatabaseOpeningMs, this, &TfWPlotvane::OpenStoryDatabaseSoon);
}

// The window is on screen before the database is read: the writer sees it at
// once, and what the opening has to tell comes over the window, not before it.
void TfWPlotvane::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    OpenStoryDatabaseSoon();
}

void TfWPlotvane::OpenStoryDatabaseSoon()
{
    if (m_databaseOpening)
        return;
    m_databaseOpening = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            PopulateScreenPlays({}, {});
            MenuCommand("SpellCheckOptions1")->setEnabled(m_spelling.Start(GetPlotvaneFolder()));
            m_databaseOpened = true;
        },
        Qt::QueuedConnection);
}

void TfWPlotvane::ClearGuidancePanes()
{
    m_rtb_example->clear();
    m_rtb_description->clear();
    m_rtb_example1->clear();
    m_rtb_description1->clear();
}

void TfWPlotvane::closeEvent(QCloseEvent *event)
{
    switch (AskToSaveChanges()) {
    case UnsavedChanges::Settled:
        break;
    case UnsavedChanges::LeftOpen:
        event->ignore();
        return;
    case UnsavedChanges::StoreFailed:
        // The changes are still only on screen: the writer may stay and save them.
        if (platform::AskGuardingQuestion(
                QLatin1String(platform::kProductCaption),
                QStringLiteral("Your changes could not be saved. Close Plotvane anyway and lose them?"),
                platform::ModalResult::Yes, this)
            != platform::ModalResult::Yes) {
            event->ignore();
            return;
        }
        break;
    }
    FinishClosing();
    event->accept();
}

void TfWPlotvane::EndSession()
{
    if (!SaveChanges(false))
        std::fprintf(stderr, "%s: the changes to the open screenplay could not be saved at the end of the session.\n",
                     platform::kMainProgramName);
    FinishClosing();
}

void TfWPlotvane::FinishClosing()
{
    m_Timer1->stop();
    SaveAppLayout();
}

void TfWPlotvane::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    DoControllerResize(true);
}

} // namespace pv
