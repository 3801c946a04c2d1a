#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

class QWidget;

// The main window's two file dialogs: the save dialog of the export and of
// Save As, and the open dialog of the import. Each remembers its folder for the
// rest of the run: the folder given when it has none yet, after a choice the
// chosen file's folder.
namespace pv {

struct SaveFileChoice
{
    QString path;    // with the chosen filter's extension when the typed name had none
    int filterIndex; // counted from 1
};

struct SaveDialogSetup
{
    QString caption;
    std::string_view filters;  // "HTML|*.html|..." (see DialogFilters.h)
    int filterIndex = 1;       // as stored; an unusable one shows the first
    QString proposedName;      // a file name without folder
    QString folderWhenUnset;   // the start folder while the dialog has none
};

class ScreenplayFileDialogs
{
public:
    // Nothing when the user cancelled. The program asks its own question
    // before replacing a file; the dialog asks none.
    std::optional<SaveFileChoice> ChooseSaveFile(QWidget *parent, const SaveDialogSetup &setup);

    // The chosen files in the dialog's order; nothing when cancelled. With
    // `restartFolder` (Shift held) the dialog starts in `folderWhenUnset` even
    // when it has a folder.
    std::optional<QStringList> ChooseOpenFiles(QWidget *parent, const QString &caption,
                                               std::string_view filters, const QString &folderWhenUnset,
                                               bool restartFolder);

    const QString &SaveFolder() const { return m_saveFolder; }
    const QString &OpenFolder() const { return m_openFolder; }

private:
    QString m_saveFolder;
    QString m_openFolder;
};

} // namespace pv
