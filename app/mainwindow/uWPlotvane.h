#pragma once

#include "app/document/EntryTable.h"
#include "storydb/uWPlotvane_Type.h"

#include <QMainWindow>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QStatusBar;
class QTextBrowser;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace pv {

class StatusBox;
class TfWScreenPlayInfo;
struct ObjectSpan;
struct ScreenplayInfo;

// The main window: the screenplay list on the left, the seven section panels
// with the 54 entries in the centre, the guidance on the right and the
// navigation bar above them.
class TfWPlotvane : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfWPlotvane(QWidget *parent = nullptr);
    ~TfWPlotvane() override;

    // The screenplay list: every screenplay of the story database whose texts
    // hold `find` (all of them for an empty one); the one with id `selectId`
    // selected.
    void PopulateScreenPlays(const QString &find, const QString &selectId);

    // The open screenplay between a record and the screen.
    void RecordToScreen(const TPlotvane_Data &record);
    TPlotvane_Data ScreenToRecord() const;
    // The screen differs from the screenplay as last stored, or a save is forced.
    bool ScreenDiffers() const;

    // Asks whether to save changes when the screen differs. False only when the
    // writer said Yes and the store failed: the changes are still on screen and
    // the caller should not replace them.
    bool CheckSaveChanges();
    // Stores the open screenplay when the screen differs; false when that failed.
    bool SaveChanges(bool reportFailure = true);
    // Opens the selected screenplay, or clears the screen when none is selected.
    void lvScreenPlaysClick();
    // The autosave tick.
    void Timer1Timer();
    // Switches the window to an entry: its section and the focus.
    void ShowEntryGuidance(int index);
    bool ScreenplayOpen() const { return m_screenplayOpen; }

    // Adding, editing and removing screenplays.
    void sbtnAddScreenplayClick();
    void sbtnEditScreenplayClick();
    void sbtnRemoveScreenplayClick();
    // The program's one Screenplay Info dialog; made on first use when none was given.
    void SetScreenplayInfoDialog(TfWScreenPlayInfo *dialog);

    // Stores the window's position, the panel sizes and the column widths.
    void SaveAppLayout();
    // Renames old ".xml" screenplay files of the story folder once.
    bool RenameLegacyXmlFiles();

    void ShowSectionPanel(int section);
    void LockEntries(bool locked);
    void UpdateStatusStrip();
    void DoControllerResize(bool changeSize);

    QTextEdit *Entry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    const std::string &StoryDatabaseText() const { return m_storyDatabaseText; }
    const TPlotvane_Data &SavedScreenplay() const { return m_savedScreenplay; }
    const std::vector<StatusBox *> &StatusBoxes() const { return m_statusBoxes; }

signals:
    // The window is shown for the first time and carries its caption; from now
    // on other programs may find it.
    void firstShown();

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildWindow();
    QWidget *BuildTopPanel();
    QWidget *BuildNavigationBar(QWidget *parent);
    QWidget *BuildScreenplayPanel();
    QWidget *BuildSectionPanels();
    QWidget *BuildSectionPanel(const SectionInfo &section);
    QWidget *BuildGuidancePanel();
    void BuildMenus();
    void BuildInformationHolders(QWidget *parent);

    void FormCreate();
    void FormShow();
    void ApplyUserStyle();
    void ReadAutosaveSettings();
    void RunFirstRunSteps();
    void RestoreLayout();
    void ApplyPanelSizes();
    void CreateStatusBoxes();
    void MoveToEntry(int index);
    std::optional<int> EntryAtBarPoint(const QPoint &point) const;
    void LoadSeparatorPictures();
    void MoveToSectionFromMenu(int index);
    void ClearGuidancePanes();
    void OpenStoryDatabaseFailed(const QString &message);
    void FillScreenplayList(const QString &find, const QString &selectId);
    struct ListedScreenplay
    {
        bool readable = false;
        QString name;
        QString genre;
        std::string searchText; // upper case
    };
    const ListedScreenplay &Listed(const ObjectSpan &span,
                                   std::unordered_map<std::size_t, ListedScreenplay> &listed);
    void OpenScreenplay(const QString &id);
    void ClearScreen();
    bool StoreOpenScreenplay(const TPlotvane_Data &screen, bool reportFailure = true);
    void HookEntryEvents();
    bool Differs(const TPlotvane_Data &screen) const;
    TfWScreenPlayInfo &ScreenplayInfoDialog();
    void ShowInformation(const ScreenplayInfo &info, const QString &dateText);
    std::string NewScreenplayId() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Controls, named as the forms name them.
    QFrame *m_sPanel2 = nullptr;
    QFrame *m_pToolbar = nullptr;
    QFrame *m_panTrack = nullptr;
    QSlider *m_sTrackBar1 = nullptr;
    QFrame *m_panStatus = nullptr;
    std::array<QLabel *, 7> m_sectionLabels{};   // sQuestions ... sMartyr
    std::array<QLabel *, 4> m_actLabels{};       // sLabel5, sLabel6, sLabel8, sLabel10
    std::array<QLabel *, 6> m_images{};          // Image1 ... Image6
    QSplitter *m_sSplitter1 = nullptr;
    QSplitter *m_sSplitter2 = nullptr;
    QWidget *m_sPanel1 = nullptr;
    QWidget *m_sPanel3 = nullptr;
    QFrame *m_sPanel6 = nullptr;
    QFrame *m_sPanel5 = nullptr;
    QLineEdit *m_edtSearch = nullptr;
    QTreeWidget *m_lvScreenPlays = nullptr;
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
    // The screenplay's information, kept in hidden controls while it is open.
    QLineEdit *m_edtFileName = nullptr;
    QLineEdit *m_edtName = nullptr;
    QLineEdit *m_edtAuthor = nullptr;
    QLineEdit *m_edtStatus = nullptr;
    QLineEdit *m_edtDate = nullptr;
    QLineEdit *m_edtGenre = nullptr;
    QLineEdit *m_edtSource = nullptr;
    QTextEdit *m_rtb_Overview = nullptr;
    QTextEdit *m_rtb_Notes = nullptr;
    QTextEdit *m_rtb_Feedback = nullptr;
    QListWidget *m_lbxIdeas = nullptr;
    QAction *m_Save1 = nullptr;
    QTimer *m_Timer1 = nullptr;
    QAction *m_Exit1 = nullptr;
    QAction *m_mAutoSave = nullptr;
    QAction *m_PlotvanneHelp1 = nullptr;

    std::vector<StatusBox *> m_statusBoxes;
    std::string m_storyDatabaseText;
    TPlotvane_Data m_savedScreenplay;
    bool m_autoSaveEnabled = true;
    int m_autoSaveInterval = 600000;
    std::vector<int> m_panelSizes;
    std::unordered_map<std::size_t, ListedScreenplay> m_listedScreenplays;
    bool m_folderWarningShown = false;
    bool m_screenplayOpen = false;
    bool m_switchingEntry = false;
    TfWScreenPlayInfo *m_screenplayInfo = nullptr;
    std::int64_t m_highestRemovedId = 0; // ids of removed screenplays are not handed out again   // ShowEntryGuidance is moving the focus
    bool m_storing = false;          // a store is under way; the autosave waits
    bool m_autoSaveFailing = false;  // told once per run of failed autosaves
    std::int64_t m_lastAutoSaveTick = 0;
    bool m_layoutReady = false;
    bool m_windowShown = false;
};

} // namespace pv
