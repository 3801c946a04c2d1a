#pragma once

#include "common/Settings.h"

#include <optional>
#include <string>
#include <string_view>

// Where the user's story folder is: the database, its backups, the archived
// legacy files, the samples, the user dictionary and the auto-correct list.
namespace pv {

// The user's choice of folder, in the product's settings; the spelling is the
// one every deliverable (the installer too) already uses.
inline constexpr std::string_view kStoryFolderSetting = settings::kStoryFolder.name;
// Created in the documents folder when the user has chosen none.
inline constexpr std::string_view kDefaultStoryFolderName = "My Plotvane/";
inline constexpr std::string_view kArchiveFolderName = "Archive/";
inline constexpr std::string_view kSamplesFolderName = "Samples/";

struct StoryFolderLookup
{
    std::string path; // absolute, ending in "/"
    // For the user, when the folder is not the one they expect or cannot be
    // made: names the configured folder that has gone and the folder used instead.
    std::optional<std::string> warning;
};

// The configured folder when it is an absolute path naming an existing folder;
// else the documents folder with "My Plotvane/", created when missing. A
// configured folder that has gone away (an unplugged disk, a renamed folder) is
// not replaced in the setting, so it is used again once it is back, but the
// caller learns of it: working on in another folder would show the user an
// empty story list.
StoryFolderLookup LocatePlotvaneFolder();
// The path of LocatePlotvaneFolder, for callers that show no warning.
std::string GetPlotvaneFolder();

// Creates the folder when needed and stores it, as given, as the user's story
// folder. False, with nothing stored, for "", a relative path, a folder that
// cannot be created, or a setting that could not be saved.
bool SetPlotvaneFolder(std::string_view folder);

// A file name made from a screenplay name: without \ / : * ? " < > | , and
// control characters (nothing put in their place), at most 200 bytes (cut
// between characters), and "Untitled" when nothing usable is left ("", "." or "..").
std::string MakeSafeFileName(std::string_view text);

} // namespace pv
