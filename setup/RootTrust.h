#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What a program with root's rights may rely on. The remover that Uninstall
// has started with administrator rights, and the install folder and manifest
// that tell it what to delete, are trusted only when nobody but root could
// have put them there or changed them: owned by root, writable by no other
// user or group, in folders of the same kind all the way up to the top of the
// file system (or up to the platform root, which stands in for it).
namespace pv {

// Why `path`, which must exist, is not root's alone; nothing when it is.
// `path` itself and every folder above it are looked at after links are
// resolved.
std::optional<std::string> NotRootsAlone(const std::filesystem::path &path);

// Why what root makes in `folder` would not be root's alone: the nearest
// folder on the way that exists is looked at as above. Nothing when it would.
std::optional<std::string> FolderNotRootsAlone(const std::filesystem::path &folder);

} // namespace pv
