/*
 * Tests the mapping between packed item names and the places they install to, in both directions.
 * InstallPlacesFor gives, for one unpacked item name, each target as a base, a folder and a file
 * name, plus a flag for programs. PackedNameFor goes back from a path in the program folder to the
 * packed name. The round-trip test checks that every packed name made from a program file installs
 * back to that same path.
 */
#include "setup/PackedNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pv {

// Lets gmock print InstallPlace values in failure messages. It sits in namespace pv so that lookup
// finds it next to the type.
void PrintTo(const InstallPlace &place, std::ostream *out)
{
    *out << (place.base == InstallBase::Story ? "story:" : "install:") << place.RelativePath()
         << (place.executable ? " (program)" : "");
}

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using enum InstallBase;

struct PackedNameCase
{
    const char *packedName;
    std::vector<InstallPlace> places;
};

TEST(PackedNames, EachPackedExtensionInstallsToItsPlaces)
{
    const std::vector<PackedNameCase> cases{
        {"ENGLISH.DC_", {{Install, "DCT/", "ENGLISH.dct", false}}},
        {"ENGLISH.AF_", {{Install, "DCT/", "ENGLISH.aff", false}}},
        {"USERDICT.DI_", {{Install, "DCT/", "USERDICT.DIC", false}}},
        {"Guide.HTM_", {{Install, "Res/", "Guide.html", false}}},
        {"x.ex_", {{Install, "", "x", true}}},
        {"WPlotvane.EX_", {{Install, "", "WPlotvane", true}}},
        {"pvSpeller.DL_", {{Install, "", "pvSpeller.so", false}}},
        {"Open House.PLOTVAN_",
         {{Story, "Samples/", "Open House.plotvane", false}, {Install, "Samples/", "Open House.plotvane", false}}},
        {"Sample.PDF", {{Story, "Samples/", "Sample.pdf", false}}},
        {"Plotvane_User_Guide.PD_", {{Install, "", "Plotvane_User_Guide.pdf", false}}},
        {"1d.PN_", {{Install, "Toolbar/", "1d.png", false}}},
        {"1d.PC_", {{Install, "Toolbar_classic/", "1d.png", false}}},
        {"i1.BM_", {{Install, "", "i1.bmp", false}}},
        {"plotvane.AU_", {{Install, "", "plotvane.auc", false}}},
        {"a.b.HTM_", {{Install, "Res/", "a.b.html", false}}},
        // Installed nowhere: an extension outside the table, none at all, no
        // base name, and an item in a sub-folder of the unpacked package.
        {"readme.txt", {}},
        {"README", {}},
        {".HTM_", {}},
        {"a/b.EX_", {}},
        {"a\\b.EX_", {}},
    };
    for (const PackedNameCase &each : cases) {
        SCOPED_TRACE(each.packedName);
        EXPECT_THAT(InstallPlacesFor(each.packedName), ElementsAreArray(each.places));
    }
}

TEST(PackedNames, ProgramsAreExecutableAndEverythingElseIsNot)
{
    // Mode gives 0755 for a program place and 0644 for every other place.
    EXPECT_EQ(InstallPlacesFor("x.EX_").at(0).Mode(), 0755u);
    EXPECT_EQ(InstallPlacesFor("x.DL_").at(0).Mode(), 0644u);
}

TEST(PackedNames, EveryFileOfTheProgramFolderGetsANameThatInstallsItBack)
{
    const std::vector<std::pair<const char *, const char *>> cases{
        {"WPlotvane", "WPlotvane.EX_"},
        {"PvSplash", "PvSplash.EX_"},
        {"pvSpeller.so", "pvSpeller.DL_"},
        {"DCT/ENGLISH.dct", "ENGLISH.DC_"},
        {"DCT/ENGLISH.aff", "ENGLISH.AF_"},
        {"DCT/USERDICT.DIC", "USERDICT.DI_"},
        {"Res/y10-ex.html", "y10-ex.HTM_"},
        {"Samples/The Weigh-Off.plotvane", "The Weigh-Off.PLOTVAN_"},
        {"Toolbar/btnUpD.png", "btnUpD.PN_"},
        {"Toolbar_classic/0d.png", "0d.PC_"},
        {"i1.bmp", "i1.BM_"},
        {"plotvane.auc", "plotvane.AU_"},
        {"Plotvane_Help.pdf", "Plotvane_Help.PD_"},
    };
    for (const auto &[relativePath, packedName] : cases) {
        SCOPED_TRACE(relativePath);
        EXPECT_EQ(PackedNameFor(relativePath), packedName);
        // At least one Install place must rebuild the exact relative path, so that the packed name
        // really carries the file back.
        bool installedBack = false;
        for (const InstallPlace &place : InstallPlacesFor(packedName))
            installedBack |= place.base == Install && place.RelativePath() == relativePath;
        EXPECT_TRUE(installedBack);
    }
}

TEST(PackedNames, FileTheTableCannotCarryHasNoPackedName)
{
    // PackedNameFor returns nullopt, with an error naming the path, for any path the table could
    // not install back exactly as written.
    for (const char *relativePath : {
             "readme.txt",           // no row for the extension
             "DCT/ENGLISH.DCT",      // the row installs ".dct"; this name would not come back
             "Res/page.htm",         // ".html" only
             "Toolbar/sub/1.png",    // folders are the rows' own
             "Samples/Guide.pdf",    // only the story folder takes samples' documents
             "Res/README",           // a program outside the program folder's top
             "setup.pkg",
             "Res/a\\b.html",        // a backslash would split the name when unpacked
         }) {
        SCOPED_TRACE(relativePath);
        std::string error;
        EXPECT_EQ(PackedNameFor(relativePath, &error), std::nullopt);
        EXPECT_THAT(error, HasSubstr(relativePath));
    }
}

} // namespace
} // namespace pv
