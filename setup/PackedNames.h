#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The installer's package holds the program folder's files flat, under packed
// names whose extension says where each file goes and what it is called there:
// "ENGLISH.DC_" becomes "DCT/ENGLISH.dct" in the install folder. One table says
// it both ways, for the installer and for the packer.
namespace pv {

// The folder an installed file's place is relative to.
enum class InstallBase {
    Install, // the program folder the user chose
    Story,   // the user's story folder
};

struct PackedExtensionRow
{
    std::string_view packedExtension; // compared without case
    InstallBase base;
    std::string_view folder; // inside the base, "" or ending in "/"
    std::string_view installedExtension; // "" for programs, which have none
    bool executable;
};

// A place one unpacked file is installed to.
struct InstallPlace
{
    InstallBase base = InstallBase::Install;
    std::string folder;
    std::string fileName;
    bool executable = false;

    std::string RelativePath() const { return folder + fileName; }
    unsigned Mode() const { return executable ? 0755u : 0644u; }
    bool operator==(const InstallPlace &) const = default;
};

// Every row, in the order the installer applies them.
std::span<const PackedExtensionRow> PackedExtensionTable();

// The places the unpacked file `packedName` is installed to, one for each row
// its extension matches, in table order. A name with a folder part, without a
// base name or with an extension outside the table is installed nowhere.
std::vector<InstallPlace> InstallPlacesFor(std::string_view packedName);

// The packed name that installs the program folder's file `relativePath`
// ("/"-separated, relative to the program folder) back to where it is. Nothing,
// with the reason in `error`, for a file the table cannot carry.
std::optional<std::string> PackedNameFor(std::string_view relativePath, std::string *error = nullptr);

} // namespace pv
