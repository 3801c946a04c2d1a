#pragma once

#include "app/document/ScreenplayDocument.h"
#include "storydb/uWPlotvane_Type.h"

#include <optional>
#include <string>
#include <vector>

class QAction;
class QTextEdit;
class QWidget;

// The main window as its concerns see it: the open screenplay on screen with
// its entries, the question about unsaved changes and the list of
// screenplays. Find, the spelling commands, the file commands, the ideas and
// the Guide work through this and never reach for the window's controls. The
// window's Qt types are only named here; the document beside it stays Qt-free.
namespace pv {

// What came of the question about unsaved changes.
enum class UnsavedChanges {
    Settled,     // none, stored, or the writer chose not to keep them
    LeftOpen,    // the writer closed the question without answering it
    StoreFailed, // the writer said Yes and the store failed (and was told)
};

class ScreenplayScreen
{
public:
    // The window the questions and messages of a command belong to.
    virtual QWidget &Window() = 0;
    virtual ScreenplayDocument &Document() = 0;

    // --- The entries -----------------------------------------------------------
    virtual QTextEdit *Entry(int index) const = 0;
    // The entry that has the window's focus, if one has.
    virtual std::optional<int> FocusedEntry() const = 0;
    // The entry the navigation bar is at.
    virtual int NavigatedEntry() const = 0;
    // Switches the window to the entry, even when the navigation bar is there already.
    virtual void ShowEntry(int index) = 0;
    virtual bool ScreenplayOpen() const = 0;
    // The status boxes follow the entries' texts.
    virtual void UpdateStatusStrip() = 0;

    // --- The open screenplay between a record and the screen --------------------
    virtual TPlotvane_Data ScreenToRecord() const = 0;
    // Shows the record in the entries and counts what they made of it as
    // stored; the entries' lock, the navigation and the guidance stay as they were.
    virtual void ShowRecordAsStored(const TPlotvane_Data &record) = 0;
    // Shows a record changed outside the entries in them, unlocked, with the
    // window at `entry` and every entry checked anew; counts it as stored, yet
    // stores it with the next save.
    virtual void ShowChangedRecord(const TPlotvane_Data &record, int entry) = 0;

    // --- The question about unsaved changes -------------------------------------
    // Asks whether to save changes when the screen differs.
    virtual UnsavedChanges AskToSaveChanges() = 0;
    // The same for a road that goes on only when the changes are settled:
    // otherwise they are still on screen and the caller must not replace them.
    bool CheckSaveChanges() { return AskToSaveChanges() == UnsavedChanges::Settled; }

    // --- The list of screenplays ------------------------------------------------
    virtual bool ScreenplaySelected() const = 0;
    // Lists the database's screenplays afresh, none selected.
    virtual void ListScreenplays() = 0;
    // Selects the first row that shows the screenplay name and gives its id.
    virtual std::optional<std::string> SelectListedScreenplay(const std::string &name) = 0;

    // --- While a command runs ---------------------------------------------------
    // What could open, add or remove a screenplay meanwhile: the panels and
    // buttons, and the commands of the menus.
    virtual std::vector<QWidget *> ScreenplaySwitches() const = 0;
    virtual std::vector<QAction *> MenuItems() const = 0;
    // The program is to start again once the window has closed.
    virtual void RequestRestart() = 0;

protected:
    ~ScreenplayScreen() = default;
};

} // namespace pv
