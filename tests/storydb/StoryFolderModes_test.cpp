// A private database stays private: every file the story folder gets from a
// save, a restore or a recovery has the database's permissions (or, on a
// restore, the backup's) from its creation on, whatever the umask would give.
#include "tests/support/StoryFixtures.h"

#include "platform/AtomicFile.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/uWPlotvane_File.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

struct ModeCase
{
    mode_t umask;
    mode_t database; // what the writer gave the database
};

void PrintTo(const ModeCase &modes, std::ostream *out)
{
    *out << "umask 0" << std::oct << modes.umask << ", database 0" << modes.database << std::dec;
}

class StoryFolderModesTest : public ::testing::TestWithParam<ModeCase>
{
protected:
    void SetUp() override { m_umask = ::umask(GetParam().umask); }
    void TearDown() override { ::umask(m_umask); }

    const fs::path &Folder() const { return m_folder.Path(); }

    static std::optional<mode_t> ModeOf(const fs::path &path)
    {
        struct stat status{};
        if (::lstat(path.c_str(), &status) != 0)
            return std::nullopt;
        return status.st_mode & 07777;
    }

    // A database with six backups, made under the umask before the writer
    // changed the database's permissions.
    std::string SavedSevenTimes()
    {
        std::string text = SaveStoryDatabase(Folder(), NewStoryDatabase()).savedText;
        for (int number = 1; number <= 6; ++number) {
            TPlotvane_Data record = test::EveryFieldFilled();
            record.sID = "112";
            record.sName = "Version " + std::to_string(number);
            const StoryDbResult stored = StoreScreenplay(Folder(), text, record);
            EXPECT_TRUE(stored) << stored.error;
            text = stored.savedText;
        }
        return text;
    }

private:
    test::UsUserOnFixedDay m_user;
    test::TempFolder m_folder;
    mode_t m_umask = 0;
};

TEST_P(StoryFolderModesTest, EveryFileOfTheFolderIsAsPrivateAsTheDatabase)
{
    const mode_t wanted = GetParam().database;
    const std::string text = SavedSevenTimes();
    const fs::path database = StoryDatabasePath(Folder());
    ASSERT_EQ(::chmod(database.c_str(), wanted), 0);

    // A save: the new file has the database's permissions before its first byte.
    const fs::path saving = platform::SavingPathFor(database);
    std::optional<mode_t> savingAtFirstByte;
    bool given = false;
    const platform::WriteResult saved = WriteStoryDatabaseFile(
        Folder(),
        [&]() -> std::string_view {
            if (std::exchange(given, true))
                return {};
            savingAtFirstByte = ModeOf(saving);
            return text;
        },
        BackupPolicy::Rotate);
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(savingAtFirstByte, wanted) << "the temporary copy, before its first byte";
    EXPECT_EQ(ModeOf(database), wanted) << "the database";
    EXPECT_EQ(ModeOf(SaveRecordPath(Folder())), wanted) << "the save record";
    EXPECT_EQ(ModeOf(StoryBackupPath(Folder(), 0)), wanted) << "the newest backup";
    // Older backups were made before the change; none may be read by more
    // people than the database (none is opened up either).
    for (int generation = 1; generation < kBackupCount; ++generation) {
        const std::optional<mode_t> backup = ModeOf(StoryBackupPath(Folder(), generation));
        ASSERT_TRUE(backup) << generation;
        EXPECT_EQ(*backup & ~wanted, 0u) << "backup " << generation << " is wider: " << std::oct << *backup;
    }

    // A restore: the damaged database is kept aside as it is, and the backup
    // comes back with its own permissions.
    const std::string damaged = "<?xml version=\"1.0\"?>\r\n<database>\r\n<object";
    test::WriteWholeFile(database, damaged);
    const mode_t backupMode = *ModeOf(StoryBackupPath(Folder(), 0));
    const StoryDatabaseOpening opened = OpenStoryDatabase(Folder());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(ModeOf(database), backupMode) << "the restored database";
    EXPECT_EQ(ModeOf(SaveRecordPath(Folder())), backupMode) << "the save record of the restore";
    const fs::path keptAside = Folder() / "Plotvane.damaged-20260615-102030";
    ASSERT_EQ(test::ReadWholeFile(keptAside), damaged);
    EXPECT_EQ(ModeOf(keptAside), wanted) << "the damaged database kept aside";
}

// 022 would open a private database's new files to everyone, 077 would close
// an open one's to the writer's group.
INSTANTIATE_TEST_SUITE_P(Umasks, StoryFolderModesTest,
                         ::testing::Values(ModeCase{022, 0600}, ModeCase{077, 0644}),
                         [](const auto &info) {
                             return "umask0" + std::to_string(info.param.umask / 8) + std::to_string(info.param.umask % 8)
                                    + "_database0" + std::to_string(info.param.database / 64)
                                    + std::to_string(info.param.database / 8 % 8)
                                    + std::to_string(info.param.database % 8);
                         });

} // namespace
} // namespace pv
