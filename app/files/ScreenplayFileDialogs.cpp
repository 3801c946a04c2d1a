/*
 * Runs the two file dialogs through the dialog service and remembers, in m_saveFolder and
 * m_openFolder, the folder each starts in. The save dialog parses the filter string, sets a usable
 * filter, and appends the chosen filter's extension to the answer before its folder is remembered.
 * The open dialog always starts on the first filter, allows several files and takes its next
 * folder from the first file chosen.
 */
#include "app/files/ScreenplayFileDialogs.h"

#include "app/files/DialogFilters.h"
#include "platform/qt/DialogService.h"

#include <QDir>
#include <QFileInfo>

namespace pv {

namespace {

QString FolderOf(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

} // namespace

std::optional<SaveFileChoice> ScreenplayFileDialogs::ChooseSaveFile(QWidget *parent, const SaveDialogSetup &setup)
{
    // Only the first call, or one after a cancel before any choice, uses the given folder;
    // afterwards the chosen file's folder wins.
    if (m_saveFolder.isEmpty())
        m_saveFolder = setup.folderWhenUnset;
    const std::vector<DialogFilter> filters = ParseDialogFilters(setup.filters);
    platform::DialogRequest request{platform::DialogKind::SaveFile, setup.caption, {},
                                    QDir(m_saveFolder).filePath(setup.proposedName),
                                    QString::fromStdString(DialogFilterText(filters)), parent};
    request.filterIndex = UsableFilterIndex(setup.filterIndex, filters.size());
    // The dialog itself must not ask; the callers ask their own question after refusing story
    // database targets.
    request.callerAsksOverwrite = true;
    const platform::DialogAnswer answer = platform::Dialogs().Ask(request);
    // An OK with no file name is treated as a cancel, and the remembered folder stays as it was.
    if (answer.result != platform::ModalResult::Ok || answer.text.isEmpty())
        return std::nullopt;
    // A filter index of 0 or less means the dialog reported none, so the one requested stands;
    // both go through UsableFilterIndex again because the reported one is not checked.
    const int index = UsableFilterIndex(answer.filterIndex > 0 ? answer.filterIndex : request.filterIndex,
                                        filters.size());
    QString path = answer.text;
    // The index is counted from 1, hence the minus one; with no parsed filters the typed path is
    // kept unchanged.
    if (!filters.empty())
        path = QString::fromStdString(
            WithFilterExtension(path.toStdString(), filters[static_cast<std::size_t>(index - 1)]));
    m_saveFolder = FolderOf(path);
    return SaveFileChoice{path, index};
}

std::optional<QStringList> ScreenplayFileDialogs::ChooseOpenFiles(QWidget *parent, const QString &caption,
                                                                  std::string_view filters,
                                                                  const QString &folderWhenUnset,
                                                                  bool restartFolder)
{
    if (m_openFolder.isEmpty() || restartFolder)
        m_openFolder = folderWhenUnset;
    platform::DialogRequest request{platform::DialogKind::OpenFile, caption, {}, m_openFolder,
                                    QString::fromStdString(DialogFilterText(ParseDialogFilters(filters))),
                                    parent};
    request.filterIndex = 1;
    request.multipleFiles = true;
    const platform::DialogAnswer answer = platform::Dialogs().Ask(request);
    if (answer.result != platform::ModalResult::Ok)
        return std::nullopt;
    // A dialog that fills only the single text answer still yields a one-file list; an OK with
    // neither is treated as a cancel.
    QStringList files = answer.files;
    if (files.isEmpty() && !answer.text.isEmpty())
        files.append(answer.text);
    if (files.isEmpty())
        return std::nullopt;
    // The folder of the first file in the dialog's order, whichever file the writer clicked last.
    m_openFolder = FolderOf(files.constFirst());
    return files;
}

} // namespace pv
