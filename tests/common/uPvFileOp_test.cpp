/*
 * Tests the file operations on the TempPlatformRoot fixture. ListFolder gives a text listing and
 * ListFolderEntries gives entries. Single files are copied through CopyFileOrSchedule and
 * CopyFileAtomically. The restart calls are shown never to schedule anything. CopyFolderTree
 * reports what it copied and what it could not in a FolderCopyReport. The fixture helpers turn
 * paths relative to Root() into full texts and files, and platform::FailNextWrites forces write
 * failures.
 */
#include "common/uPvFileOp.h"

#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class FileOpTest : public test::TempPlatformRoot
{
protected:
    // A folder F inside the root, as a text without "/" at the end.
    std::string Folder(const std::string &relative = "F") const
    {
        // No trailing "/" is added, so callers append "/name", or "/" alone to test both forms.
        return (Root() / relative).string();
    }
    void Write(const std::string &relative, const std::string &bytes) const
    {
        test::WriteWholeFile(Root() / relative, bytes);
    }
    std::string Read(const std::string &relative) const
    {
        return test::ReadWholeFile(Root() / relative);
    }
    void MakeFolder(const std::string &relative) const
    {
        fs::create_directories(Root() / relative);
    }
};

// ---- ListFolder ----

TEST_F(FileOpTest, ListsFoldersFirstThenFilesWithoutRegardToCase)
{
    Write("F/b.txt", "b");
    Write("F/A.txt", "a");
    MakeFolder("F/Sub");
    const std::string f = Folder();
    // Folders come before files, and names compare without regard to case. The listing starts with
    // "*" here, and every line ends in "\r\n".
    const std::string expected = "*" + f + "/Sub\r\n" + f + "/A.txt\r\n" + f + "/b.txt\r\n";
    EXPECT_EQ(ListFolder(f, false), expected);
    // A trailing slash on the folder gives the same listing, with no doubled slash.
    EXPECT_EQ(ListFolder(f + "/", false), expected);
}

TEST_F(FileOpTest, RecursiveListingIsFlatAndOrderedParentsFirst)
{
    Write("F/zeta/inner.txt", "");
    MakeFolder("F/Alpha/beta");
    MakeFolder("F/Alpha-2");
    Write("F/.hidden", "");
    Write("F/Echo.txt", "");
    Write("F/\xC3\xA9" "clair.txt", "");   // éclair
    Write("F/\xC3\x89" "zra.txt", "");     // Ézra
    const std::string f = Folder() + "/";

    // Recursive order puts the folders of every depth first, then the files, each group sorted by
    // full path. "Alpha" comes before "Alpha-2", which comes before "Alpha/beta", because '-'
    // sorts below '/'. Names starting with a dot are listed too.
    const std::vector<FolderEntry> expected = {
        {f + "Alpha", true},
        {f + "Alpha-2", true},
        {f + "Alpha/beta", true},
        {f + "zeta", true},
        {f + ".hidden", false},
        {f + "Echo.txt", false},
        {f + "zeta/inner.txt", false},
        // Case-folded, then bytes: É after z, but é and É together.
        {f + "\xC3\xA9" "clair.txt", false},
        {f + "\xC3\x89" "zra.txt", false},
    };
    EXPECT_EQ(ListFolderEntries(f, true), expected);
    // Non-recursive: only the folder's own entries.
    EXPECT_EQ(ListFolderEntries(f, false).size(), 7u);
}

TEST_F(FileOpTest, NamesThatDifferOnlyInCaseHaveAFixedOrder)
{
    Write("F/readme", "");
    Write("F/README", "");
    Write("F/Readme", "");
    const std::string f = Folder() + "/";
    // When names differ only in case, byte order decides, and 'E' sorts below 'e': README, Readme,
    // readme.
    EXPECT_EQ(ListFolder(f, false), f + "README\r\n" + f + "Readme\r\n" + f + "readme\r\n");
}

TEST_F(FileOpTest, NeverEntersASymbolicLink)
{
    MakeFolder("F/Sub");
    Write("F/Sub/a.txt", "");
    // A link to the folder that holds it would loop for ever if it were followed.
    fs::create_directory_symlink(Root() / "F", Root() / "F/loop"); // to the folder holding it
    fs::create_directory_symlink(Root() / "F/Sub", Root() / "F/Sub/self");
    MakeFolder("Elsewhere");
    Write("Elsewhere/secret.txt", "");
    // If this link were entered, the listing would show secret.txt from outside F.
    fs::create_directory_symlink(Root() / "Elsewhere", Root() / "F/outside");

    const std::string f = Folder();
    // The links are listed after the folder Sub, among the files, and are never entered, so
    // Elsewhere's secret.txt does not appear.
    EXPECT_EQ(ListFolder(f, true), "*" + f + "/Sub\r\n"
                                       + f + "/loop\r\n"
                                       + f + "/outside\r\n"
                                       + f + "/Sub/a.txt\r\n"
                                       + f + "/Sub/self\r\n");
}

