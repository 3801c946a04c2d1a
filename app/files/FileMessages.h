#pragma once

#include <QString>

// The texts the file commands of the main window share. Their questions are
// captioned platform::kProductCaption (platform/ProgramNames.h).
namespace pv::files {

inline QString OverwriteFileQuestion() { return QStringLiteral("The selected file already exists, overwrite?"); }

// The chosen file is the story database or one of its backups (IsStoryDatabaseFile).
inline QString StoryDatabaseTargetRefusal(const QString &file)
{
    return QStringLiteral("\"%1\" holds your story database or one of its backups and cannot be replaced. "
                          "Please choose another file.")
        .arg(file);
}

} // namespace pv::files
