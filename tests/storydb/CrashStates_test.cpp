// What a power cut may leave of the story folder while a store or a restore from
// ".bak" runs, under three models of the disk, and what opening the folder
// afterwards must do with each: open the old or the new version whole, or refuse
// with a message and touch nothing; keep the previous version in every state;
// never make an empty database while any database file is there. A store cut
// off anywhere leaves the six backups without a gap, and the next store gives
// them the six versions before it, as if nothing had been cut off.
#include "tests/storydb/PowerCutModel.h"

#include "tests/support/StoryFixtures.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::DiskModel;
using test::FolderPicture;

constexpr struct
{
    DiskModel model;
    const char *name;
    // Whether a rename lands whole, as it does for a kill: a name replaced by
    // a rename torn in two is missing, which no order of the steps can avoid.
    bool wholeRenames;
} kModels[] = {
    {DiskModel::OrderedJournal, "ordered journal", true},
    {DiskModel::FlushOnly, "flushes only, torn writes", true},
    {DiskModel::RenameInParts, "renames in parts", false},
};

// What opening the folder may give after a power cut, and what it must keep.
struct Promise
{
    std::vector<std::string> openable; // the versions, in loaded form
    std::string previous;              // the version before the change, in loaded form
    std::string damagedBytes;          // a damaged database's bytes, never to be lost
    // For a store that rotates the backups: every version saved, oldest first,
    // the new one last; the six before the database's are its backups.
    std::vector<std::string> history;
};

// A version of the one screenplay, long enough to fill a dozen disk blocks.
TPlotvane_Data Version(int number)
{
    TPlotvane_Data record = test::EveryFieldFilled();
    record.sID = "112";
    record.sName = "Version " + std::to_string(number);
    for (int line = 0; line < 600; ++line)
        record.sNotes += "\r\nLine " + std::to_string(line) + " of the notes of version " + std::to_string(number);
    return record;
}

bool HoldsVersion(const FolderPicture &picture, const std::string &loaded)
{
    return std::any_of(picture.files.begin(), picture.files.end(),
                       [&](const auto &file) { return StoryTextFromFileBytes(file.second) == loaded; });
}

bool HoldsBytes(const FolderPicture &picture, const std::string &bytes)
{
    return std::any_of(picture.files.begin(), picture.files.end(),
                       [&](const auto &file) { return file.second == bytes; });
}

// The place in the history of the version a file holds, or nothing.
std::optional<std::size_t> PlaceInHistory(const std::string &bytes, const std::vector<std::string> &history)
{
    const auto found = std::find(history.begin(), history.end(), StoryTextFromFileBytes(bytes));
    return found == history.end() ? std::nullopt : std::optional<std::size_t>(found - history.begin());
}

// What is wrong with the backups a power cut left: each of the six is there
// and holds a version no newer than the one before it, and at most one
// version older; a version under two names is what a cut leaves, never a gap.
std::string GapInBackups(const FolderPicture &state, const std::vector<std::string> &history)
{
    std::optional<std::size_t> newer;
    for (int generation = 0; generation < kBackupCount; ++generation) {
        const std::string name = StoryBackupPath({}, generation).filename().string();
        const auto file = state.names.find(name);
        if (file == state.names.end())
            return "the backup " + name + " is missing";
        const auto place = PlaceInHistory(state.files.at(file->second), history);
        if (!place)
            return "the backup " + name + " holds no version";
        if (newer && (*place > *newer || *newer - *place > 1))
            return "the backup " + name + " holds version " + std::to_string(*place + 1) + " after version "
                   + std::to_string(*newer + 1);
        newer = place;
    }
    return {};
}

