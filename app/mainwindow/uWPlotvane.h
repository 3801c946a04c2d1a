#pragma once

#include "app/document/EntryTable.h"
#include "app/document/ScreenplayDocument.h"
#include "app/editing/EntrySearch.h"
#include "app/files/ScreenplayFileDialogs.h"
#include "app/spelling/AutoCorrectList.h"
#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/SpellCheck.h"
#include "app/spelling/EntryMarks.h"
#include "app/spelling/SpellingSession.h"
#include "storydb/uWPlotvane_Type.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>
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
class QmToolbar;
class ScreenplayList;
class StatusBox;
class TfBeatSheet;
class TfEditor;
class TfGuidePrint;
class TfPrintDevelopmentParadigm;
class TfSkin;
class TfSpellConfig;
class TfToolCfg;
class TfWGuide;
class TfWIdeas;
class TfWFind;
struct ImportOutcome;
class TfWScreenPlayInfo;

// The report forms the main window prints the open screenplay with.
struct StoryReportForms
{
    TfPrintDevelopmentParadigm *structure = nullptr;
    TfBeatSheet *beatSheet = nullptr;
    TfGuidePrint *guide = nullptr;
};

// The main window: the screenplay list on the left, the seven section panels
// with the 54 entries in the centre, the guidance on the right and the
// navigation bar above them. It lays out the controls and coordinates: the
// document holds the database and the open screenplay, the navigation bar and
// the screenplay list handle their own mouse and keys and say what the writer
// picked, and the handlers here decide what that means.
class TfWPlotvane : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfWPlotvane(QWidget *parent = nullptr);
    ~TfWPlotvane() override;

    // Opens the story database and lists its screenplays: every one whose
    // texts hold `find` (all for an empty one); the one with id `selectId`
    // selected.
    void PopulateScreenPlays(const QString &find, const QString &selectId);

    // The open screenplay between a record and the screen.
    void RecordToScreen(const TPlotvane_Data &record);
    TPlotvane_Data ScreenToRecord() const;
    // The screen differs from the screenplay as last stored, or a save is forced.
    bool ScreenDiffers() const;

    // What came of the question about unsaved changes.
    enum class UnsavedChanges {
        Settled,     // none, stored, or the writer chose not to keep them
        LeftOpen,    // the writer closed the question without answering it
        StoreFailed, // the writer said Yes and the store failed (and was told)
    };
    // Asks whether to save changes when the screen differs.
    UnsavedChanges AskToSaveChanges();
    // The same for a road that goes on only when the changes are settled:
    // otherwise they are still on screen and the caller must not replace them.
    bool CheckSaveChanges();
    // Stores the open screenplay when the screen differs; false when that failed.
    bool SaveChanges(bool reportFailure = true);
    // Opens the selected screenplay, or clears the screen when none is selected.
    void lvScreenPlaysClick();
    // The autosave tick.
    void Timer1Timer();
    // Switches the window to an entry: its section and the focus.
    void ShowEntryGuidance(int index);
    bool ScreenplayOpen() const { return m_document.IsOpen(); }

    // Adding, editing and removing screenplays.
    void sbtnAddScreenplayClick();
    void sbtnEditScreenplayClick();
    void sbtnRemoveScreenplayClick();
    // The program's one Screenplay Info dialog; made on first use when none was given.
    void SetScreenplayInfoDialog(TfWScreenPlayInfo *dialog);

    // The ideas of the database in the Ideas dialog, and their changes back into it.
    void btnIdeasClick();
    void Ideas1Click();
    void NewIdea1Click();
    // The open screenplay's beats in the Guide window, and its changes back on screen.
    void btnGuideClick();
    void Guide1Click();
    // The program's one Ideas dialog and Guide window; made on first use when none was given.
    void SetIdeasDialog(TfWIdeas *dialog);
    void SetGuideWindow(TfWGuide *window);

    // File > Print: the open screenplay as last stored, after the question
    // whether to store the screen's changes first.
    void Structure1Click();
    void BeatSheet1Click();
    void Guide2Click();
    // The program's report forms; those not given are made on first use.
    void SetReportForms(const StoryReportForms &forms);

    // Tools > Spelling Settings: the main dictionary and checking as you type.
    void SpellCheckOptions1Click();
    // The program's one spelling settings dialog; made on first use when none was given.
    void SetSpellConfigDialog(TfSpellConfig *dialog);
    const SpellingSession &Spelling() const { return m_spelling; }

    // The entries' context menu (uWPlotvaneSpellMenu.cpp): the Spelling submenu
    // made for the word of the request, then the menu popped up at its place.
    void rtb_FINAL_YESContextPopup(const EntryMenuRequest &request);
    // The submenu alone, without showing the menu.
    void PrepareEntryMenu(const EntryMenuRequest &request);
    // The same for the Spelling submenu of another window's menu (the large
    // editor's), sharing the clicked word and its commands with the entries.
    void PrepareEntryMenu(const EntryMenuRequest &request, QMenu &spellingMenu);
    // An item of the Spelling submenu was chosen.
    void SpellWordClick(QAction *item);
    const AutoCorrectFile &AutoCorrections() const { return m_autoCorrect; }

    // Edit menu and entry menu: undo, redo and the clipboard on the text field
    // in use (uWPlotvaneEdit.cpp). Cut, Copy, Paste and Select All of the Edit
    // menu act only while a screenplay is open.
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();
    void Undo2Click();
    void Redo2Click();
    void Cut2Click();
    void Copy2Click();
    void Paste2Click();
    void Delete2Click();
    // The entries' menu "Edit" and an entry's double click: the entry with the
    // focus in the large editor, its text taken back when the writer saves
    // (uWPlotvaneEditor.cpp). Nothing happens when no entry has the focus.
    void Edit4Click();
    void EditEntryAtLength(int index);
    // The program's one large editor; made on first use when none was given.
    void SetEditorWindow(TfEditor *editor);
    // Edit > Check Spelling (Ctrl+Alt+S) and Check All Spelling, and the same
    // in the entries' menu: the entry in use, or all entries one after the
    // other, word by word in the Spelling dialog (uWPlotvaneSpellCheck.cpp).
    void CheckEntrySpelling1Click();
    void CheckSpelling1Click();
    void CheckThisEntriesSpelling1Click();
    void CheckSpelling2Click();
    bool SpellCheckRunning() const { return m_spellCheckRunning; }
    // Edit > Font: the writer's choice of the entries' font, stored and applied.
    void Font1Click();
    // Gives the entries and the hidden editors the font of the setting "font",
    // storing the first font when none is set yet.
    void ApplyEntryFont();

    // Tools > Themes: the program's look, previewed in the chooser, kept and
    // stored with OK, the look on screen before it back with Cancel (uWPlotvaneThemes.cpp).
    void Skins1Click();
    void ChooseSkin();
    // The program's one theme chooser; made on first use when none was given.
    void SetSkinDialog(TfSkin *dialog);

    // Edit > Find and Find Next (also F3): the next match of a text in the
    // entries, selected in its entry (uWPlotvaneFind.cpp). Find Next asks for
    // the text when no search is going on.
    void Find1Click();
    void FindNext1Click();
    // The program's one Find dialog; made on first use when none was given.
    void SetFindDialog(TfWFind *dialog);

    // The session ends and nobody is there to answer a question: the screen's
    // changes are stored as autosave stores them, then the layout, as a close does.
    void EndSession();
    // Stores the window's position, the panel sizes and the column widths.
    void SaveAppLayout();
    // Renames old ".xml" screenplay files of the story folder once.
    bool RenameLegacyXmlFiles();

    // Builds the toolbar afresh from its settings and arranges it to the window's width.
    void ResetQmToolBar();
    // Runs a tool: stores the window layout, offers to save the changes, then
    // the tool's command (uWPlotvaneToolbar.cpp). Ids without a command stop there.
    void QmActionItem(int id);
    // A toolbar picture or overflow-menu item was clicked; `tag` is its tool id.
    void btnToolbarClick(int tag);
    // The toolbar's "Customize Toolbar": the writer's choice of tools, captions and
    // caption size, stored and put on the toolbar (uWPlotvaneToolCfg.cpp).
    void ConfigureToolbar();
    void MenuItem1Click();
    // The program's one toolbar configuration dialog; made on first use when none was given.
    void SetToolCfgDialog(TfToolCfg *dialog);

    // File > Export Plotvane File and Import Plotvane File, also the toolbar's
    // Export and Import: single-screenplay files out of and into the story
    // database (uWPlotvaneExchange.cpp).
    void ExportasXML1Click();
    void ExportScreenplayFile();
    void ImportfromXML1Click();
    // File > Save As: the open screenplay as an HTML, RTF or text document
    // (uWPlotvaneSaveAs.cpp). Only while a screenplay is selected in the list.
    void SaveAs1Click();
    void SaveScreenplayAs();
    // The Help menu: the help documents, the web pages and the update check
    // (uWPlotvaneHelp.cpp).
    void PlotvanneHelp1Click();
    void PlotvaneUserGuide1Click();
    void ContactSupport1Click();
    void Checkforupdates1Click();
    void Reelwick1Click();
    // File > Set Plotvane Folder: the story folder copied to a new place, the
    // setting changed and the program restarted (uWPlotvaneFolder.cpp).
    void SetPlotvaneFolder1Click();

    void ShowSectionPanel(int section);
    void LockEntries(bool locked);
    void UpdateStatusStrip();
    void DoControllerResize(bool changeSize);

    QTextEdit *Entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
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
    void BuildMenus();
    // The toolbar's canvas in the band pToolbar, its clicks wired to the tools (uWPlotvaneToolbar.cpp).
    void BuildToolbarCanvas();
    // The Edit menu and the entries' menu pmRE with its edit items (uWPlotvaneEdit.cpp).
    void BuildEditMenu();
    void BuildEntryMenu();
    // The focused widget of the window when it is a text field, else none.
    QWidget *TextFieldInUse() const;
    void EnableEditMenu(bool screenplayOpen);
    // Spelling as you type on every entry (uWPlotvaneSpelling.cpp).
    void HookEntrySpelling();
    // The entries' context menu with its Spelling submenu (uWPlotvaneSpellMenu.cpp).
    void HookEntryMenus();
    // Reads the writer's auto-correct list, whether or not checking as you type is on.
    void LoadAutoCorrectList();
    void AddClickedWordToDictionary();
    void AutoCorrectClickedWord();
    void ReplaceClickedWord(const QString &replacement);
    void FindClickedWordOnline();
    void ConnectCollaborators();
    // The entry the window works on: the focused one, else the one the navigation bar is at.
    int EntryInUseIndex() const;
    // Runs a spelling check with everything that could switch screenplays disabled.
    void RunSpellCheck(const std::function<SpellCheckEnd()> &check);
    // An entry's double click opens it in the large editor.
    void HookEntryEditor();
    TfEditor &EditorWindow();
    // The editor's text in place of the entry's, as one step of the entry's undo.
    void TakeEditorText(int index, const QString &text);

    void FormCreate();
    void FormShow();
    void OpenStoryDatabaseSoon();
    void ApplyUserStyle();
    void ReadAutosaveSettings();
    void RunFirstRunSteps();
    void RestoreLayout();
    void ApplyPanelSizes();
    void MoveToEntry(int index);
    void MoveToSectionFromMenu(int index);
    void ClearGuidancePanes();
    void RefillList(const std::string &selectId);
    void OpenScreenplay(const std::string &id);
    // After an import: the listed screenplay of the last file read selected and
    // shown, else the open one again when a file replaced it (uWPlotvaneExchange.cpp).
    void ShowImportedScreenplay(const ImportOutcome &outcome);
    void ShowOpenScreenplay(const TPlotvane_Data &record);
    void ClearScreen();
    // The list shows the open screenplay selected again after a road that left it open.
    void SelectOpenScreenplay();
    // What a close and the end of the session do last.
    void FinishClosing();
    bool StoreOpenScreenplay(const TPlotvane_Data &screen, bool reportFailure = true);
    bool AnyScreenplayToSave() const;
    TfWScreenPlayInfo &ScreenplayInfoDialog();
    TfWIdeas &IdeasDialog();
    TfWGuide &GuideWindow();
    const StoryReportForms &ReportForms();
    TfSpellConfig &SpellConfigDialog();
    TfSkin &SkinDialog();
    // Stores and applies the chooser's pick; a failed store is told once.
    void KeepSkin(const QString &chosen);
    TfWFind &FindDialog();
    void StartFind();
    void FindInEntries();
    // The entry that has the window's focus; the first when the focus is elsewhere.
    int FocusedEntryIndex() const;
    // Switches the window to the entry, even when the navigation bar is there already.
    void ShowEntry(int index);
    TfToolCfg &ToolCfgDialog();
    bool ReadyToPrint();
    void PrintSavedGuide();

    ScreenplayDocument m_document;
    TfWScreenPlayInfo *m_screenplayInfo = nullptr;
    TfWIdeas *m_ideas = nullptr;
    TfWGuide *m_guide = nullptr;
    StoryReportForms m_reports;
    SpellingSession m_spelling;
    EntryMarks m_entryMarks{m_spelling};
    TfSpellConfig *m_spellConfig = nullptr;
    TfSkin *m_skin = nullptr;
    TfWFind *m_findDialog = nullptr;
    EntrySearch m_search;
    bool m_finding = false; // a search is running; no other starts meanwhile
    bool m_spellCheckRunning = false; // one spelling check at a time
    TfToolCfg *m_toolCfg = nullptr;
    TfEditor *m_editor = nullptr;
    ScreenplayFileDialogs m_fileDialogs; // the export's and Save As's save dialog, the import's open dialog

    // Controls, named as the forms name them.
    QFrame *m_sPanel2 = nullptr;
    QFrame *m_pToolbar = nullptr;
    QmToolbar *m_pToolBarCanvas = nullptr;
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
    QAction *m_NewIdea1 = nullptr;
    QAction *m_Save1 = nullptr;
    QTimer *m_Timer1 = nullptr;
    QAction *m_Exit1 = nullptr;
    QAction *m_SpellCheckOptions1 = nullptr;
    QAction *m_mAutoSave = nullptr;
    QAction *m_PlotvanneHelp1 = nullptr;
    QMenu *m_pmRE = nullptr;     // the entries' context menu
    QMenu *m_mCurrent = nullptr; // its Spelling submenu, hidden unless a misspelt word was clicked
    std::optional<ClickedWord> m_clickedMisspelling; // the misspelt word of the last entry menu, if any
    AutoCorrectFile m_autoCorrect;
    std::vector<QAction *> m_openScreenplayEditActions; // Cut1, Copy1, Paste1, SelectAll1
    FontChooser *m_FontDialog1 = nullptr;

    std::vector<int> m_panelSizes;
    bool m_switchingEntry = false; // ShowEntryGuidance is moving the focus
    bool m_layoutReady = false;
    bool m_windowShown = false;
    bool m_databaseOpening = false;
    bool m_databaseOpened = false;
};

} // namespace pv
