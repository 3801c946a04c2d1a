#include "storydb/uWPlotvane_File.h"

#include "common/TextCase.h"
#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/TextEncoding.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <algorithm>
#include <array>
#include <future>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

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

// The database and its backups, newest first: a rotation gives ".ba5" the file
// of ".ba4", and so on up to ".bak", which gets the database's own file. A
// database kept as a link counts as the file it points to: a second link
// would follow the database into every backup.
std::array<fs::path, kBackupCount + 1> RotationNames(const fs::path &folder)
{
    const fs::path database = StoryDatabasePath(folder);
    std::error_code ignored;
    const fs::path content = fs::is_symlink(fs::symlink_status(database, ignored))
                                 ? fs::canonical(database, ignored)
                                 : database;
    std::array<fs::path, kBackupCount + 1> names;
    names[0] = content.empty() ? database : content;
    for (int generation = 0; generation < kBackupCount; ++generation)
        names[static_cast<std::size_t>(generation) + 1] = StoryBackupPath(folder, generation);
    return names;
}

// How many steps of a rotation are left: after the step that gave name n the
// file of name n - 1, the two are one file until the next step, so a rotation
// cut off (a kill, a failed save) is finished where it stopped by the next
// one, and the oldest version drops out no earlier than it would have.
std::size_t StepsToRotate(const std::array<fs::path, kBackupCount + 1> &names)
{
    std::error_code ignored;
    for (std::size_t newer = 0; newer + 1 < names.size(); ++newer)
        if (fs::equivalent(names[newer], names[newer + 1], ignored))
            return newer;
    return names.size() - 1;
}

// Gives `name` the file of `newer`. Each name is linked in place, so that it
// stands for its old file or its new one at every moment, and a kill between
// two steps leaves the series whole, with one version under two names. Where
// the file system keeps one name a file, a backup moves by rename (a kill may
// then leave a gap) and the database is copied, for it never moves. Each step
// reaches the disk before the next: were a later one to land first in a power
// cut, the series would get a hole, or the commit of the new database would
// leave the previous one kept nowhere.
void RotateStep(const fs::path &newer, const fs::path &name, bool newerIsTheDatabase)
{
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(newer, ignored)) || platform::LinkInPlaceDurably(newer, name))
        return;
    if (!newerIsTheDatabase) {
        platform::RenameDurably(newer, name);
        return;
    }
    if (const auto bytes = platform::ReadFileBytes(newer))
        platform::WriteFileAtomically(name, *bytes, static_cast<mode_t>(fs::status(newer, ignored).permissions()));
}

// A backup holds what the database held: one that others may read while the
// database is kept from them has that access taken away.
void KeepBackupsPrivate(const std::array<fs::path, kBackupCount + 1> &names)
{
    std::error_code error;
    const fs::perms allowed = fs::status(names[0], error).permissions();
    if (error)
        return;
    for (std::size_t backup = 1; backup < names.size(); ++backup) {
        const fs::file_status status = fs::symlink_status(names[backup], error);
        if (fs::is_regular_file(status) && (status.permissions() & ~allowed) != fs::perms::none)
            fs::permissions(names[backup], status.permissions() & allowed, error);
    }
}

// The newest backup becomes the previous database. Rotation goes by links
// and renames, so no backup is ever partly written; a backup never made stays
// missing.
void RotateBackups(const fs::path &folder)
{
    std::error_code ignored;
    if (!fs::exists(StoryDatabasePath(folder), ignored))
        return;
    const std::array<fs::path, kBackupCount + 1> names = RotationNames(folder);
    for (std::size_t name = StepsToRotate(names); name > 0; --name)
        RotateStep(names[name - 1], names[name], name == 1);
    KeepBackupsPrivate(names);
}

// The save record of the pieces of a content as the content hands them over,
// each worked out on a thread of its own while the piece goes to the disk (and
// the last while the file is flushed): the writes and the flush wait on the
// disk, the checksum on the processor.
class RecordAlongside
{
public:
    explicit RecordAlongside(const platform::FileContent &content) : m_content(content) {}
    ~RecordAlongside() { Wait(); }
    RecordAlongside(const RecordAlongside &) = delete;
    RecordAlongside &operator=(const RecordAlongside &) = delete;

    // The content's next piece, whose checksum is under way.
    std::string_view Next()
    {
        // The piece before stays valid only until the content is asked again.
        Wait();
        const std::string_view piece = m_content();
        if (!piece.empty())
            m_adding = AddMeanwhile(piece);
        return piece;
    }

