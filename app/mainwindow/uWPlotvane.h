#pragma once

#include "app/dialogs/CommandTable.h"
#include "app/document/EntryTable.h"
#include "app/document/ScreenplayDocument.h"
#include "app/document/ScreenplayScreen.h"
#include "app/editing/EntryFinder.h"
#include "app/files/ScreenplayFileCommands.h"
#include "app/mainwindow/ProgramForms.h"
#include "app/spelling/EntrySpellingCommands.h"
#include "app/toolbar/WindowToolbar.h"
#include "storydb/uWPlotvane_Type.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTextBrowser;
class QTextEdit;
class QTimer;

namespace pv {

class FontChooser;
class NavigationBar;
class ScreenplayList;
class StatusBox;

// The main window: the screenplay list on the left, the seven section panels
// with the 54 entries in the centre, the guidance on the right and the
// navigation bar above them. It lays out the controls and coordinates: the
// document holds the database and the open screenplay, the navigation bar and
// the screenplay list handle their own mouse and keys and say what the writer
// picked, and the handlers here decide what that means.
class TfWPlotvane : public QMainWindow, public ScreenplayScreen
{
    Q_OBJECT
public:
    explicit TfWPlotvane(QWidget *parent = nullptr);
    ~TfWPlotvane() override;

    // The program's forms, handed in by the program's window factory after
    // the window is made; each is made when a command first shows it.
    void UseForms(ProgramForms forms);

    // Opens the story database and lists its screenplays: every one whose
    // texts hold `find` (all for an empty one); the one with id `selectId`
    // selected.
    void PopulateScreenPlays(const QString &find, const QString &selectId);

    // The open screenplay between a record and the screen.
    void RecordToScreen(const TPlotvane_Data &record);
    TPlotvane_Data ScreenToRecord() const override;
    void ShowRecordAsStored(const TPlotvane_Data &record) override;
    void ShowChangedRecord(const TPlotvane_Data &record, int entry) override;
    // The screen differs from the screenplay as last stored, or a save is forced.
    bool ScreenDiffers() const;
    UnsavedChanges AskToSaveChanges() override;
    // Stores the open screenplay when the screen differs; false when that failed.
    bool SaveChanges(bool reportFailure = true);
    // Opens the selected screenplay, or clears the screen when none is selected.
    void lvScreenPlaysClick();
    // The autosave tick.
    void Timer1Timer();
    // Switches the window to an entry: its section and the focus.
    void ShowEntryGuidance(int index);
    bool ScreenplayOpen() const override { return m_document.IsOpen(); }

    // Adding, editing and removing screenplays.
    void sbtnAddScreenplayClick();
    void sbtnEditScreenplayClick();
    void sbtnRemoveScreenplayClick();

    // The ideas of the database in the Ideas dialog, and their changes back
    // into it; the open screenplay's beats in the Guide window, and its
    // changes back on screen.
    void btnIdeasClick();
    void btnGuideClick();

    // File > Print: the open screenplay as last stored, after the question
    // whether to store the screen's changes first.
    void Structure1Click();
    void BeatSheet1Click();
    void Guide2Click();

    // Tools > Spelling Settings, and Check Spelling and Check All Spelling of
    // the Edit menu and the entries' menu, by the entries' spelling commands.
    void SpellCheckOptions1Click();
    void CheckThisEntriesSpelling1Click();
    void CheckSpelling2Click();
    // The spelling session and the writer's auto-correct list, as the entries' spelling has them.
    const SpellingSession &Spelling() const { return m_spelling.Session(); }
    const AutoCorrectFile &AutoCorrections() const { return m_spelling.AutoCorrections(); }

    // The entries' menu "Edit" and an entry's double click: the entry with the
    // focus in the large editor, its text taken back when the writer saves
    // (uWPlotvaneEditor.cpp). Nothing happens when no entry has the focus.
    void Edit4Click();
    void EditEntryAtLength(int index);
    // Edit > Font: the writer's choice of the entries' font, stored and applied.
    void Font1Click();
    // Gives the entries and the hidden editors the font of the setting "font",
    // storing the first font when none is set yet.
    void ApplyEntryFont();

    // Tools > Themes, by the window's toolbar.
    void ChooseSkin();

    // Edit > Find and Find Next (also F3), by the entry finder.
    void Find1Click();
    void FindNext1Click();

    // The session ends and nobody is there to answer a question: the screen's
    // changes are stored as autosave stores them, then the layout, as a close does.
    void EndSession();
    // Stores the window's position, the panel sizes and the column widths.
    void SaveAppLayout();

    // Builds the toolbar afresh from its settings and arranges it to the window's width.
    void ResetQmToolBar();
    // Runs a tool: stores the window layout, offers to save the changes, then
    // the tool's command. Ids without a command stop there.
    void QmActionItem(int id);
    // A toolbar picture or overflow-menu item was clicked; `tag` is its tool id.
    void btnToolbarClick(int tag);
    // The toolbar's "Customize Toolbar", by the window's toolbar.
    void ConfigureToolbar();

    // File > Export Plotvane File and Import Plotvane File (also the toolbar's
    // Export and Import), Save As and Set Plotvane Folder, by the window's file
    // commands; the Help menu by the help commands.
    void ExportasXML1Click();
    void ImportfromXML1Click();
    void SaveAs1Click();
    void PlotvanneHelp1Click();
    void PlotvaneUserGuide1Click();
    void ContactSupport1Click();
    void Checkforupdates1Click();
    void Reelwick1Click();
    void SetPlotvaneFolder1Click();

    void ShowSectionPanel(int section);
    void LockEntries(bool locked);
    void UpdateStatusStrip() override;
    void DoControllerResize(bool changeSize);

