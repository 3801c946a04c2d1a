#pragma once

#include "platform/AtomicFile.h"
#include "setup/InstallEngine.h"

#include <filesystem>
#include <optional>
#include <string>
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

// Copies `source` to `target` through a temp file beside it and a rename, so a
// running program is replaced, never overwritten; the file gets `mode`. A
// link or a folder at `target` is refused and left alone.
platform::WriteResult InstallFileCopy(const std::filesystem::path &source, const std::filesystem::path &target,
                                      unsigned mode);

// While it lives, the platform layer's user folders (home, settings, story
// folder, desktop) are those of the user the install is for, when the
// installer runs as another user on a real system; under a platform root they
// lie in the root as always. Files made for that user are handed to them.
class InstallUserScope
{
public:
    explicit InstallUserScope(const InstallUser &user);
    ~InstallUserScope();
    InstallUserScope(const InstallUserScope &) = delete;
    InstallUserScope &operator=(const InstallUserScope &) = delete;

    // Gives the file or folder (never a link's target) to the user, with the
    // folders above it in the user's home that the installer made; the
    // reason in `error` when that fails.
    bool HandOver(const std::filesystem::path &path, std::string &error) const;

    // Why the per-user files must not go into `folder` for this user: a
    // folder outside their home that is not theirs. Nothing when they may.
    std::optional<std::string> FolderRefusal(const std::filesystem::path &folder) const;

private:
    bool InUserHome(const std::filesystem::path &path) const;
    bool OwnedByUser(const std::filesystem::path &path) const;
    std::vector<std::filesystem::path> OwnedPath(const std::filesystem::path &path) const;
    struct SavedVariable
    {
        std::string name;
        std::optional<std::string> value;
    };
    void Set(const char *name, const char *value);

    InstallUser m_user;
    std::vector<SavedVariable> m_saved;
};

} // namespace pv
