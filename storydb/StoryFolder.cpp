/*
 * Finds and stores the user's story folder, and turns a screenplay name into a file name.
 * LocatePlotvaneFolder uses the stored setting only when it is a nonempty absolute path to a
 * folder that exists. Otherwise it builds the default folder under the documents folder, creates
 * it when missing, and collects a warning for the caller. SetPlotvaneFolder applies the same
 * absolute-path test, but creates a missing folder instead of refusing it. MakeSafeFileName strips
 * characters, caps the length at a UTF-8 boundary and falls back to a fixed name.
 */
#include "storydb/StoryFolder.h"

#include "common/uPvReg.h"
#include "common/uPvcDir.h"
#include "platform/Quoted.h"

#include <cstddef>
#include <filesystem>

namespace pv {
namespace {

constexpr std::size_t kMaxSafeNameBytes = 200;
// Each of these is dropped, not replaced. All are ASCII, so testing one byte at a time never
// matches a byte inside a multibyte UTF-8 character.
constexpr std::string_view kUnsafeNameCharacters = "\\/:*?\"<>|,";
constexpr std::string_view kUntitledName = "Untitled";

bool UsableConfiguredFolder(const std::string &folder)
{
    return !folder.empty() && std::filesystem::path(folder).is_absolute() && FolderExists(folder);
}

bool IsContinuationByte(char c)
{
    // Continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 gives 0x80, while a lead byte such as
    // 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// C0 controls and DEL are single bytes; the C1 controls U+0080-U+009F are
// encoded as C2 80 to C2 9F. Returns how many bytes the control character at
// `at` takes, 0 when there is none.
std::size_t ControlCharacterLength(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F)
        return 1;
    // Only C2 followed by 80 to 9F counts, so C2 A9 returns 0 and is kept as an ordinary
    // character. A C2 at the very end is kept too.
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

std::string WithoutUnsafeCharacters(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Skipping the full length keeps the second byte of a C1 control from being tested, or
        // kept, on its own.
        if (const std::size_t control = ControlCharacterLength(text, at)) {
            at += control;
            continue;
        }
        if (kUnsafeNameCharacters.find(text[at]) == std::string_view::npos)
            kept.push_back(text[at]);
        ++at;
    }
    return kept;
}

// Cut between characters, never inside one, so the name stays valid UTF-8.
void CapAtCharacterBoundary(std::string &text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    std::size_t cut = maxBytes;
    // Indexing text[maxBytes] is in range because the size exceeds maxBytes. If byte 199 starts a
    // two-byte character, text[200] is a continuation byte, the cut moves back to 199, and 199
    // bytes are kept.
    while (cut > 0 && IsContinuationByte(text[cut]))
        --cut;
    text.resize(cut);
}

} // namespace

StoryFolderLookup LocatePlotvaneFolder()
{
    const std::string configured = ReadUserSetting(kStoryFolderSetting);
    if (UsableConfiguredFolder(configured))
        return {AppendBackslash(configured), std::nullopt};

    StoryFolderLookup lookup;
    lookup.path = GetDocumentsFolder() + std::string(kDefaultStoryFolderName);
    std::string warning;
    // An empty setting means no folder was ever chosen, so the fallback is silent.
    if (!configured.empty())
        warning = "The story folder " + Quoted(configured) + " was not found. Plotvane is using "
                  + Quoted(lookup.path) + " instead; the setting is kept, so "
                  + Quoted(configured) + " is used again once it is back.";
    // A creation failure is added to any earlier warning, joined by a space.
    if (!FolderExists(lookup.path) && !ForceFolders(lookup.path)) {
        if (!warning.empty())
            warning += ' ';
        warning += "The story folder " + Quoted(lookup.path) + " could not be created.";
    }
    if (!warning.empty())
        lookup.warning = std::move(warning);
    return lookup;
}

std::string GetPlotvaneFolder()
{
    return LocatePlotvaneFolder().path;
}

bool SetPlotvaneFolder(std::string_view folder)
{
    if (folder.empty() || !std::filesystem::path(folder).is_absolute())
        return false;
    if (!FolderExists(folder) && !ForceFolders(folder))
        return false;
    return WriteUserSetting(kStoryFolderSetting, folder);
}

std::string MakeSafeFileName(std::string_view text)
{
    std::string name = WithoutUnsafeCharacters(text);
    CapAtCharacterBoundary(name, kMaxSafeNameBytes);
    // Checked after stripping, so an input such as "..:" also ends as "Untitled".
    if (name.empty() || name == "." || name == "..")
        return std::string(kUntitledName);
    return name;
}

} // namespace pv