    std::string Text()
    {
        Wait();
        return m_record.Text();
    }

private:
    std::future<void> AddMeanwhile(std::string_view piece)
    {
        const auto add = [this, piece] { m_record.Add(piece); };
        try {
            return std::async(std::launch::async, add);
        } catch (const std::system_error &) {
            return std::async(std::launch::deferred, add);
        }
    }
    void Wait()
    {
        if (m_adding.valid())
            m_adding.get();
    }

    const platform::FileContent &m_content;
    SaveRecordMaker m_record;
    std::future<void> m_adding;
};

// The loaded form of a database file's text: CR LF after every line, \u2600 as
// "&". A file this program wrote breaks its lines with CR LF already, so the
// text is copied in long runs between the few places that change.
std::string LoadedForm(std::string_view diskText)
{
    // Room beyond the text's own bytes, for the objects that stores put in
    // where the text stands (HeldStoryDatabase).
    std::string text;
    text.reserve(diskText.size() + diskText.size() / 8 + 2);
    NextByte backslashes(diskText, '\\');
    NextByte returns(diskText, '\r');
    NextByte feeds(diskText, '\n');
    std::size_t from = 0;
    for (std::size_t at = 0;;) {
        const std::size_t backslash = backslashes.From(at);
        const std::size_t cr = returns.From(at);
        const std::size_t lf = feeds.From(at);
        const std::size_t next = std::min({backslash, cr, lf});
        if (next == std::string_view::npos)
            break;
        const auto copyUpTo = [&](std::size_t to, std::string_view replacement, std::size_t resume) {
            text.append(diskText.substr(from, to - from));
            text.append(replacement);
            from = at = resume;
        };
        if (next == backslash) {
            if (diskText.substr(next, kStoredAmpersand.size()) == kStoredAmpersand)
                copyUpTo(next, "&", next + kStoredAmpersand.size());
            else
                at = next + 1;
        } else if (next == cr) {
            if (next + 1 < diskText.size() && diskText[next + 1] == '\n')
                at = next + 2;
            else
                copyUpTo(next, "\r\n", next + 1); // a CR alone
        } else {
            copyUpTo(next, "\r\n", next + 1); // an LF alone
        }
    }
    text.append(diskText.substr(from));
    if (!text.empty() && !text.ends_with("\r\n"))
        text.append("\r\n");
    return text;
}

bool HasDatabaseLine(std::string_view piece)
{
    for (std::size_t at = 0; at < piece.size();) {
        std::size_t end = piece.find('\n', at);
        if (end == std::string_view::npos)
            end = piece.size();
        if (EqualsNoCase(TrimView(piece.substr(at, end - at)), "<database>"))
            return true;
        at = end + 1;
    }
    return false;
}

// An older build stored a NUL the writer typed or pasted as it was, and no
// object holding one reads. In a file as the program saved it last, a whole
// object with NULs inside its values alone holds the writer's: they are left
// out, and it reads. Anywhere else a NUL is the mark of damage (a block of the
// disk zeroed) and its object is named as unreadable.
void DropTypedNuls(std::string &text)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    for (auto span = index.objects.rbegin(); span != index.objects.rend(); ++span) {
        const std::string_view object(text.data() + span->begin, span->end - span->begin);
        if (object.find('\0') == std::string_view::npos)
            continue;
        if (const std::optional<std::string> typed = WithoutTypedNuls(object, span->kind))
            text.replace(span->begin, object.size(), *typed);
    }
}

// Why the text made of `pieces` cannot be a whole database, or nothing.
std::optional<std::string> DamageOf(std::span<const std::string_view> pieces)
{
    std::optional<std::string_view> lastLine;
    for (auto piece = pieces.rbegin(); piece != pieces.rend() && !lastLine; ++piece) {
        const std::string_view trimmed = TrimView(*piece);
        if (trimmed.empty())
            continue;
        const std::size_t lastBreak = trimmed.find_last_of("\r\n");
        lastLine = TrimView(lastBreak == std::string_view::npos ? trimmed : trimmed.substr(lastBreak + 1));
    }
    if (!lastLine)
        return "it is empty";
    if (std::none_of(pieces.begin(), pieces.end(), HasDatabaseLine))
        return "it has no <database> line";
    if (!EqualsNoCase(*lastLine, "</database>"))
        return "it ends before its closing </database> line";
    return std::nullopt;
}

