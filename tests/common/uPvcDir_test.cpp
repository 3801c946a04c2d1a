/*
 * Tests the folder lookups, path text helpers and folder creation against a temporary platform
 * root, so every expected path is built under that root. The fixture writes a user-dirs file in
 * the root's home, and the tests check whether its assignments, values stored under the
 * shell-folders key, or built-in defaults decide each folder. Other tests cover the running
 * program's folder and its testing override, trailing slashes and extension stripping, existence
 * checks through symlinks, and which paths folder creation refuses without creating anything.
 */
#include "common/uPvcDir.h"

#include "common/upvcReg.h"
#include "platform/PlatformRoot.h"
#include "tests/support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public test::TempPlatformRoot
{
protected:
    // Joins the text to the root with no trailing slash added, so expected folders carry their own
    // slash, as in "home/Documents/".
    std::string Under(const std::string &relative) const { return (Root() / relative).string(); }
    // Replaces the whole file on each call, so each case in a loop sees only its own lines.
    void WriteUserDirs(const std::string &lines) const
    {
        test::WriteWholeFile(Root() / "home/.config/user-dirs.dirs", lines);
    }
};

TEST_F(FoldersTest, DesktopFoldersDefaultUnderTheRootWhateverXdgSays)
{
    // XDG variables pointing outside the root do not move any folder; each default stays under the
    // root's home.
    Environment().Set("XDG_CONFIG_HOME", "/elsewhere/config");
    Environment().Set("XDG_DATA_HOME", "/elsewhere/data");
    EXPECT_EQ(GetDocumentsFolder(), Under("home/Documents/"));
    EXPECT_EQ(GetUserShellFolder("Personal"), Under("home/Documents/"));
    EXPECT_EQ(GetDesktopFolder(), Under("home/Desktop/"));
    EXPECT_EQ(GetProgramsMenuFolder(), Under("home/.local/share/applications/"));
    // A shell folder name with no default gives an empty string.
    EXPECT_EQ(GetUserShellFolder("Fonts"), "");

    EXPECT_EQ(GetProgramFilesFolder(), Under("opt/"));
    // Only the trailing slash and that the folder lies inside the root are checked, not its exact
    // path.
    const std::string windows = GetWindowsFolder();
    EXPECT_EQ(windows.back(), '/');
    EXPECT_TRUE(platform::IsInsidePlatformRoot(windows)) << windows;
}

TEST_F(FoldersTest, DocumentsFolderComesFromUserDirs)
{
    struct Case {
        const char *what;
        std::string file;
        std::string documents; // under the root
    };
    const std::string absolute = Under("data/Texte");
    const std::vector<Case> cases = {
        {"$HOME form",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "home/Dokumente/"},
        {"${HOME}, blanks and an escaped quote", "  XDG_DOCUMENTS_DIR = \"${HOME}/My \\\"Docs\\\"\"\n",
         "home/My \"Docs\"/"},
        {"absolute path", "XDG_DOCUMENTS_DIR=\"" + absolute + "\"\n", "data/Texte/"},
        {"the last assignment wins",
         "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n", "home/Second/"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "home/"},
        {"relative path is ignored", "XDG_DOCUMENTS_DIR=\"Documents2\"\n", "home/Documents/"},
        {"unquoted is ignored", "XDG_DOCUMENTS_DIR=$HOME/Plain\n", "home/Documents/"},
        {"$HOMEWORK is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", "home/Documents/"},
        {"outside the platform root is ignored", "XDG_DOCUMENTS_DIR=\"/srv/real-documents\"\n",
         "home/Documents/"},
        {"commented out", "#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n", "home/Documents/"},
    };
    // Each case replaces the file, so "the last assignment wins" is about two lines within one
    // file, not about earlier cases.
    for (const Case &c : cases) {
        WriteUserDirs(c.file);
        EXPECT_EQ(GetDocumentsFolder(), Under(c.documents)) << c.what;
    }
    // The same file also decides the desktop folder.
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(GetDesktopFolder(), Under("home/Schreibtisch/"));
}

TEST_F(FoldersTest, StoredShellFolderWinsWhenAbsolute)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    ASSERT_TRUE(WriteUserRegString(kShellFoldersKey, "Personal", Under("stored docs")));
    // The lower-case name still finds the value stored as "Personal", and the stored absolute path
    // beats the user-dirs entry.
    EXPECT_EQ(GetUserShellFolder("personal"), Under("stored docs/"));

    // A relative stored value is passed over, so the user-dirs entry decides again.
    ASSERT_TRUE(WriteUserRegString(kShellFoldersKey, "Personal", "relative/docs"));
    EXPECT_EQ(GetDocumentsFolder(), Under("home/Dokumente/"));

    // A stored value also supplies a folder, Fonts, that has no default.
    ASSERT_TRUE(WriteUserRegString(kShellFoldersKey, "Fonts", Under("fonts")));
    EXPECT_EQ(GetUserShellFolder("Fonts"), Under("fonts/"));
}

