#pragma once

#include "platform/AtomicFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Listing folders, and copying files and folder trees without ever leaving a
// half-written file. Paths are UTF-8 texts with "/" as the separator.
namespace pv {

// One entry of a folder listing.
struct FolderEntry
{
    std::string path; // the listed folder with "/" and the name; a folder's has no "/" at the end
    bool isFolder = false;
    bool operator==(const FolderEntry &) const = default;
};

// The entries of `folder` ("" lists nothing), and with `recurse` those of every
// sub-folder, in one flat list: every folder before every file, each group in
// order of the names without case (Unicode case folding), byte order breaking
// ties, so a parent folder comes before what it holds. Hidden entries are
// included. Below the folder given, a symbolic link is listed as a file and
// never entered, whatever it points to, so a link loop cannot trap the walk and
// callers that delete what is listed remove the link, not its target. An unreadable folder ends its own
// part of the walk; what was found stays in the result.
std::vector<FolderEntry> ListFolderEntries(std::string_view folder, bool recurse);

// The same listing as text: one line per entry, each followed by CR LF; a file
// line is its path, a folder line "*" and its path. "" for an empty or missing
// folder. A name holding CR or LF cannot be written as one line and is left out
// (ListFolderEntries has it).
std::string ListFolder(std::string_view folder, bool recurse);

// Replacing a file at the next restart. Linux replaces a file in use by rename,
// so nothing is ever scheduled: the list is empty, nothing is pending, and
// scheduling does nothing and says so with false.
std::string GetPendingRenames();
bool IsRenamePending(std::string_view path);
bool ScheduleReplaceAtReboot(std::string_view backupPath, std::string_view newFilePath,
                             std::string_view targetPath);

// Copies the regular file `source` onto `target` through a temporary file beside
// the target that is renamed over it, so the target holds the old content or
// the new one, never a mix. Refused, with the target untouched: a missing
// source, a source that is a folder or not a regular file, a target that is the
// source itself (the same file by any name), a target that is a folder, and any
// existing target when `failIfExists` is set. Paths are taken exactly as given
// (blanks at the ends are part of a Linux name). The target ends up writable
// for its owner, as the user expects of a copy. The error names the file and the
// reason.
platform::WriteResult CopyFileAtomically(std::string_view source, std::string_view target,
                                         bool failIfExists);

// CopyFileAtomically as a yes or no; a source that does not exist counts as
// done (there is nothing to copy). Never needs the restart: see above.
bool CopyFileOrSchedule(std::string_view source, std::string_view target, bool failIfExists);

// A file or folder that CopyFolderTree could not copy.
struct CopyProblem
{
    std::string path;   // in the source tree; the source or destination folder for a refusal
    std::string reason; // a sentence for the user
};

struct FolderCopyReport
{
    std::vector<CopyProblem> problems;
    std::size_t filesCopied = 0;
    std::size_t foldersCreated = 0;
    bool Succeeded() const { return problems.empty(); }
};

// Copies every folder and file below `source` into `destination` (created when
// missing), replacing files of the same name; empty folders are recreated.
// Nothing in the source is ever deleted or written. Every entry that could not
// be copied is in the report with its reason, and the rest is still copied.
// Refused as a whole: a source that is not a folder, relative paths, and a
// destination that is the source itself. A destination inside the source is
// left out of what is copied; a file that would land inside the source (when
// the source lies inside the destination) is not written and is reported.
// Links to files are copied as files; links to folders are reported, never followed.
FolderCopyReport CopyFolderTree(std::string_view source, std::string_view destination);

} // namespace pv
