#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a program with root's rights may rely on: a file or folder is trusted
// only when nobody but root could have put it there or changed it: owned by
// root, writable by no other user or group, in folders of the same kind all
// the way up to the top of the file system (or up to the platform root, which
// stands in for it). Root's remover, the install folder and manifest it
// follows, and the helpers that ask for root's rights are all held to this.
namespace pv::platform {

// Why `path`, which must exist, is not root's alone; nothing when it is.
// `path` itself and every folder above it are looked at after links are
// resolved.
std::optional<std::string> NotRootsAlone(const std::filesystem::path &path);

// Why what root makes in `folder` would not be root's alone: the nearest
// folder on the way that exists is looked at as above. Nothing when it would.
std::optional<std::string> FolderNotRootsAlone(const std::filesystem::path &folder);

// The folders of the system's own programs, where a helper that asks for
// root's rights or runs with them is looked for; never the user's PATH.
inline constexpr std::string_view kSystemProgramFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};

// The absolute path of the program `name` in the first of `folders` that
// holds it as an executable file that is root's alone; nothing when none does.
std::optional<std::string> TrustedSystemProgram(std::string_view name, const std::vector<std::filesystem::path> &folders);
// The same in kSystemProgramFolders.
std::optional<std::string> TrustedSystemProgram(std::string_view name);

} // namespace pv::platform
