#pragma once

#include "platform/AtomicFile.h"
#include "storydb/uWPlotvane_Type.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Single-screenplay files (".plotvane"): XML property lists of key and string
// pairs. They carry screenplays in and out of the story database: old files, the
// samples, imports and exports.
namespace pv {

inline constexpr std::string_view kLegacyExtension = ".plotvane";

// No screenplay file comes near this size; a larger file (a video or a disk
// image chosen by mistake) is refused unread, so that it cannot freeze the
// program or fill its memory.
inline constexpr std::uint64_t kLargestStoryFileMegabytes = 64;
inline constexpr std::uint64_t kLargestStoryFileBytes = kLargestStoryFileMegabytes * 1024 * 1024;

// Writes the record as a property list to `fileName` (its sFileName is not the
// target). With `withIdeas` every line of sIdeas becomes an "Idea-N" entry. An
// older file named by sDeleteOld is removed only once the new one is written,
// and never when it is the target.
platform::WriteResult WriteStoryFile(const std::filesystem::path &fileName,
                                     const TPlotvane_Data &record, bool withIdeas);

// The property-list text WriteStoryFile writes.
std::string StoryFileText(const TPlotvane_Data &record, bool withIdeas);

enum class StoryFileRead {
    Read,
    Missing,       // no such file, or not a file
    Failed,        // the file is there, but its bytes could not be read
    NotAStoryFile, // cut short or damaged, or a file of another kind
    TooLarge,      // larger than kLargestStoryFileBytes, and not read
};

// Fills the record from a property list. A missing file changes nothing. A file
// that cannot be read, or whose text is not well-formed XML or holds none of a
// screenplay's keys, sets bFailed, fills `problem` (when given) and changes
// nothing else. sID, sDeleteOld and bDirty keep their values.
StoryFileRead ReadStoryFile(const std::filesystem::path &fileName, TPlotvane_Data &record,
                            std::string *problem = nullptr);

// The same for a file's text already in memory; `fileName` names it in messages
// and becomes sFileName.
StoryFileRead ReadStoryFileText(std::string_view text, const std::filesystem::path &fileName,
                                TPlotvane_Data &record, std::string *problem = nullptr);

// A file name's extension marks a single-screenplay file (".plotvane",
// ".PlotVane", ".plotvane2", ...).
bool IsLegacyStoryFileName(const std::filesystem::path &fileName);

} // namespace pv
