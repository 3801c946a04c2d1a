#include "setup/PackedNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pv {
namespace {

using enum InstallBase;

// Each unpacked file is tried against every row, top to bottom, and installed
// once for each row that matches, under its own base name with the row's
// extension.
constexpr std::array kPackedExtensions{
    // The guidance pages the main window shows.
    PackedExtensionRow{".HTM_", Install, "Res/", ".html", false},
    // Spelling: the user dictionary template, then each language's word
    // list and its affix rules; they live together, as the engine looks for
    // "NAME.aff" beside "NAME.dct".
    PackedExtensionRow{".DI_", Install, "DCT/", ".DIC", false},
    PackedExtensionRow{".DC_", Install, "DCT/", ".dct", false},
    PackedExtensionRow{".AF_", Install, "DCT/", ".aff", false},
    // The sample screenplays: a copy for the user to open and change, and one
    // the program keeps to hand out again.
    PackedExtensionRow{".PLOTVAN_", Story, "Samples/", ".plotvane", false},
    PackedExtensionRow{".PLOTVAN_", Install, "Samples/", ".plotvane", false},
    // Documents that belong with the samples.
    PackedExtensionRow{".pdf", Story, "Samples/", ".pdf", false},
    // The programs (no extension on Linux) and the spelling library.
    PackedExtensionRow{".EX_", Install, "", "", true},
    PackedExtensionRow{".DL_", Install, "", ".so", false},
    // The toolbar's two picture sets.
    PackedExtensionRow{".PN_", Install, "Toolbar/", ".png", false},
    PackedExtensionRow{".PC_", Install, "Toolbar_classic/", ".png", false},
    // The program's icon at each size desktops show it.
    PackedExtensionRow{".IC_", Install, "Icons/", ".png", false},
    // The help documents, the navigation pictures and the auto-correct template.
    PackedExtensionRow{".PD_", Install, "", ".pdf", false},
    PackedExtensionRow{".BM_", Install, "", ".bmp", false},
    PackedExtensionRow{".AU_", Install, "", ".auc", false},
};

bool SameWithoutCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool HasFolderPart(std::string_view name)
{
    return name.find_first_of("/\\") != std::string_view::npos;
}

// A file name's base and its extension with the dot; a leading dot starts the
// base, not an extension.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {fileName, {}};
    return {fileName.substr(0, dot), fileName.substr(dot)};
}

} // namespace

std::span<const PackedExtensionRow> PackedExtensionTable()
{
    return kPackedExtensions;
}

std::vector<InstallPlace> InstallPlacesFor(std::string_view packedName)
{
    std::vector<InstallPlace> places;
    const auto [base, extension] = SplitExtension(packedName);
    if (HasFolderPart(packedName) || base.empty() || extension.empty())
        return places;
    for (const PackedExtensionRow &row : kPackedExtensions)
        if (SameWithoutCase(extension, row.packedExtension))
            places.push_back({row.base, std::string(row.folder), std::string(base) + std::string(row.installedExtension),
                              row.executable});
    return places;
}

std::optional<std::string> PackedNameFor(std::string_view relativePath, std::string *error)
{
    const auto refuse = [&](const std::string &why) -> std::optional<std::string> {
        if (error != nullptr)
            *error = "\"" + std::string(relativePath) + "\" cannot be packed: " + why + ".";
        return std::nullopt;
    };
    const std::size_t slash = relativePath.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : relativePath.substr(0, slash + 1);
    const std::string_view fileName = relativePath.substr(folder.size());
    const std::string_view base = SplitExtension(fileName).first;
    const std::string_view extension = SplitExtension(fileName).second;

    const auto row = std::ranges::find_if(kPackedExtensions, [&](const PackedExtensionRow &each) {
        return each.base == Install && each.folder == folder && each.installedExtension == extension;
    });
    if (row == kPackedExtensions.end())
        return refuse("no packed name installs a file ending in \"" + std::string(extension) + "\" into \""
                      + std::string(folder) + "\"");
    std::string packedName = std::string(base) + std::string(row->packedExtension);

    // A name the installer would read another way (a backslash, an empty
    // base) must not be packed under a name that installs it elsewhere.
    const InstallPlace here{Install, std::string(folder), std::string(fileName), row->executable};
    const std::vector<InstallPlace> places = InstallPlacesFor(packedName);
    if (std::ranges::find(places, here) == places.end())
        return refuse("its packed name \"" + packedName + "\" would install it elsewhere");
    return packedName;
}

} // namespace pv