StoryDbResult SavePieces(const fs::path &folder, std::span<const std::string_view> pieces,
                         BackupPolicy backups, std::optional<std::int64_t> highestId = std::nullopt)
{
    const fs::path database = StoryDatabasePath(folder);
    if (const auto damage = DamageOf(pieces))
        return Failed("The story database was not saved to \"" + database.string()
                      + "\" because the text to save is damaged: " + *damage + ".");

    StoryDbLayout layout;
    LayOutStoryDatabase(pieces, false, highestId, layout);
    if (const platform::WriteResult written = WriteStoryDatabaseFile(folder, layout.disk, backups); !written)
        return Failed(written.error);

    // The text as saved is what reading the file back gives: the disk form
    // with its ampersands restored, made where the disk form stands.
    StoryDbResult result;
    result.ok = true;
    result.savedText = std::move(layout.disk);
    RestoreStoredAmpersandsInPlace(result.savedText);
    result.savedText.append("\r\n");
    return result;
}

// The text with `removed` cut out (when given) and `object` put in front of the
// database's closing line, as pieces that each end where a line ends. A
// database that lost its closing line gets one behind the new object, so
// nothing already in the text is ever cut away.
std::vector<std::string_view> SplicedPieces(std::string_view text, const StoryDbIndex &index,
                                            const ObjectSpan *removed, std::string_view object)
{
    std::vector<std::string_view> pieces;
    const auto addWithoutRemoved = [&](std::size_t from, std::size_t to) {
        if (removed && removed->begin >= from && removed->end <= to) {
            pieces.push_back(text.substr(from, removed->begin - from));
            pieces.push_back(text.substr(removed->end, to - removed->end));
        } else {
            pieces.push_back(text.substr(from, to - from));
        }
    };
    if (index.closing) {
        addWithoutRemoved(0, *index.closing);
        pieces.push_back(object);
        addWithoutRemoved(*index.closing, text.size());
        return pieces;
    }
    addWithoutRemoved(0, text.size());
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        pieces.push_back("\r\n");
    pieces.push_back(object);
    pieces.push_back("</database>");
    return pieces;
}

// The id of a new object: the caller's when it is a whole number no object can
// have yet (a caller may hold back ids it has handed out before), else the next free one.
std::string NewObjectId(std::string_view text, const std::string &wanted)
{
    const std::string next = NextObjectID(text);
    const auto number = ParseInt64(wanted);
    if (number && *number >= ParseInt64(next).value_or(kLowestFreeObjectId))
        return std::to_string(*number);
    return next;
}

// The highest screenplay or idea id of the indexed text, leaving out one object
// and counting one more id.
std::int64_t HighestIdAfterSplice(const StoryDbIndex &index, const ObjectSpan *leftOut, std::string_view added)
{
    std::int64_t highest = kLowestFreeObjectId - 1;
    for (const ObjectSpan &span : index.objects)
        if (&span != leftOut && (span.kind == kScreenplayKind || span.kind == kIdeaKind))
            highest = std::max(highest, ParseInt64(span.id).value_or(kLowestFreeObjectId - 1));
    if (!added.empty())
        highest = std::max(highest, ParseInt64(added).value_or(kLowestFreeObjectId - 1));
    return highest;
}

// What a store or a removal does to a database text: the object it takes out,
// the one it puts in front of the closing line, and the highest id the text
// then holds; or why it cannot be done.
struct ObjectChange
{
    std::string error;
    const ObjectSpan *removed = nullptr;
    bool removal = false;
    std::string object;
    std::int64_t highestId = kLowestFreeObjectId - 1;
    std::string id;
    std::size_t droppedCharacters = 0;
};

ObjectChange Refused(std::string error)
{
    ObjectChange change;
    change.error = std::move(error);
    return change;
}