TEST_F(FileOpTest, EmptyMissingAndUnwritableNames)
{
    MakeFolder("Empty");
    EXPECT_EQ(ListFolder(Folder("Empty"), true), "");
    EXPECT_EQ(ListFolder(Folder("Missing"), true), "");
    // An empty folder, a missing folder and an empty path all give an empty text.
    EXPECT_EQ(ListFolder("", true), "");

    // A line break inside a name would make two lines, one naming another path.
    Write("F/two\nlines", "");
    Write("F/plain", "");
    // The name with a line break is left out of the text listing, but ListFolderEntries still
    // returns it, making two entries.
    EXPECT_EQ(ListFolder(Folder(), false), Folder() + "/plain\r\n");
    EXPECT_EQ(ListFolderEntries(Folder(), false).size(), 2u);
}

// ---- Copying one file ----

TEST_F(FileOpTest, CopyOntoItselfIsRefusedAndLeavesTheFileIntact)
{
    Write("F/Plotvane.xml", "the year's work");
    // A hard link, a soft link and a "/./" path all name the same file as the source, though their
    // texts differ.
    fs::create_hard_link(Root() / "F/Plotvane.xml", Root() / "F/hard-link.xml");
    fs::create_symlink(Root() / "F/Plotvane.xml", Root() / "F/soft-link.xml");
    const std::string original = Folder() + "/Plotvane.xml";
    for (const std::string &target : {original, Folder() + "/./Plotvane.xml",
                                      Folder() + "/hard-link.xml", Folder() + "/soft-link.xml"}) {
        // Each of these targets is refused, and the file's content is left intact.
        EXPECT_FALSE(CopyFileOrSchedule(original, target, false)) << target;
        EXPECT_EQ(Read("F/Plotvane.xml"), "the year's work") << target;
    }
}

TEST_F(FileOpTest, CopyReplacesAnExistingTargetByRename)
{
    Write("F/new.txt", "new content");
    Write("F/target.txt", "old content");
    // A second name of the old target sees whether the old file was written in place.
    fs::create_hard_link(Root() / "F/target.txt", Root() / "F/old-name.txt");

    // The old target's other name still holds the old content. So the target was replaced by a new
    // file rather than written in place, and the source stays as it was.
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/new.txt", Folder() + "/target.txt", false));
    EXPECT_EQ(Read("F/target.txt"), "new content");
    EXPECT_EQ(Read("F/old-name.txt"), "old content");
    EXPECT_EQ(Read("F/new.txt"), "new content");
}

TEST_F(FileOpTest, FailedCopyLeavesTheOldTargetAndNoTemporaryFile)
{
    Write("F/new.txt", "new content");
    Write("F/target.txt", "old content");
    // One write fails. The copy must then leave the old target untouched and no temporary file, so
    // the folder still holds exactly two entries.
    platform::FailNextWrites(1);

    const platform::WriteResult result =
        CopyFileAtomically(Folder() + "/new.txt", Folder() + "/target.txt", false);
    EXPECT_FALSE(result);
    // The error text names the target.
    EXPECT_NE(result.error.find("target.txt"), std::string::npos) << result.error;
    EXPECT_EQ(Read("F/target.txt"), "old content");
    EXPECT_EQ(ListFolderEntries(Folder(), false).size(), 2u) << ListFolder(Folder(), false);

    platform::FailNextWrites(1);
    EXPECT_FALSE(CopyFileOrSchedule(Folder() + "/new.txt", Folder() + "/target.txt", false));
    EXPECT_EQ(Read("F/target.txt"), "old content");
}

