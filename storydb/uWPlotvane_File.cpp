#include "storydb/uWPlotvane_File.h"

#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <array>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, kBackupCount> kBackupExtensions = {
    ".bak", ".ba1", ".ba2", ".ba3", ".ba4", ".ba5",
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

StoryDbResult Failed(std::string error)
{
    StoryDbResult result;
    result.error = std::move(error);
    return result;
}

// The newest backup becomes the previous database. Rotation goes by rename, so
// no backup is ever partly written; a gap in the series stays a gap.
void RotateBackups(const fs::path &folder)
{
    const fs::path database = StoryDatabasePath(folder);
    std::error_code ignored;
    if (!fs::exists(database, ignored))
        return;
    for (int generation = kBackupCount - 1; generation > 0; --generation) {
        const fs::path older = StoryBackupPath(folder, generation - 1);
        if (fs::exists(older, ignored))
            fs::rename(older, StoryBackupPath(folder, generation), ignored);
    }
    // The database stays in place while ".bak" gets its current content.
    const fs::path newest = StoryBackupPath(folder, 0);
    fs::create_hard_link(database, newest, ignored);
    if (ignored) {
        if (const auto bytes = platform::ReadFileBytes(database))
            platform::WriteFileAtomically(newest, *bytes);
    }
}

// The loaded form of what a save has just written.
std::string LoadedForm(std::string_view diskText)
{
    std::string text;
    text.reserve(diskText.size() + 2);
    ForEachLine(diskText, [&](const TextLine &line) {
        text.append(line.text);
        text.append("\r\n");
    });
    return RestoreStoredAmpersands(text);
}

std::string WithoutSpan(std::string_view text, const ObjectSpan &span)
{
    std::string result(text.substr(0, span.begin));
    result.append(text.substr(span.end));
    return result;
}

// Puts an object in front of the database's closing line, or closes a database
// that lost its closing line behind the new object, so nothing already in the
// text is ever cut away.
std::string WithObjectAtEnd(std::string text, std::optional<std::size_t> closing,
                            const std::string &object)
{
    if (closing) {
        text.insert(*closing, object);
        return text;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        text += "\r\n";
    return text + object + "</database>";
}

template<class Record>
StoryDbResult StoreObject(const fs::path &folder, std::string_view text, std::string_view kind,
                          const Record &record, std::string (*build)(const Record &),
                          BackupPolicy backups)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    const ObjectSpan *existing = record.sID.empty() ? nullptr : FindObject(index, kind, record.sID);
    if (existing && !existing->closed)
        return Failed("Its entry in the story database has no end, so it cannot be replaced safely.");

    Record stored = record;
    std::optional<std::size_t> closing = index.closing;
    std::string changed;
    if (existing) {
        changed = WithoutSpan(text, *existing);
        if (closing && *closing >= existing->end)
            *closing -= existing->end - existing->begin;
    } else {
        stored.sID = NextObjectID(text);
        changed = std::string(text);
    }
    StoryDbResult result =
        SaveStoryDatabase(folder, WithObjectAtEnd(std::move(changed), closing, build(stored)), backups);
    result.id = stored.sID;
    return result;
}

StoryDbResult RemoveObject(const fs::path &folder, std::string_view text, std::string_view kind,
                           const std::string &id)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    const ObjectSpan *existing = id.empty() ? nullptr : FindObject(index, kind, id);
    if (!existing)
        return Failed("There is no entry with the id " + id + " in the story database.");
    if (!existing->closed)
        return Failed("Its entry in the story database has no end, so it cannot be removed safely.");
    StoryDbResult result = SaveStoryDatabase(folder, WithoutSpan(text, *existing));
    result.id = id;
    return result;
}

} // namespace

fs::path StoryDatabasePath(const fs::path &folder)
{
    return folder / kStoryDatabaseFileName;
}

fs::path StoryBackupPath(const fs::path &folder, int generation)
{
    fs::path path = StoryDatabasePath(folder);
    path.replace_extension(kBackupExtensions.at(static_cast<std::size_t>(generation)));
    return path;
}

std::string StoryTextFromFileBytes(std::string_view bytes)
{
    if (StartsWith(bytes, kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    return LoadedForm(platform::TextFromFileBytes(bytes));
}

LoadedStoryDatabase LoadStoryDatabase(const fs::path &folder)
{
    LoadedStoryDatabase loaded;
    const auto bytes = platform::ReadFileBytes(StoryDatabasePath(folder), &loaded.error);
    if (!bytes)
        return loaded;
    loaded.text = StoryTextFromFileBytes(*bytes);
    loaded.ok = true;
    return loaded;
}

std::optional<std::string> StoryDatabaseDamage(std::string_view text)
{
    bool opened = false;
    std::string_view lastLine;
    ForEachLine(text, [&](const TextLine &line) {
        const std::string_view trimmed = TrimView(line.text);
        if (trimmed.empty())
            return;
        opened = opened || LowerText(trimmed) == "<database>";
        lastLine = trimmed;
    });
    if (lastLine.empty())
        return "it is empty";
    if (!opened)
        return "it has no <database> line";
    if (LowerText(lastLine) != "</database>")
        return "it ends before its closing </database> line";
    return std::nullopt;
}

StoryDbResult SaveStoryDatabase(const fs::path &folder, std::string_view text, BackupPolicy backups)
{
    const fs::path database = StoryDatabasePath(folder);
    if (const auto damage = StoryDatabaseDamage(text))
        return Failed("The story database was not saved to \"" + database.string()
                      + "\" because the text to save is damaged: " + *damage + ".");

    const std::string diskText = RelayoutStoryDatabase(text);
    platform::PendingFile pending(database, diskText);
    if (!pending.Prepared())
        return Failed(pending.Prepared().error);
    if (backups == BackupPolicy::Rotate)
        RotateBackups(folder);
    if (const platform::WriteResult committed = pending.Commit(); !committed)
        return Failed(committed.error);

    StoryDbResult result;
    result.ok = true;
    result.savedText = LoadedForm(diskText);
    return result;
}

StoryDbResult StoreScreenplay(const fs::path &folder, std::string_view text,
                              const TPlotvane_Data &record, BackupPolicy backups)
{
    return StoreObject(folder, text, kScreenplayKind, record, &BuildScreenplayObject, backups);
}

StoryDbResult StoreIdea(const fs::path &folder, std::string_view text, const TPlotvane_Idea &idea,
                        BackupPolicy backups)
{
    return StoreObject(folder, text, kIdeaKind, idea, &BuildIdeaObject, backups);
}

StoryDbResult RemoveScreenplay(const fs::path &folder, std::string_view text,
                               const TPlotvane_Data &record)
{
    return RemoveObject(folder, text, kScreenplayKind, record.sID);
}

StoryDbResult RemoveIdea(const fs::path &folder, std::string_view text, const TPlotvane_Idea &idea)
{
    return RemoveObject(folder, text, kIdeaKind, idea.sID);
}

std::string FindScreenplayByName(std::string_view text, std::string_view name)
{
    const std::string wanted = LocaleUpperText(name);
    const StoryDbIndex index = IndexStoryDatabase(text);
    for (const ObjectSpan &span : index.objects) {
        if (span.kind != kScreenplayKind)
            continue;
        TPlotvane_Data record;
        if (ParseScreenplayObject(ObjectText(text, span), span.id, record)
            && LocaleUpperText(record.sName) == wanted)
            return span.id;
    }
    return {};
}

} // namespace pv