template<class Record>
ObjectChange StoredObject(std::string_view text, const StoryDbIndex &index, std::string_view kind,
                          const Record &record, std::string (*build)(const Record &, std::size_t *))
{
    // An object whose id cannot be written back is left as it is; what is
    // stored goes in as a new object, under an id of its own.
    const ObjectSpan *existing = record.sID.empty() || !IsWritableObjectId(record.sID)
                                     ? nullptr
                                     : FindObject(index, kind, record.sID);
    if (existing && !existing->closed)
        return Refused("Its entry in the story database has no end, so it cannot be replaced safely.");

    // A record is copied only to take a new id: its entries may be megabytes.
    std::optional<Record> renumbered;
    if (!existing) {
        renumbered.emplace(record);
        renumbered->sID = NewObjectId(text, record.sID);
    }
    const Record &stored = renumbered ? *renumbered : record;
    ObjectChange change;
    change.removed = existing;
    change.object = build(stored, &change.droppedCharacters);
    // Saved is only what reads back: an object the check refuses would vanish
    // from the list at the next start, its text still in the file.
    if (std::string problem; !IsWellFormedObject(change.object, &problem))
        return Refused("It would not read back from the story database: " + problem + ".");
    change.highestId = HighestIdAfterSplice(index, existing, stored.sID);
    change.id = stored.sID;
    return change;
}

ObjectChange RemovedObject(const StoryDbIndex &index, std::string_view kind, const std::string &id)
{
    const ObjectSpan *existing = id.empty() ? nullptr : FindObject(index, kind, id);
    if (!existing)
        return Refused("There is no entry with the id " + id + " in the story database.");
    if (!existing->closed)
        return Refused("Its entry in the story database has no end, so it cannot be removed safely.");
    ObjectChange change;
    change.removed = existing;
    change.removal = true;
    change.highestId = HighestIdAfterSplice(index, existing, {});
    change.id = id;
    return change;
}

// The change saved as the text it makes, laid out whole.
StoryDbResult SaveChange(const fs::path &folder, std::string_view text, const StoryDbIndex &index,
                         const ObjectChange &change, BackupPolicy backups)
{
    if (!change.error.empty())
        return Failed(change.error);
    StoryDbResult result;
    if (change.removal) {
        const std::string_view pieces[] = {text.substr(0, change.removed->begin), text.substr(change.removed->end)};
        result = SavePieces(folder, pieces, backups, change.highestId);
    } else {
        result = SavePieces(folder, SplicedPieces(text, index, change.removed, change.object), backups,
                            change.highestId);
    }
    result.id = change.id;
    result.droppedCharacters = change.droppedCharacters;
    return result;
}

// ---- a held text changed in place ----------------------------------------------

constexpr std::string_view kClosingLine = "</database>\r\n";

// A change of a laid out text, where only what stands in front of the first
// object (with the next-id line) and the object put in are laid out anew; the
// objects between them lay out as they stand. `laidOut` is the layout of the
// head, the object put in and the closing line; `headDisk` and `headLoaded`
// are the lengths of the head's part in its disk and loaded forms.
struct SplicePlan
{
    std::size_t headEnd = 0;
    StoryDbLayout laidOut;
    std::size_t headDisk = 0;
    std::size_t headLoaded = 0;
};

// Whether the objects of a laid out text stand one after the other from the
// first to the closing line, each closed and opened by its own start line, as
// every save lays them out. Lines between them, or an object the layout would
// take for something else, ask for the whole text to be laid out.
bool ObjectsStandInRow(std::string_view text, const StoryDbIndex &index)
{
    constexpr std::string_view startLine = "    <object ";
    std::optional<std::size_t> previousEnd;
    for (const ObjectSpan &span : index.objects) {
        if (!span.closed || (previousEnd && span.begin != *previousEnd)
            || text.substr(span.begin, startLine.size()) != startLine)
            return false;
        previousEnd = span.end;
    }
    return !previousEnd || *previousEnd == *index.closing;
}

// Whether each object of a text whose objects stand in a row reads back from
// its layout as it stands, so that it lays out as it stands. A text loaded from
// a file a save wrote does, one edited by another hand may not; the objects are
// laid out one at a time in a buffer of an object's size, so that a text not
// known to be laid out can yet be changed where it stands.
bool ObjectsLayOutAsTheyStand(std::string_view text, const StoryDbIndex &index)
{
    constexpr std::size_t indentation = 4; // of a start line, which a layout of the object alone trims
    StoryDbLayout object;
    for (const ObjectSpan &span : index.objects) {
        const std::string_view standing = text.substr(span.begin, span.end - span.begin);
        LayOutStoryDatabase(std::span(&standing, 1), true, std::nullopt, object);
        if (object.loaded != standing.substr(indentation))
            return false;
    }
    return true;
}

