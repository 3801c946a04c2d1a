#pragma once

#include "platform/AtomicFile.h"
#include "setup/InstallEngine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The installer's writes: folders it makes (and remembers, for the manifest
// and for handing them to the user), files it copies through a temp file and
// a rename with the mode they need, and the user who gets the per-user files.
namespace pv {

struct FolderCreation
{
    bool ok = false;
    std::string error;                          // for the user, when not ok
    std::vector<std::filesystem::path> created; // outermost first
    explicit operator bool() const { return ok; }
};

// Makes `folder` (absolute) and its missing parents with mode 0755, whatever
// the umask. A file standing where a folder must be is a failure, and so is a
// link at `base` or below it (the folder the install owns there).
FolderCreation MakeFolders(const std::filesystem::path &folder, const std::filesystem::path &base);

// The folders MakeFolders(folder, ...) would make now: those of `folder` and
// its parents that do not exist, outermost first.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path &folder);

// Copies `source` to `target` through a temp file beside it and a rename, so a
// running program is replaced, never overwritten; the file gets `mode`. A
// link or a folder at `target` is refused and left alone.
platform::WriteResult InstallFileCopy(const std::filesystem::path &source, const std::filesystem::path &target,
                                      unsigned mode);
// The same with the file's content in hand.
platform::WriteResult InstallFileBytes(std::string_view bytes, const std::filesystem::path &target, unsigned mode);
// Readies a whole file that is to take `target`'s place by rename (see
// platform::FilePlacement): it gets `mode`, and a link or a folder at `target`
// is refused and left alone.
platform::WriteResult PrepareFileToPlace(const std::filesystem::path &file, const std::filesystem::path &target,
                                         unsigned mode);

// While it lives, the process acts for the user the install is for: the
// platform layer's user folders (home, settings, story folder, desktop,
// runtime folder) are theirs, and when the installer runs with root's rights for another user,
// its effective identity is theirs as well (their user, group and groups).
// So whatever is made or changed for them is made with their rights and is
// theirs: a link they placed leads nowhere they could not write themselves,
// and no file of theirs becomes root's. Under a platform root the user's
// folders lie in the root as always.
class InstallUserScope
{
public:
    explicit InstallUserScope(const InstallUser &user);
    ~InstallUserScope();
    InstallUserScope(const InstallUserScope &) = delete;
    InstallUserScope &operator=(const InstallUserScope &) = delete;

    // Why the process could not take the user's identity; "" when it acts for
    // them. Nothing must be written for the user while this is not empty.
    const std::string &Problem() const { return m_problem; }

private:
    struct SavedVariable
    {
        std::string name;
        std::optional<std::string> value;
    };
    void Set(const char *name, const char *value);
    void TakeIdentity();
    void GiveIdentityBack();

    InstallUser m_user;
    std::vector<SavedVariable> m_saved;
    std::string m_problem;
    bool m_identityTaken = false;
    std::vector<unsigned> m_savedGroups;
    unsigned m_savedGroup = 0;
};

// Whether this process may create files in `folder`, or in the nearest folder
// above it that exists (where the missing ones would be made). A path that
// runs through a file is writable for nobody.
bool IsWritableForUser(const std::filesystem::path &folder);

// The user's group and the groups the group file gives them.
std::vector<unsigned> GroupsOfUser(const InstallUser &user);

// The user whose home folder or own folder holds `path`: the owner of the
// nearest folder on its way that exists, with their group and home folder.
InstallUser OwnerOf(const std::filesystem::path &path);

} // namespace pv
