#pragma once

#include "app/files/ScreenplayFileDialogs.h"

class QTimer;

// The main window's file commands: the open screenplay exported to a
// single-screenplay file and such files imported into the story database,
// Save As of the open screenplay as a document, and the story folder moved to
// another place. The file dialogs remember their folders here for the rest
// of the run. It sees the window through its screen.
namespace pv {

class ScreenplayScreen;
struct ImportOutcome;

class ScreenplayFileCommands
{
public:
    explicit ScreenplayFileCommands(ScreenplayScreen &screen) : m_screen(screen) {}

    // File > Export Plotvane File: the screen's screenplay, saved or not.
    void Export();
    // File > Import Plotvane File, after the question about unsaved changes.
    void Import();
    // File > Save As: the open screenplay as an HTML, RTF or text document;
    // only while a screenplay is selected in the list.
    void SaveAs();
    // File > Set Plotvane Folder: the story folder copied to a new place, the
    // setting changed and the window closed for the program's restart.
    // `autosave` does not tick while the folder is copied.
    void MoveStoryFolder(QTimer &autosave);

private:
    // After an import: the listed screenplay of the last file read selected and
    // shown, else the open one again when a file replaced it.
    void ShowImportedScreenplay(const ImportOutcome &outcome);

    ScreenplayScreen &m_screen;
    ScreenplayFileDialogs m_dialogs; // the export's and Save As's save dialog, the import's open dialog
};

} // namespace pv