std::optional<SplicePlan> PlanSplice(const HeldStoryDatabase &held, const ObjectChange &change)
{
    const std::string_view text = held.text;
    const StoryDbIndex &index = held.index;
    // The last object removed, the closing line would fall into another region
    // of the layout.
    const bool objectsRemain = !change.removal || index.objects.size() > 1;
    if (!index.closing || text.substr(*index.closing) != kClosingLine || !objectsRemain
        || !ObjectsStandInRow(text, index) || (!held.laidOut && !ObjectsLayOutAsTheyStand(text, index)))
        return std::nullopt;
    SplicePlan plan;
    plan.headEnd = index.objects.empty() ? *index.closing : index.objects.front().begin;
    const std::string_view head = text.substr(0, plan.headEnd);
    const std::string_view pieces[] = {head, change.object, kClosingLine};
    if (DamageOf(pieces))
        return std::nullopt;
    // The next-id line counts the objects kept, which are not among the pieces,
    // and the head's own line the object put in as well.
    StoryDbLayout headAlone;
    LayOutStoryDatabase(std::span(pieces, 1), true, change.highestId, headAlone, change.highestId);
    LayOutStoryDatabase(pieces, true, change.highestId, plan.laidOut, change.highestId);
    // The head lays out alike on its own and in front of the object: a line
    // break follows it in the disk form, and is its end in the loaded form.
    plan.headDisk = headAlone.disk.size() + 2;
    plan.headLoaded = headAlone.loaded.size();
    if (headAlone.disk.empty() || !plan.laidOut.disk.starts_with(headAlone.disk + "\r\n")
        || !plan.laidOut.loaded.starts_with(headAlone.loaded))
        return std::nullopt;
    return plan;
}

// The disk form of a spliced text, a piece at a time: what is laid out anew as
// it stands, the objects kept through a small buffer.
class SplicedDiskForm
{
public:
    SplicedDiskForm(std::string_view text, const SplicePlan &plan, const ObjectChange &change)
    {
        const std::size_t closing = text.size() - kClosingLine.size();
        const std::size_t cutFrom = change.removed ? change.removed->begin : closing;
        const std::size_t cutTo = change.removed ? change.removed->end : closing;
        const std::string_view disk = plan.laidOut.disk;
        m_parts = {{{disk.substr(0, plan.headDisk), true},
                    {text.substr(plan.headEnd, cutFrom - plan.headEnd), false},
                    {text.substr(cutTo, closing - cutTo), false},
                    {disk.substr(plan.headDisk), true}}};
        const std::size_t kept = m_parts[1].bytes.size() + m_parts[2].bytes.size();
        m_buffer.reserve(std::min(kBufferSize, kept) + kStoredAmpersand.size());
    }

    std::string_view Next()
    {
        for (; m_next < m_parts.size(); ++m_next) {
            Part &part = m_parts[m_next];
            if (part.bytes.empty())
                continue;
            if (part.inDiskForm)
                return std::exchange(part.bytes, {});
            m_buffer.clear();
            part.bytes.remove_prefix(PutStoredAmpersands(m_buffer, part.bytes, kBufferSize));
            return m_buffer;
        }
        return {};
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    struct Part
    {
        std::string_view bytes;
        bool inDiskForm;
    };
    std::array<Part, 4> m_parts;
    std::size_t m_next = 0;
    std::string m_buffer;
};

// The held text made the loaded form of what the plan wrote, where it stands,
// and its index moved along.
void SpliceInPlace(HeldStoryDatabase &held, const SplicePlan &plan, const ObjectChange &change)
{
    std::string &text = held.text;
    const std::string_view loaded = plan.laidOut.loaded;
    const std::string_view head = loaded.substr(0, plan.headLoaded);
    const std::string_view object =
        loaded.substr(plan.headLoaded, loaded.size() - plan.headLoaded - kClosingLine.size());
    const std::size_t cutFrom = change.removed ? change.removed->begin : 0;
    const std::size_t cut = change.removed ? change.removed->end - change.removed->begin : 0;
    const std::ptrdiff_t headGrowth = static_cast<std::ptrdiff_t>(head.size()) - static_cast<std::ptrdiff_t>(plan.headEnd);
    const std::size_t objectAt = text.size() - kClosingLine.size() - cut;

    StoryDbIndex index;
    const auto moved = [](std::size_t place, std::ptrdiff_t by) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place) + by);
    };
    for (ObjectSpan &span : held.index.objects) {
        if (&span == change.removed)
            continue;
        const std::ptrdiff_t by = headGrowth - (change.removed && span.begin > cutFrom ? static_cast<std::ptrdiff_t>(cut) : 0);
        span.begin = moved(span.begin, by);
        span.end = moved(span.end, by);
        index.objects.push_back(std::move(span));
    }
    for (ObjectSpan &span : IndexStoryDatabase(object).objects) {
        span.begin = moved(span.begin + objectAt, headGrowth);
        span.end = moved(span.end + objectAt, headGrowth);
        index.objects.push_back(std::move(span));
    }
    index.closing = moved(objectAt + object.size(), headGrowth);

    const std::size_t size = moved(text.size() - cut + object.size(), headGrowth);
    if (size > text.capacity())
        text.reserve(size + size / 8);
    text.erase(cutFrom, cut);
    text.insert(objectAt, object);
    text.replace(0, plan.headEnd, head);
    held.index = std::move(index);
}