    QTextEdit *Entry(int index) const override { return m_entries.at(static_cast<std::size_t>(index)); }
    const std::string &StoryDatabaseText() const { return m_document.DatabaseText(); }
    const TPlotvane_Data &SavedScreenplay() const { return m_document.Saved(); }
    const std::vector<StatusBox *> &StatusBoxes() const;
    // The story database is opened and listed; it is, soon after the first show.
    bool StoryDatabaseOpened() const { return m_databaseOpened; }

signals:
    // The window is shown for the first time and carries its caption; from now
    // on other programs may find it.
    void firstShown();
    // The story folder has moved and the window is about to close: the
    // program is to start again on the new folder once this copy has ended.
    void restartRequested();

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The entries' focus: entering or leaving one recolours the status boxes,
    // entering one moves the navigation bar to it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    QWidget *BuildTopPanel();
    QWidget *BuildScreenplayPanel();
    QWidget *BuildSectionPanels();
    QWidget *BuildSectionPanel(const SectionInfo &section);
    QWidget *BuildGuidancePanel();
    // The menus and the entries' menu, from the command rows (uWPlotvaneCommands.cpp).
    static std::span<const CommandRow<TfWPlotvane>> MenuCommands();
    static std::span<const CommandRow<TfWPlotvane>> EntryMenuCommands();
    void BuildMenus();
    // Runs the command of a tool; false when no command has its id.
    bool RunToolCommand(int id);
    // An item of the menu bar, by its name.
    QAction *MenuCommand(const char *name) const;
    void ConnectCollaborators();
    // An entry's double click opens it in the large editor.
    void HookEntryEditor();
    // The editor's text in place of the entry's, as one step of the entry's undo.
    void TakeEditorText(int index, const QString &text);

    void FormCreate();
    void FormShow();
    void OpenStoryDatabaseSoon();
    void ApplyUserStyle();
    void ReadAutosaveSettings();
    // Stores the autosave item's check mark; it takes effect at the next start.
    void StoreAutosaveChoice();
    void RestoreLayout();
    void ApplyPanelSizes();
    void MoveToEntry(int index);
    void MoveToSectionFromMenu(int index);
    void ClearGuidancePanes();
    void RefillList(const std::string &selectId);
    void TellDocumentNotice(const DocumentNotice &notice);
    StoryDatabaseOpening OfferBackupForUnreadableParts(const StoryDatabaseOpening &opened);
    void OpenScreenplay(const std::string &id);
    void ShowOpenScreenplay(const TPlotvane_Data &record);
    void ClearScreen();
    // The list shows the open screenplay selected again after a road that left it open.
    void SelectOpenScreenplay();
    // What a close and the end of the session do last.
    void FinishClosing();
    bool StoreOpenScreenplay(const TPlotvane_Data &screen, bool reportFailure = true);
    bool AnyScreenplayToSave() const;
    // The window as its concerns see it (uWPlotvaneScreen.cpp).
    QWidget &Window() override { return *this; }
    ScreenplayDocument &Document() override { return m_document; }
    std::optional<int> FocusedEntry() const override;
    int NavigatedEntry() const override;
    void ShowEntry(int index) override;
    bool ScreenplaySelected() const override;
    void ListScreenplays() override;
    std::optional<std::string> SelectListedScreenplay(const std::string &name) override;
    std::vector<QWidget *> ScreenplaySwitches() const override;
    std::vector<QAction *> MenuItems() const override;
    void RequestRestart() override;
    bool ReadyToPrint();
    void PrintSavedGuide();

    ScreenplayDocument m_document;
    ProgramForms m_forms;
    EntrySpellingCommands m_spelling{*this};
    EntryFinder m_finder{*this};
    std::optional<WindowToolbar> m_toolbar; // in the band pToolbar, made with it
    ScreenplayFileCommands m_files{*this};

    // Controls, named as the forms name them.
    QFrame *m_sPanel2 = nullptr;
    QFrame *m_pToolbar = nullptr;
    NavigationBar *m_panTrack = nullptr;
    QSplitter *m_sSplitter1 = nullptr;
    QSplitter *m_sSplitter2 = nullptr;
    QWidget *m_sPanel1 = nullptr;
    QWidget *m_sPanel3 = nullptr;
    QFrame *m_sPanel6 = nullptr;
    QFrame *m_sPanel5 = nullptr;
    QLineEdit *m_edtSearch = nullptr;
    ScreenplayList *m_lvScreenPlays = nullptr;
    QPushButton *m_sbtnAddScreenplay = nullptr;
    QPushButton *m_sbtnEditScreenplay = nullptr;
    QPushButton *m_sbtnRemoveScreenplay = nullptr;
    std::array<QWidget *, kSectionCount> m_sectionPanels{};
    std::array<QScrollArea *, kSectionCount> m_scrollBoxes{}; // null for the formula
    std::array<QTextEdit *, kEntryCount> m_entries{};
    QTextBrowser *m_rtb_description1 = nullptr;
    QTextBrowser *m_rtb_example1 = nullptr;
    QTextEdit *m_rtb_description = nullptr;
    QTextEdit *m_rtb_example = nullptr;
    QPushButton *m_btnGuide = nullptr;
    QPushButton *m_btnIdeas = nullptr;
    QStatusBar *m_sStatusBar1 = nullptr;
    QTimer *m_Timer1 = nullptr;
    QMenu *m_pmRE = nullptr;     // the entries' context menu
    FontChooser *m_FontDialog1 = nullptr;

    std::vector<int> m_panelSizes;
    bool m_switchingEntry = false; // ShowEntryGuidance is moving the focus
    bool m_layoutReady = false;
    bool m_windowShown = false;
    bool m_databaseOpening = false;
    bool m_databaseOpened = false;
};

} // namespace pv
