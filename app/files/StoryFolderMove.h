#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Moving the writer's story folder to another place: the place proposed for the
// folder the writer picked, the checks on the place typed, the copy that counts
// only once it has been read back byte for byte, and the switch of the setting.
// No Qt and no dialogs: the File menu's command asks the questions, this says
// what is safe and does it. Folders are absolute UTF-8 texts ending in "/".
namespace pv {

namespace folder_move {
inline constexpr std::string_view kPickerCaption = "Choose the place for your \"My Plotvane\" folder";
inline constexpr std::string_view kInputCaption = "My Plotvane Folder";
inline constexpr std::string_view kInputPrompt = "Your \"My Plotvane\" Folder will be moved here";
inline constexpr std::string_view kQuestionCaption = "Dialog";
inline constexpr std::string_view kCopyQuestion =
    "Destination already exists.  Copy current \"My Plotvane\" to new location?";
inline constexpr std::string_view kNotCreated =
    "Your \"My Plotvane\" folder could not be created at the selected location";
inline constexpr std::string_view kMoved =
    "Your \"My Plotvane\" folder has been moved successfully.  Plotvane will now restart to use "
    "the new location.";
inline constexpr std::string_view kNotMoved = "Your \"My Plotvane\" folder has NOT been moved successfully";
inline constexpr std::string_view kAlreadyThere =
    "Your \"My Plotvane\" folder is already at this location. Nothing has been changed.";
inline constexpr std::string_view kRestartingCaption = "Restarting";
// Added to the names of a destination's own database files before a copy replaces them.
inline constexpr std::string_view kKeptAsideSuffix = ".before-move";
} // namespace folder_move

// The folder proposed for the one the writer picked: with "/" at the end, and
// "My Plotvane/" added unless that text (exactly, in this case) is in it already.
std::string ProposedStoryFolder(std::string_view chosenFolder);

enum class DestinationVerdict {
    Usable,
    Unusable,   // empty or relative: `reason` says why
    SameFolder, // the story folder itself, by any name
    InsideOld,  // a folder inside the story folder
};

struct DestinationCheck
{
    DestinationVerdict verdict = DestinationVerdict::Unusable;
    std::string folder; // normalised, ending in "/", when usable
    std::string reason;
};

// The place the writer typed, checked against the story folder `oldFolder`.
// Links and bind mounts are seen through: a place that is the story folder or
// lies inside it under another name is caught.
DestinationCheck CheckStoryFolderDestination(std::string_view oldFolder, std::string_view typed);

// The messages of the refusals and failures, each with what the writer needs to know.
std::string NotCreatedMessage(std::string_view reason);
std::string InsideOldFolderMessage(std::string_view oldFolder);
std::string NotMovedMessage(std::string_view whatFailed, std::string_view oldFolder);
std::string ReplaceDatabaseQuestion(std::string_view keptAsideSuffix);

// What a step of the move came to; `problem` says what failed, for the writer.
struct MoveStep
{
    bool ok = true;
    std::string problem;
    explicit operator bool() const { return ok; }
};

// One move of the story folder from `oldFolder` to `newFolder`, both checked
// by CheckStoryFolderDestination. Nothing at the old place is ever written.
class StoryFolderMove
{
public:
    StoryFolderMove(std::string oldFolder, std::string newFolder);

    const std::string &OldFolder() const { return m_old; }
    const std::string &NewFolder() const { return m_new; }

    bool DestinationExists() const;
    // The destination has a story database of its own, which a copy would replace.
    bool DestinationHoldsDatabase() const;
    // The suffix the destination's database files get when they are kept aside:
    // kKeptAsideSuffix, numbered when an earlier move has used it there.
    std::string KeepAsideSuffix() const;

    // Makes the destination with its missing parents.
    MoveStep CreateDestination();

    // Copies the story folder into the destination. The destination's own
    // database files are first renamed with KeepAsideSuffix(); every file is
    // written through a temporary file and then compared with its original. On
    // any failure the destination's database files are put back as they were.
    MoveStep CopyStoryFolder();

    // Stores the destination as the story folder and reads the setting back;
    // when it does not read back as stored, the setting before is written again.
    // A failure also gives the destination its own database files back.
    MoveStep SwitchSetting();

    // Where the destination's database files went, in the order kept aside.
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> &KeptAside() const
    {
        return m_keptAside;
    }

private:
    std::vector<std::filesystem::path> DestinationDatabaseFiles() const;
    MoveStep KeepDatabaseAside();
    MoveStep VerifyCopy() const;
    MoveStep StoreSetting() const;
    // Gives the destination back its own database files; what could not be put back is reported.
    std::string PutDatabaseBack();

    std::string m_old;
    std::string m_new;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_keptAside;
    // Database file names the destination did not have: a copy there is ours alone.
    std::vector<std::filesystem::path> m_absentBefore;
};

} // namespace pv
