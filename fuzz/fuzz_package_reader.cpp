// The installer unpacks a package it did not make, with administrator rights,
// so any bytes may reach the package reader. Whatever they are: the package is
// opened for reading only and stays as it was, nothing is written outside the
// fresh folder the unpacking makes, a refused package leaves everything as it
// was, and every item that was unpacked holds exactly the item's data.

#include "FuzzSupport.h"
#include "setup/PackageExtraction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using pv::fuzz::Visible;

std::string ReadAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below `folder`, with the files' content.
std::map<fs::path, std::string> Tree(const fs::path &folder)
{
    std::map<fs::path, std::string> tree;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        tree[entry.path()] = entry.is_symlink() ? "<link>" : entry.is_directory() ? "<folder>" : ReadAll(entry.path());
    return tree;
}

bool IsInside(const fs::path &path, const fs::path &folder)
{
    if (folder.empty())
        return false;
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

std::string Describe(const pv::PackageExtraction &extraction)
{
    return "error " + Visible(extraction.error) + ", folder " + Visible(extraction.folder.string());
}

void CheckUnpackedItems(const pv::TkwoPak &pak, const pv::PackageExtraction &extraction)
{
    std::set<std::size_t> failed;
    for (const pv::ItemExtractionFailure &failure : extraction.failures)
        failed.insert(failure.index);
    PV_FUZZ_CHECK(extraction.extracted + failed.size() == pak.Count(), Describe(extraction));
    for (std::size_t i = 0; i < pak.Count(); ++i) {
        if (failed.contains(i))
            continue;
        const std::string name = pak.Directory().GetItems(i).Itemname();
        fs::path file = extraction.folder;
        for (const std::string &part : pv::ItemNameParts(name))
            file /= part;
        std::ostringstream data;
        PV_FUZZ_CHECK(pak.ItemToStream(i, data), "item " + Visible(name) + " cannot be read again");
        PV_FUZZ_CHECK(ReadAll(file) == data.str(), "item " + Visible(name) + " was unpacked with other data");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    std::string pattern = (fs::temp_directory_path() / "pv-fuzz-package-XXXXXX").string();
    PV_FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no work folder");
    const fs::path root = pattern;
    const fs::path package = root / "setup.pkg";
    const fs::path parent = root / "install";
    // A folder of the user's beside the unpacking, which must stay untouched.
    fs::create_directories(parent / "Package");
    std::ofstream(parent / "Package" / "draft.txt") << "the user's own";
    std::ofstream(package, std::ios::binary) << bytes;
    const std::map<fs::path, std::string> before = Tree(root);

    pv::PackageExtraction extraction;
    try {
        const pv::TkwoPak pak(package, pv::PakAccess::ReadOnly);
        extraction = pv::ExtractPackage(pak, parent);
        if (!extraction.Refused())
            CheckUnpackedItems(pak, extraction);
    } catch (const pv::PakError &refused) {
        extraction.error = refused.what();
        PV_FUZZ_CHECK(!extraction.error.empty(), "refused without a reason");
    }
    PV_FUZZ_CHECK(extraction.Refused() == extraction.folder.empty(), Describe(extraction));

    const std::map<fs::path, std::string> after = Tree(root);
    for (const auto &[path, content] : before) {
        const auto now = after.find(path);
        PV_FUZZ_CHECK(now != after.end() && now->second == content, "changed: " + Visible(path.string()));
    }
    for (const auto &[path, content] : after)
        PV_FUZZ_CHECK(before.contains(path) || path == extraction.folder || IsInside(path, extraction.folder),
                      "written outside the unpacking folder: " + Visible(path.string()) + "; " + Describe(extraction));

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
