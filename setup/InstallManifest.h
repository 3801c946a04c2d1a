#pragma once

#include "platform/AtomicFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The install manifest: every file and folder an install created, so that the
// remover deletes exactly those and nothing the user put beside them. It lies
// in the install folder, lists itself, and the machine's settings name it.
namespace pv {

inline constexpr char kInstallManifestFileName[] = "install-manifest.txt";
// The machine setting that holds the manifest's full path.
inline constexpr std::string_view kInstallManifestSetting = "install_manifest";
// The first line, by which a folder is known to hold an install of ours.
inline constexpr std::string_view kInstallManifestHeader = "# Plotvane install manifest";
// The machine setting that lists, one a line, the folders an install made (or
// was about to make) for its install folder before it could write the
// manifest there, so that an install cut short in between leaves none
// behind; the manifest lists them as well once it is written.
inline constexpr std::string_view kFoldersMadeSetting = "made_folders";

// One absolute path a line, in the order the install made them; a folder's
// path ends in "/". A folder is listed only when the install created it, so a
// remover removes it only when it is empty afterwards. Each path is listed
// (and the list on the disk) before it is made, so the list may name paths an
// install cut short never made; a remover takes those as gone.
class InstallManifest
{
public:
    // Adds a path once; a later add of the same path keeps the first place.
    void AddFile(const std::filesystem::path &file);
    void AddFolder(const std::filesystem::path &folder);
    // An entry as Entries() gives it (a folder's ends in "/").
    void AddEntry(std::string_view entry);
    void Merge(const InstallManifest &other);

    const std::vector<std::string> &Entries() const { return m_entries; }
    std::vector<std::string> Files() const;
    std::vector<std::string> Folders() const;
    bool Lists(std::string_view entry) const;

    std::string Text() const;
    // Nothing when the text does not start with the header. A line that is not
    // an absolute path, or holds "." or "..", is left out: a remover never
    // follows such a line.
    static std::optional<InstallManifest> FromText(std::string_view text);

private:
    void Add(std::string entry);

    std::vector<std::string> m_entries;
};

// The manifest in `installFolder`; nothing when there is none or it is not ours.
std::optional<InstallManifest> ReadInstallManifest(const std::filesystem::path &installFolder);
std::filesystem::path InstallManifestPath(const std::filesystem::path &installFolder);
// Writes the manifest file, listing itself, through the atomic writer.
platform::WriteResult WriteInstallManifest(const std::filesystem::path &installFolder, InstallManifest manifest);

} // namespace pv