StoryDbResult SaveChange(const fs::path &folder, HeldStoryDatabase &held, const ObjectChange &change,
                         BackupPolicy backups)
{
    if (!change.error.empty())
        return Failed(change.error);
    if (const std::optional<SplicePlan> plan = PlanSplice(held, change)) {
        SplicedDiskForm disk(held.text, *plan, change);
        if (const platform::WriteResult written =
                WriteStoryDatabaseFile(folder, [&disk] { return disk.Next(); }, backups);
            !written)
            return Failed(written.error);
        SpliceInPlace(held, *plan, change);
        held.laidOut = true;
        StoryDbResult result;
        result.ok = true;
        result.id = change.id;
        result.droppedCharacters = change.droppedCharacters;
        return result;
    }
    StoryDbResult result = SaveChange(folder, held.text, held.index, change, backups);
    if (result) {
        held.text = std::move(result.savedText);
        result.savedText.clear();
        held.index = IndexStoryDatabase(held.text);
        held.laidOut = true;
    }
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

platform::WriteResult WriteStoryDatabaseFile(const fs::path &folder, std::string_view bytes, BackupPolicy backups,
                                             platform::FileMode mode)
{
    return WriteStoryDatabaseFile(folder, platform::OnePiece(bytes), backups, mode);
}

platform::WriteResult WriteStoryDatabaseFile(const fs::path &folder, const platform::FileContent &content,
                                             BackupPolicy backups, platform::FileMode mode)
{
    const fs::path database = StoryDatabasePath(folder);
    RecordAlongside record(content);
    platform::PendingFile pending(database, [&record] { return record.Next(); }, mode);
    const std::string recordText = record.Text();
    if (!pending.Prepared())
        return pending.Prepared();
    // From here on a power cut may leave the new file in place of the old
    // one, or beside it with the database missing; the record is what lets
    // the next start tell the whole new file from a torn or older one. It
    // tells the database's size, so it is kept as private as the database.
    if (const platform::WriteResult recorded =
            platform::WriteFileAtomically(SaveRecordPath(folder), recordText, pending.Mode());
        !recorded)
        return recorded;
    if (backups == BackupPolicy::Rotate)
        RotateBackups(folder);
    return pending.Commit();
}

std::string StoryTextFromFileBytes(std::string_view bytes, std::size_t *strayBytes)
{
    if (StartsWith(bytes, kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    // A file that is UTF-8, as every file this program writes, is read as it
    // stands, without a second copy.
    if (platform::ClassifyFileText(bytes, strayBytes) == platform::FileTextEncoding::Utf8)
        return LoadedForm(bytes);
    return LoadedForm(platform::DecodeFileText(bytes).text);
}

std::string StrayBytesWarning(const fs::path &file, std::size_t strayBytes)
{
    return "The story database \"" + file.string() + "\" holds " + std::to_string(strayBytes)
           + (strayBytes == 1 ? " byte" : " bytes")
           + " that are not UTF-8 text, perhaps from an edit in another program or a damaged copy. "
             "They have been read as Windows-1252 characters; all other text is unchanged. The next "
             "save writes the file as UTF-8.";
}

LoadedStoryDatabase LoadStoryDatabase(const fs::path &folder)
{
    LoadedStoryDatabase loaded;
    const fs::path database = StoryDatabasePath(folder);
    const auto bytes = platform::ReadFileBytes(database, &loaded.error);
    if (!bytes)
        return loaded;
    std::size_t strayBytes = 0;
    loaded.text = StoryTextAsLoaded(folder, *bytes, &strayBytes);
    if (strayBytes > 0)
        loaded.warning = StrayBytesWarning(database, strayBytes);
    loaded.ok = true;
    return loaded;
}

std::string StoryTextAsLoaded(const fs::path &folder, std::string_view bytes, std::size_t *strayBytes)
{
    std::string text = StoryTextFromFileBytes(bytes, strayBytes);
    if (text.find('\0') != std::string::npos) {
        const auto record = platform::ReadFileBytes(SaveRecordPath(folder));
        if (record && SaveRecordMatches(*record, bytes))
            DropTypedNuls(text);
    }
    return text;
}

std::optional<std::string> StoryDatabaseDamage(std::string_view text)
{
    return DamageOf(std::span<const std::string_view>(&text, 1));
}

StoryDbResult SaveStoryDatabase(const fs::path &folder, std::string_view text, BackupPolicy backups)
{
    return SavePieces(folder, std::span<const std::string_view>(&text, 1), backups);
}

StoryDbResult StoreScreenplay(const fs::path &folder, std::string_view text,
                              const TPlotvane_Data &record, BackupPolicy backups)
{
    return StoreScreenplay(folder, text, IndexStoryDatabase(text), record, backups);
}

StoryDbResult StoreScreenplay(const fs::path &folder, std::string_view text, const StoryDbIndex &index,
                              const TPlotvane_Data &record, BackupPolicy backups)
{
    return SaveChange(folder, text, index, StoredObject(text, index, kScreenplayKind, record, &BuildScreenplayObject),
                      backups);
}

StoryDbResult StoreIdea(const fs::path &folder, std::string_view text, const TPlotvane_Idea &idea,
                        BackupPolicy backups)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    return SaveChange(folder, text, index, StoredObject(text, index, kIdeaKind, idea, &BuildIdeaObject), backups);
}

StoryDbResult StoreScreenplay(const fs::path &folder, HeldStoryDatabase &held, const TPlotvane_Data &record,
                              BackupPolicy backups)
{
    return SaveChange(folder, held, StoredObject(held.text, held.index, kScreenplayKind, record, &BuildScreenplayObject),
                      backups);
}

StoryDbResult StoreIdea(const fs::path &folder, HeldStoryDatabase &held, const TPlotvane_Idea &idea,
                        BackupPolicy backups)
{
    return SaveChange(folder, held, StoredObject(held.text, held.index, kIdeaKind, idea, &BuildIdeaObject), backups);
}

StoryDbResult RemoveScreenplay(const fs::path &folder, HeldStoryDatabase &held, const std::string &id,
                               BackupPolicy backups)
{
    return SaveChange(folder, held, RemovedObject(held.index, kScreenplayKind, id), backups);
}

StoryDbResult RemoveIdea(const fs::path &folder, HeldStoryDatabase &held, const std::string &id, BackupPolicy backups)
{
    return SaveChange(folder, held, RemovedObject(held.index, kIdeaKind, id), backups);
}

StoryDbResult RemoveScreenplay(const fs::path &folder, std::string_view text,
                               const TPlotvane_Data &record, BackupPolicy backups)
{
    return RemoveScreenplay(folder, text, IndexStoryDatabase(text), record, backups);
}

StoryDbResult RemoveScreenplay(const fs::path &folder, std::string_view text, const StoryDbIndex &index,
                               const TPlotvane_Data &record, BackupPolicy backups)
{
    return SaveChange(folder, text, index, RemovedObject(index, kScreenplayKind, record.sID), backups);
}

StoryDbResult RemoveIdea(const fs::path &folder, std::string_view text, const TPlotvane_Idea &idea,
                         BackupPolicy backups)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    return SaveChange(folder, text, index, RemovedObject(index, kIdeaKind, idea.sID), backups);
}

std::string FindScreenplayByName(std::string_view text, std::string_view name)
{
    const std::string wanted = FoldCaseForCompare(name);
    const StoryDbIndex index = IndexStoryDatabase(text);
    for (const ObjectSpan &span : index.objects) {
        if (span.kind != kScreenplayKind)
            continue;
        TPlotvane_Data record;
        if (ParseScreenplayObject(ObjectText(text, span), span.id, record)
            && FoldCaseForCompare(record.sName) == wanted)
            return span.id;
    }
    return {};
}

} // namespace pv