// What is wrong with the backups after one more store into the folder opened
// as `opened`: they must hold the six versions before it, newest first.
std::string SeriesAfterTheNextStore(const fs::path &folder, const std::string &opened,
                                    const std::vector<std::string> &history)
{
    const auto place = PlaceInHistory(opened, history);
    if (!place || *place < static_cast<std::size_t>(kBackupCount))
        return "opened a version with fewer than six before it";
    TPlotvane_Data next = test::EveryFieldFilled();
    next.sID = "112";
    next.sName = "The store after the power cut";
    if (const StoryDbResult stored = StoreScreenplay(folder, opened, next); !stored)
        return "the next store failed: " + stored.error;
    for (int generation = 0; generation < kBackupCount; ++generation) {
        const auto bytes = platform::ReadFileBytes(StoryBackupPath(folder, generation));
        const std::size_t expected = *place - static_cast<std::size_t>(generation);
        if (!bytes || PlaceInHistory(*bytes, history) != expected)
            return "after the next store, " + StoryBackupPath(folder, generation).filename().string()
                   + " does not hold version " + std::to_string(expected + 1);
    }
    return {};
}

// Opens the folder a power cut left; what is wrong with the outcome, or "".
std::string ProblemAfterOpening(const FolderPicture &state, const Promise &promise, bool wholeRenames)
{
    if (wholeRenames && !promise.history.empty())
        if (std::string gap = GapInBackups(state, promise.history); !gap.empty())
            return gap;

    test::TempFolder folder;
    test::LayOut(state, folder.Path());
    const FolderPicture before = test::TakePicture(folder.Path());
    if (!HoldsVersion(before, promise.previous))
        return "the previous version is lost";

    const StoryDatabaseOpening opened = OpenStoryDatabase(folder.Path());
    const FolderPicture after = test::TakePicture(folder.Path());
    if (!HoldsVersion(after, promise.previous))
        return "opening lost the previous version";
    if (!promise.damagedBytes.empty() && !HoldsBytes(after, promise.damagedBytes))
        return "opening lost the damaged database's bytes";
    if (!opened) {
        if (opened.error.empty())
            return "refused without a message";
        if (after.Key() != before.Key())
            return "refused, but changed the folder:\n" + after.Listing();
        return {};
    }
    // One of the versions, so never a new, empty database: every state holds a file of one.
    if (std::find(promise.openable.begin(), promise.openable.end(), opened.text) == promise.openable.end())
        return "opened a database that is neither version:\n" + opened.text.substr(0, 600);
    // What was opened is on disk as the database now: opening again changes nothing.
    const StoryDatabaseOpening again = OpenStoryDatabase(folder.Path());
    if (!again || again.text != opened.text || !again.messages.empty())
        return "a second opening gave something else: " + again.error;
    if (test::TakePicture(folder.Path()).Key() != after.Key())
        return "a second opening changed the folder";
    if (wholeRenames && !promise.history.empty())
        return SeriesAfterTheNextStore(folder.Path(), opened.text, promise.history);
    return {};
}

class CrashStatesTest : public ::testing::Test
{
protected:
    // Eight versions saved one after another: the database holds version 7, the
    // backups versions 6 (".bak") down to 1 (".ba5").
    void SetUp() override
    {
        std::string text = SaveStoryDatabase(Folder(), NewStoryDatabase()).savedText;
        for (int number = 1; number <= 7; ++number) {
            const StoryDbResult stored = StoreScreenplay(Folder(), text, Version(number));
            ASSERT_TRUE(stored) << stored.error;
            m_versions.push_back(text = stored.savedText);
        }
    }

    const fs::path &Folder() const { return m_folder.Path(); }
    // The loaded form of version `number` as saved in SetUp.
    const std::string &Saved(int number) const { return m_versions.at(static_cast<std::size_t>(number - 1)); }

    // Runs `change` on the folder while recording its file steps, then opens
    // every folder a power cut during it can leave, model by model. The change
    // says what it made and what must be kept.
    template<class Change>
    void CheckEveryPowerCut(const char *what, Change change)
    {
        const FolderPicture before = test::TakePicture(Folder());
        std::vector<test::DiskStep> steps;
        Promise promise;
        {
            test::StepRecorder recorder(Folder());
            promise = change();
            steps = recorder.Steps();
        }
        ASSERT_FALSE(steps.empty());
        for (const auto &[model, name, wholeRenames] : kModels) {
            const std::vector<FolderPicture> states = test::PowerCutStates(before, steps, model);
            int failed = 0;
            for (std::size_t at = 0; at < states.size(); ++at) {
                const std::string problem = ProblemAfterOpening(states[at], promise, wholeRenames);
                if (problem.empty())
                    continue;
                if (++failed <= 3)
                    ADD_FAILURE() << what << ", " << name << ", state " << at << ": " << problem
                                  << "\nThe folder the power cut left:\n"
                                  << states[at].Listing();
            }
            std::printf("Power cuts during %s, %s: %zu states, %d failed\n", what, name, states.size(), failed);
            EXPECT_EQ(failed, 0) << what << ", " << name;
        }
    }

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
    std::vector<std::string> m_versions;
};

