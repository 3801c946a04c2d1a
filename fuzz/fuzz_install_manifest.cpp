// The install manifest lies in the install folder, where it can be edited or
// damaged, and the remover deletes what it lists with administrator rights, so
// any bytes may reach its reader.
//
// A text is taken only when its first line is the header. Every entry then is
// one of its lines, once, in the order of the text: absolute, without a control
// character and without a "." or ".." among its names, so a remover never
// follows a relative path or climbs out of a folder. Every line of plain names
// is kept. The manifest written back reads as itself, and writing it again
// gives the same text.

#include "FuzzSupport.h"
#include "common/uPvcStr.h"
#include "setup/InstallManifest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using pv::InstallManifest;
using pv::fuzz::Visible;

std::string Listing(const std::vector<std::string> &entries)
{
    std::string text;
    for (const std::string &entry : entries)
        text += Visible(entry) + "\n";
    return text;
}

bool HasHeaderLine(std::string_view text)
{
    const std::string_view header = pv::kInstallManifestHeader;
    return text.starts_with(header)
           && (text.size() == header.size() || text[header.size()] == '\n' || text[header.size()] == '\r');
}

// The names between the "/" of an entry.
std::vector<std::string_view> NamesOf(std::string_view entry)
{
    std::vector<std::string_view> names;
    std::size_t from = 0;
    while (from <= entry.size()) {
        const std::size_t slash = std::min(entry.find('/', from), entry.size());
        names.push_back(entry.substr(from, slash - from));
        from = slash + 1;
    }
    return names;
}

// A line a remover may act on, by a rule of its own.
bool IsSafe(std::string_view entry)
{
    if (entry.empty() || entry.front() != '/')
        return false;
    const bool control = std::ranges::any_of(entry, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    const std::vector<std::string_view> names = NamesOf(entry);
    return !control && std::ranges::none_of(names, [](std::string_view name) { return name == "." || name == ".."; });
}

// Letters, digits, "_", "-", " " and "/": a line of such names must be kept.
bool IsPlainPath(std::string_view line)
{
    return line.starts_with('/') && std::ranges::all_of(line, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                      || c == '-' || c == ' ' || c == '/';
           });
}

void CheckEntries(const InstallManifest &manifest)
{
    const std::vector<std::string> &entries = manifest.Entries();
    PV_FUZZ_CHECK(std::set<std::string>(entries.begin(), entries.end()).size() == entries.size(),
                  "an entry is listed twice:\n" + Listing(entries));
    for (const std::string &entry : entries) {
        PV_FUZZ_CHECK(IsSafe(entry), "a remover would follow " + Visible(entry));
        PV_FUZZ_CHECK(manifest.Lists(entry), "listed but not found: " + Visible(entry));
    }

    // Files and folders part the entries by the trailing "/", each in order.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (const std::string &entry : entries)
        (entry.ends_with('/') ? folders : files).push_back(entry);
    PV_FUZZ_CHECK(manifest.Files() == files, "files:\n" + Listing(manifest.Files()));
    PV_FUZZ_CHECK(manifest.Folders() == folders, "folders:\n" + Listing(manifest.Folders()));
}

// The entries are the text's lines after the header, in order and each once;
// a plain path is never left out.
void CheckEntriesMatchLines(std::string_view text, const InstallManifest &manifest)
{
    const std::vector<std::string> &entries = manifest.Entries();
    std::set<std::string_view> seen;
    std::size_t next = 0;
    bool header = true;
    pv::ForEachLine(text, [&](const pv::TextLine &line) {
        if (std::exchange(header, false))
            return;
        if (next < entries.size() && line.text == entries[next] && !seen.contains(line.text)) {
            seen.insert(line.text);
            ++next;
        } else {
            PV_FUZZ_CHECK(!IsPlainPath(line.text) || seen.contains(line.text),
                          "the line " + Visible(line.text) + " was left out");
        }
    });
    PV_FUZZ_CHECK(next == entries.size(), "not read from its line: " + Visible(entries[next]));
}

void CheckWrittenBackReadsTheSame(const InstallManifest &manifest)
{
    const std::string written = manifest.Text();
    PV_FUZZ_CHECK(HasHeaderLine(written), "written without its header: " + Visible(written));
    const std::optional<InstallManifest> reread = InstallManifest::FromText(written);
    PV_FUZZ_CHECK(reread.has_value(), "the written manifest is refused: " + Visible(written, 2000));
    PV_FUZZ_CHECK(reread->Entries() == manifest.Entries(),
                  "written\n" + Listing(manifest.Entries()) + "read back\n" + Listing(reread->Entries()));
    PV_FUZZ_CHECK(reread->Text() == written, "rewritten otherwise: " + Visible(reread->Text(), 2000));

    InstallManifest merged;
    merged.Merge(manifest);
    merged.Merge(manifest);
    PV_FUZZ_CHECK(merged.Entries() == manifest.Entries(), "merged twice:\n" + Listing(merged.Entries()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<InstallManifest> manifest = InstallManifest::FromText(text);
    PV_FUZZ_CHECK(manifest.has_value() == HasHeaderLine(text),
                  std::string(manifest ? "taken" : "refused") + ": " + Visible(text));
    if (!manifest)
        return 0;
    CheckEntries(*manifest);
    CheckEntriesMatchLines(text, *manifest);
    CheckWrittenBackReadsTheSame(*manifest);
    return 0;
}
