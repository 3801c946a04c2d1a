#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The remove procedure without a window: it deletes what the install manifest
// lists (files, then the folders the install made when they are empty), the
// remover itself, the values "setup.ini" stored, the product's settings and
// the settings files left empty by that, keeps the story folder and every
// file the install did not put there, and says what it did and what it kept.
// The manifest and the machine's settings that lead to it go last, so a
// removal cut short can be run again; an install cut short before it wrote
// its manifest leaves only what the machine's settings name, which goes too.
namespace pv {

namespace remove_text {
inline constexpr std::string_view kConfirmRemove = "This program will remove Plotvane for Windows";
inline constexpr std::string_view kRemoved = "Plotvane for Windows has been removed.";
inline constexpr std::string_view kFinalCaption = "Dialog";
inline constexpr std::string_view kNotRemovedCompletely =
    "Plotvane for Windows was not removed completely.  These stayed:";
inline constexpr std::string_view kKeptFiles =
    "These files in the install folder were not installed by Setup and were kept:";
inline constexpr std::string_view kKeptStoryFolder = "Your screenplays and ideas were kept in your story folder:";
inline constexpr std::string_view kNothingRemoved = "Nothing was removed: ";
inline constexpr std::string_view kNotInstalled = "Plotvane for Windows is not installed.";
inline constexpr std::string_view kSkippedLaunchers =
    "These desktop shortcuts were left, as they no longer lie on their user's desktop:";
} // namespace remove_text

// The remover's side of the window: a Yes/No question captioned "Setup" and
// an information box captioned remove_text::kFinalCaption.
class RemoveConversation
{
public:
    virtual ~RemoveConversation() = default;
    virtual bool Ask(std::string_view question) = 0;
    virtual void Tell(std::string_view message) = 0;
};

struct RemoveOptions
{
    // The pause between deleting the files and removing their folders.
    std::chrono::milliseconds settleTime{2000};
    // The product moves to another folder: the users' settings stay, their
    // story folder's place among them.
    bool keepUsersSettings = false;
};

struct RemoveReport
{
    bool confirmed = false;            // Yes to the question
    bool removed = false;              // everything targeted is gone
    std::string refusal;               // why nothing was deleted, when it was refused
    std::vector<std::string> stayed;   // what could not be removed, one line each
    std::vector<std::string> keptFiles; // files in the install folder that were not ours
    std::string keptStoryFolder;       // the user's story folder, when there is one
    bool notInstalled = false;         // no install was found (what an install cut short left went)
    std::vector<std::string> skippedLaunchers; // desktop launchers no longer on their user's desktop
};

// Asks, removes the installed product and tells what happened; while another
// Setup or remover runs, only tells so.
RemoveReport RunRemove(RemoveConversation &conversation, const RemoveOptions &options = {});

// The removal itself, without asking or telling; the caller makes sure no
// other Setup runs (SetupRunLock).
RemoveReport RemoveInstalledProduct(const RemoveOptions &options = {});

// What the remover tells the user at the end.
std::string RemoveMessage(const RemoveReport &report);

} // namespace pv