TEST_F(FileOpTest, CopyHonoursFailIfExistsAndMakesTheTargetWritable)
{
    Write("F/source.txt", "new");
    Write("F/kept.txt", "kept");
    // With fail-if-exists set, an existing target is refused, but a new name is copied to.
    EXPECT_FALSE(CopyFileOrSchedule(Folder() + "/source.txt", Folder() + "/kept.txt", true));
    EXPECT_EQ(Read("F/kept.txt"), "kept");
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/source.txt", Folder() + "/fresh.txt", true));
    EXPECT_EQ(Read("F/fresh.txt"), "new");

    Write("F/read-only.txt", "old");
    // The target is read-only and the source is readable by its owner only. The replaced target
    // and the freshly created file both end up writable by their owner.
    fs::permissions(Root() / "F/read-only.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(Root() / "F/source.txt", fs::perms::owner_read);
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/source.txt", Folder() + "/read-only.txt", false));
    EXPECT_EQ(Read("F/read-only.txt"), "new");
    const fs::perms replaced = fs::status(Root() / "F/read-only.txt").permissions();
    EXPECT_NE(replaced & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/source.txt", Folder() + "/from-read-only.txt", true));
    const fs::perms created = fs::status(Root() / "F/from-read-only.txt").permissions();
    EXPECT_NE(created & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileOpTest, CopyTakesPathsAsGivenAndRefusesWhatIsNotAFile)
{
    // A missing source: nothing to do, and nothing is made.
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/missing.txt", Folder() + "/target.txt", false));
    // A missing source counts as success, and not even the folder F is made.
    EXPECT_FALSE(fs::exists(Root() / "F"));

    // Blanks at the ends are part of a Linux name.
    Write("F/ name ", "blanks");
    Write("F/name", "no blanks");
    // Names are taken as given, blanks included, so the copy goes to "copy " and not to "copy".
    EXPECT_TRUE(CopyFileOrSchedule(Folder() + "/ name ", Folder() + "/copy ", false));
    EXPECT_EQ(Read("F/copy "), "blanks");
    EXPECT_FALSE(fs::exists(Root() / "F/copy"));

    MakeFolder("F/folder");
    // A folder is refused both as source and as target, and the folder is left in place.
    EXPECT_FALSE(CopyFileOrSchedule(Folder() + "/folder", Folder() + "/x", false));
    EXPECT_FALSE(CopyFileOrSchedule(Folder() + "/name", Folder() + "/folder", false));
    EXPECT_TRUE(fs::is_directory(Root() / "F/folder"));

    // Reading a pipe would wait for ever.
    ASSERT_EQ(mkfifo((Root() / "F/pipe").c_str(), 0600), 0);
    // The pipe is refused, and no target is created.
    EXPECT_FALSE(CopyFileOrSchedule(Folder() + "/pipe", Folder() + "/x", false));
    EXPECT_FALSE(fs::exists(Root() / "F/x"));
}

TEST_F(FileOpTest, NothingIsEverScheduledForARestart)
{
    Write("F/new.mcc", "new");
    Write("F/target.txt", "old");
    // The call fails and leaves no trace: no pending renames, no new files and an unchanged
    // target.
    EXPECT_FALSE(ScheduleReplaceAtReboot(Folder() + "/target.bak", Folder() + "/new.mcc",
                                         Folder() + "/target.txt"));
    EXPECT_EQ(GetPendingRenames(), "");
    EXPECT_FALSE(IsRenamePending(Folder() + "/target.txt"));
    EXPECT_EQ(ListFolderEntries(Folder(), true).size(), 2u);
    EXPECT_EQ(Read("F/target.txt"), "old");
}

// ---- Copying a folder tree ----

TEST_F(FileOpTest, CopyFolderTreeCopiesEverythingIncludingEmptyFolders)
{
    Write("Src/Plotvane.xml", "database");
    Write("Src/.hidden", "dot");
    Write("Src/Archive/old story.ba1", "legacy");
    Write("Src/Archive/deeper/\xC3\xA9t\xC3\xA9.txt", "summer");
    MakeFolder("Src/Samples");
    Write("Dst/Plotvane.xml", "older database");
    Write("Dst/unrelated.txt", "stays");
    fs::create_symlink(Root() / "Src/Plotvane.xml", Root() / "Src/link-to-file");

    // A destination given with a trailing slash is accepted.
    const FolderCopyReport report = CopyFolderTree(Folder("Src"), Folder("Dst") + "/");
    // gtest builds the message only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(report.Succeeded()) << report.problems.front().reason;
    // The five files are Plotvane.xml, .hidden, old story.ba1, the accented file and link-to-file.
    // The three folders are Archive, deeper and Samples.
    EXPECT_EQ(report.filesCopied, 5u);
    EXPECT_EQ(report.foldersCreated, 3u);
    EXPECT_EQ(Read("Dst/Plotvane.xml"), "database");
    EXPECT_EQ(Read("Dst/.hidden"), "dot");
    EXPECT_EQ(Read("Dst/Archive/old story.ba1"), "legacy");
    EXPECT_EQ(Read("Dst/Archive/deeper/\xC3\xA9t\xC3\xA9.txt"), "summer");
    EXPECT_TRUE(fs::is_directory(Root() / "Dst/Samples"));
    // A link to a file arrives as a regular file holding its target's bytes. Dst's own unrelated
    // file stays, and Dst/Plotvane.xml is overwritten.
    EXPECT_FALSE(fs::is_symlink(Root() / "Dst/link-to-file"));
    EXPECT_EQ(Read("Dst/link-to-file"), "database");
    EXPECT_EQ(Read("Dst/unrelated.txt"), "stays");
    EXPECT_EQ(Read("Src/Plotvane.xml"), "database");
}

TEST_F(FileOpTest, CopyFolderTreeReportsWhatItCouldNotCopyAndCopiesTheRest)
{
    Write("Src/a.txt", "a");
    Write("Src/b.txt", "b");
    Write("Src/c.txt", "c");
    // A folder stands where the copy of b.txt has to go, which makes a problem entry while the
    // copy goes on.
    MakeFolder("Dst/b.txt"); // a folder where the copy of b.txt has to go
    MakeFolder("Elsewhere");
    fs::create_directory_symlink(Root() / "Elsewhere", Root() / "Src/linked-folder");

    const FolderCopyReport report = CopyFolderTree(Folder("Src"), Folder("Dst"));
    // The problems come in the order met: first b.txt, then the linked folder, which is not
    // followed.
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_EQ(report.problems[0].path, Folder("Src") + "/b.txt");
    EXPECT_NE(report.problems[0].reason.find("folder"), std::string::npos)
        << report.problems[0].reason;
    EXPECT_EQ(report.problems[1].path, Folder("Src") + "/linked-folder");
    EXPECT_EQ(report.filesCopied, 2u);
    EXPECT_EQ(Read("Dst/a.txt"), "a");
    EXPECT_EQ(Read("Dst/c.txt"), "c");
    EXPECT_EQ(Read("Src/b.txt"), "b");
    EXPECT_FALSE(fs::exists(Root() / "Dst/linked-folder"));
}

TEST_F(FileOpTest, CopyFolderTreeNeverWritesIntoItsOwnSource)
{
    Write("Src/Plotvane.xml", "database");
    // The destination is refused whether it is the source by the same text, by a "..", or by a
    // path through a missing folder.
    EXPECT_FALSE(CopyFolderTree(Folder("Src"), Folder("Src")).Succeeded());
    EXPECT_FALSE(CopyFolderTree(Folder("Src"), Folder("Src") + "/../Src/").Succeeded());
    EXPECT_FALSE(CopyFolderTree(Folder("Src"), Folder("Missing-parent") + "/../Src").Succeeded());
    EXPECT_EQ(Read("Src/Plotvane.xml"), "database");

    // A destination inside the source: the copy is not copied into itself.
    Write("Src/Copy/stale.txt", "stale");
    // The destination Copy lies inside the source and is not copied into itself, so Copy/Copy
    // never appears.
    const FolderCopyReport inside = CopyFolderTree(Folder("Src"), Folder("Src") + "/Copy");
    EXPECT_TRUE(inside.Succeeded());
    EXPECT_EQ(Read("Src/Copy/Plotvane.xml"), "database");
    EXPECT_FALSE(fs::exists(Root() / "Src/Copy/Copy"));

    // The source inside the destination: Src/Src/x.txt would land on Src/x.txt.
    Write("Src/x.txt", "the source's own");
    Write("Src/Src/x.txt", "nested");
    // The destination holds Src, so Src/Src would be copied onto Src itself. That subfolder is
    // reported as a problem and both x.txt files stay as they were, while Src/x.txt is still
    // copied to the root.
    const FolderCopyReport outer = CopyFolderTree(Folder("Src"), Root().string());
    ASSERT_FALSE(outer.Succeeded());
    EXPECT_EQ(outer.problems.front().path, Folder("Src") + "/Src");
    EXPECT_EQ(Read("Src/x.txt"), "the source's own");
    EXPECT_EQ(Read("Src/Src/x.txt"), "nested");
    EXPECT_EQ(Read("x.txt"), "the source's own");
}

TEST_F(FileOpTest, CopyFolderTreeRefusesWhatItCannotStart)
{
    // A missing source is refused before Dst is created.
    EXPECT_FALSE(CopyFolderTree(Folder("Missing"), Folder("Dst")).Succeeded());
    EXPECT_FALSE(fs::exists(Root() / "Dst"));

    MakeFolder("Src");
    const fs::path before = fs::current_path();
    // Relative paths are refused as source or as destination, even when they would resolve from
    // the current folder. The current folder is put back afterwards.
    fs::current_path(Root());
    EXPECT_FALSE(CopyFolderTree("Src", "Dst").Succeeded());
    EXPECT_FALSE(CopyFolderTree(Folder("Src"), "Dst").Succeeded());
    EXPECT_FALSE(fs::exists(Root() / "Dst"));
    fs::current_path(before);

    Write("plain-file", "x");
    // A destination under a plain file gives one problem, whose path ends in a slash.
    const FolderCopyReport report = CopyFolderTree(Folder("Src"), Folder("plain-file") + "/Dst");
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems.front().path, Folder("plain-file") + "/Dst/");
}

} // namespace
} // namespace pv