TEST_F(FoldersTest, ProgramFolderHoldsTheRunningProgram)
{
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::path(folder).is_absolute());
    EXPECT_EQ(folder.back(), '/');
    // program_invocation_short_name is the glibc name of the running executable, so the folder
    // must hold that file.
    EXPECT_TRUE(FileExists(folder + program_invocation_short_name)) << folder;

    SetProgramFolderForTesting(Under("dist"));
    EXPECT_EQ(GetProgramFolder(), Under("dist/"));
    // Clearing the override brings back the folder found before it was set.
    SetProgramFolderForTesting(std::nullopt);
    EXPECT_EQ(GetProgramFolder(), folder);
}

TEST(PathText, AppendBackslashAndStripExtension)
{
    // The separator appended is '/', and an empty path stays empty rather than becoming "/".
    EXPECT_EQ(AppendBackslash(""), "");
    EXPECT_EQ(AppendBackslash("/a"), "/a/");
    EXPECT_EQ(AppendBackslash("/a/"), "/a/");
    EXPECT_EQ(AppendBackslash("/"), "/");

    struct Case {
        const char *path;
        const char *stripped;
    };
    // Only a dot after the last slash starts an extension, and a leading dot of the file name
    // belongs to the name.
    const std::vector<Case> cases = {
        {"/x/Story.final.plotvane", "/x/Story.final"},
        {"/x.y/Story", "/x.y/Story"},
        {"Story.ba1", "Story"},
        {"/x/.notes", "/x/.notes"},
        {"/x/.notes.bak", "/x/.notes"},
        {"/x/Story.", "/x/Story"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
}

TEST_F(FoldersTest, FolderAndFileExistence)
{
    test::WriteWholeFile(Root() / "f/file.txt", "x");
    // One link reaches a folder and one points nowhere, so existence is judged on the link's
    // target.
    fs::create_symlink(Root() / "f", Root() / "link-to-folder");
    fs::create_symlink(Root() / "missing", Root() / "dangling");

    EXPECT_TRUE(FolderExists(Under("f")));
    EXPECT_TRUE(FolderExists(Under("f/")));
    EXPECT_TRUE(FolderExists(Under("link-to-folder")));
    EXPECT_FALSE(FolderExists(Under("f/file.txt")));
    EXPECT_FALSE(FolderExists(Under("missing")));
    EXPECT_FALSE(FolderExists(""));

    EXPECT_TRUE(FileExists(Under("f/file.txt")));
    EXPECT_FALSE(FileExists(Under("f")));
    EXPECT_FALSE(FileExists(Under("dangling")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FoldersTest, ForceFoldersCreatesParentsAndRefusesUnsafePaths)
{
    EXPECT_TRUE(ForceFolders(Under("a/b/c/")));
    EXPECT_TRUE(FolderExists(Under("a/b/c")));
    EXPECT_TRUE(ForceFolders(Under("a/b/c"))) << "an existing folder is fine";

    // Each of these characters fails the call before even the parent "x" is made.
    for (const char *name : {"b?c", "b*c", "b<c", "b>c", "b\"c", "b|c"}) {
        EXPECT_FALSE(ForceFolders(Under(std::string("x/") + name))) << name;
        EXPECT_FALSE(fs::exists(Root() / "x")) << name << ": nothing may be created";
    }
    // An embedded NUL is refused too, and nothing is created.
    EXPECT_FALSE(ForceFolders(Under("x") + std::string(1, '\0') + "y"));
    EXPECT_FALSE(fs::exists(Root() / "x"));
    EXPECT_FALSE(ForceFolders(""));

    const fs::path before = fs::current_path();
    // Relative paths are refused; the working directory is moved to the root so that a wrongly
    // made folder would appear where it is checked, then restored.
    fs::current_path(Root());
    EXPECT_FALSE(ForceFolders("relative/folder"));
    EXPECT_FALSE(fs::exists(Root() / "relative"));
    fs::current_path(before);

    // A file in the way fails the call and leaves the file's content as it was.
    test::WriteWholeFile(Root() / "plain-file", "x");
    EXPECT_FALSE(ForceFolders(Under("plain-file/sub")));
    EXPECT_EQ(test::ReadWholeFile(Root() / "plain-file"), "x");
}

} // namespace
} // namespace pv