TEST_F(CrashStatesTest, AStoreLeavesTheOldOrTheNewVersion)
{
    for (const BackupPolicy backups : {BackupPolicy::Rotate, BackupPolicy::Keep}) {
        SCOPED_TRACE(backups == BackupPolicy::Rotate ? "rotating the backups" : "keeping the backups");
        CheckEveryPowerCut(backups == BackupPolicy::Rotate ? "a store" : "a store without rotation", [&] {
            const StoryDbResult stored = StoreScreenplay(Folder(), Saved(7), Version(8), backups);
            EXPECT_TRUE(stored) << stored.error;
            Promise promise{{Saved(7), stored.savedText}, Saved(7), {}, {}};
            if (backups == BackupPolicy::Rotate) {
                for (int number = 1; number <= 7; ++number)
                    promise.history.push_back(Saved(number));
                promise.history.push_back(stored.savedText);
            }
            return promise;
        });
        // The next round starts from version 7 again.
        ASSERT_TRUE(SaveStoryDatabase(Folder(), Saved(7), BackupPolicy::Keep));
    }
}

// The database is damaged (its second half lost); opening the folder restores
// ".bak" over it. A power cut then must never leave a database that is neither.
TEST_F(CrashStatesTest, ARestoreFromTheNewestBackupLeavesItWhole)
{
    const std::string whole = *platform::ReadFileBytes(StoryDatabasePath(Folder()));
    const std::string damaged = whole.substr(0, whole.size() / 2);
    test::WriteWholeFile(StoryDatabasePath(Folder()), damaged);
    CheckEveryPowerCut("a restore from .bak", [&] {
        const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
        EXPECT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.text, Saved(6));
        return Promise{{Saved(6)}, Saved(6), damaged, {}};
    });
}

// The power cut of a store took the database's name before the new file had
// it; the save's record vouches for the file still under ".saving", which
// opening the folder renames into place.
TEST_F(CrashStatesTest, PuttingAnInterruptedSaveInPlaceLeavesItWhole)
{
    const StoryDbResult stored = StoreScreenplay(Folder(), Saved(7), Version(8));
    ASSERT_TRUE(stored) << stored.error;
    fs::rename(StoryDatabasePath(Folder()), platform::SavingPathFor(StoryDatabasePath(Folder())));
    CheckEveryPowerCut("putting an interrupted save in place", [&] {
        const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
        EXPECT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.text, stored.savedText);
        return Promise{{stored.savedText}, Saved(7), {}, {}};
    });
}

// A block of the disk zeroed inside the screenplay: it cannot be read, and the
// writer chooses ".bak", in which it reads, over the database. A power cut then
// leaves the one or the other whole, and the damaged bytes kept.
TEST_F(CrashStatesTest, ABackupChosenOverAnUnreadableScreenplayLeavesOneWhole)
{
    std::string damaged = *platform::ReadFileBytes(StoryDatabasePath(Folder()));
    std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(damaged.find("Line 300 of")), 512, '\0');
    test::WriteWholeFile(StoryDatabasePath(Folder()), damaged);
    const StoryDatabaseOpening found = OpenStoryDatabase(Folder());
    ASSERT_TRUE(found) << found.error;
    ASSERT_EQ(found.unreadable.size(), 1u);
    ASSERT_EQ(found.backupHoldingUnreadable, StoryBackupPath(Folder(), 0));
    CheckEveryPowerCut("putting a backup in place of an unreadable screenplay", [&] {
        const StoryDatabaseOpening opened = OpenStoryBackup(Folder(), StoryBackupPath(Folder(), 0));
        EXPECT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.text, Saved(6));
        return Promise{{found.text, Saved(6)}, Saved(6), damaged};
    });
}

} // namespace
} // namespace pv
