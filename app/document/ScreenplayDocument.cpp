/*
 * Keeps the story database as held text and index, together with the open screenplay's last stored
 * record and its information, and writes screenplays and ideas back through short-lived Change
 * objects. Each Change locks the story folder, reads the file again when another copy has changed
 * it, and keeps a copy of a damaged file before any write. On destruction it releases the lock and
 * passes the gathered notices to m_tell. The store and removal paths ask the Change whether the
 * writer saw an object as it now stands: changed objects are stored beside the other version under
 * a new number, and are not deleted. Load and OpenBackup replace the held database through Hold.
 */
#include "app/document/ScreenplayDocument.h"

#include "common/uPvcStr.h"
#include "platform/Quoted.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <algorithm>
#include <utility>

namespace pv {
namespace {

// Each notice below is one paragraph; Change joins those of one change, with blank lines between
// them, into a single DocumentNotice.
std::string RereadNotice(const std::filesystem::path &folder)
{
    return "The story database " + Quoted(StoryDatabasePath(folder))
           + " was changed by another copy of Plotvane or another program since it was last read or "
             "saved here. It has been read again, so those changes are kept, and your changes have been "
             "saved into it.";
}

std::string RereadFailure(const std::string &why)
{
    return "The story database was changed by another copy of Plotvane or another program since it was "
           "last read or saved here, and it cannot be read again now. " + why
           + " Nothing was saved; what you see here is kept.";
}

std::string UnreadableKeptNotice(const std::filesystem::path &kept)
{
    return "Part of the story database cannot be read. Before anything was saved into it, a copy of it as it "
           "was has been kept as " + Quoted(kept) + ".";
}

std::string UnreadableNotKeptFailure(const std::string &why)
{
    return "Part of the story database cannot be read, and a copy of it as it is could not be kept beside it ("
           + why + "), so nothing was saved over it. What you see here is kept.";
}

std::string KeptTwiceNotice(const std::string &name)
{
    return "The screenplay " + Quoted(name)
           + " was changed there too while you worked on it here. Both versions are kept: yours has been "
             "saved as a screenplay of its own under the same name, and the other one is listed as it was "
             "saved there.";
}

std::string SavedAgainNotice(const std::string &name)
{
    return "The screenplay " + Quoted(name)
           + " was deleted there while you worked on it here. What you see has been saved again, as a "
             "screenplay of its own.";
}

std::string IdeaKeptTwiceNotice(const TPlotvane_Idea &idea)
{
    return "The idea " + Quoted(idea.sType)
           + " was changed there too. Both versions are kept: yours has been saved as an idea of its own.";
}

std::string NotRemovedNotice(std::string_view what)
{
    return std::string(what)
           + " was not deleted: it was changed by another copy of Plotvane or another program after it was "
             "read here. Look at it again and delete it then, if it is still to go.";
}

// One dropped character gives "1 character ... was left out", and three give "3 characters ...
// were left out".
std::string DroppedCharactersNotice(std::size_t count, std::string_view what)
{
    return std::to_string(count) + (count == 1 ? " character" : " characters")
           + " that the story database cannot hold (control characters or broken pieces of text) "
           + (count == 1 ? "was" : "were") + " left out of " + std::string(what) + " when it was saved.";
}

std::string ScreenplayNamed(const std::string &name)
{
    return "the screenplay " + Quoted(name);
}

using InformationField = std::pair<std::string ScreenplayInformation::*, std::string TPlotvane_Data::*>;

// Where each piece of information stands in a record.
constexpr std::array<InformationField, 11> kInformationFields{{
    {&ScreenplayInformation::fileName, &TPlotvane_Data::sFileName},
    {&ScreenplayInformation::name, &TPlotvane_Data::sName},
    {&ScreenplayInformation::author, &TPlotvane_Data::sAuthor},
    {&ScreenplayInformation::status, &TPlotvane_Data::sStatus},
    {&ScreenplayInformation::startDate, &TPlotvane_Data::sStartDate},
    {&ScreenplayInformation::genre, &TPlotvane_Data::sGenre},
    {&ScreenplayInformation::source, &TPlotvane_Data::sSource},
    {&ScreenplayInformation::overview, &TPlotvane_Data::sOverview},
    {&ScreenplayInformation::notes, &TPlotvane_Data::sNotes},
    {&ScreenplayInformation::feedback, &TPlotvane_Data::sFeedback},
    {&ScreenplayInformation::ideas, &TPlotvane_Data::sIdeas},
}};

} // namespace

// Uses the same table as Compose in reverse, so a field added to kInformationFields travels both
// ways.
ScreenplayInformation InformationOf(const TPlotvane_Data &record)
{
    ScreenplayInformation information;
    for (const auto &[mine, theirs] : kInformationFields)
        information.*mine = record.*theirs;
    return information;
}

// The interval is counted from construction, so the first autosave comes one full interval later.
AutosaveSchedule::AutosaveSchedule(bool enabled, std::int64_t intervalMs, std::int64_t nowMs)
    : m_enabled(enabled), m_intervalMs(intervalMs), m_lastSaveMs(nowMs)
{}

bool AutosaveSchedule::Due(std::int64_t nowMs, bool screenplayOpen, bool blocked)
{
    // The test is strictly more than the interval: with 60000 ms and the last save at 0, a call at
    // 60000 gives false, while one at 60001 gives true and moves the mark to 60001. While the
    // schedule is blocked or closed the mark stays put, so the save comes at the first call after.
    if (!m_enabled || blocked || !screenplayOpen || nowMs - m_lastSaveMs <= m_intervalMs)
        return false;
    m_lastSaveMs = nowMs;
    return true;
}

// One change of the database, from the check of its file to telling the
// writer: the story folder is held against other copies of the program
// meanwhile, and let go before the writer is told anything.
class ScreenplayDocument::Change
{
public:
    // The steps keep this order: the lock first, then the check of the file against the held text,
    // then a possible read, then the copy of unreadable parts. Any failure sets m_error and stops,
    // and callers then write nothing.
    explicit Change(ScreenplayDocument &document) : m_document(document), m_lock(std::in_place, document.m_folder)
    {
        if (!m_lock->Acquired()) {
            m_error = m_lock->Error();
            return;
        }
        const std::filesystem::path &folder = document.m_folder;
        if (StoryDatabaseHolds(folder, document.m_identity, document.m_database.text)) {
            // The same text under another identity (copied back, touched): known from now on.
            document.m_identity = StoryDatabaseIdentity(folder);
            KeepUnreadablePartsFirst();
            return;
        }
        StoryDatabaseOpening opened = OpenStoryDatabase(folder);
        if (!opened) {
            m_error = RereadFailure(opened.error);
            return;
        }
        // The old database is moved out before Hold overwrites it, so SeenAsItIs and KnewOf can
        // compare the writer's view with the new text.
        m_before = std::move(document.m_database);
        document.Hold(opened);
        m_notices.push_back(RereadNotice(folder));
        for (std::string &message : opened.messages)
            m_notices.push_back(std::move(message));
        if (!opened.unreadableReport.empty())
            m_notices.push_back(std::move(opened.unreadableReport));
        KeepUnreadablePartsFirst();
    }

    // The identity is refreshed only after a write, so the next Change takes the file this one
    // wrote as known and does not read it again. The lock is released before m_tell runs, so
    // whatever m_tell does happens with the folder free.
    ~Change()
    {
        if (m_wrote)
            m_document.m_identity = StoryDatabaseIdentity(m_document.m_folder);
        m_lock.reset();
        // Nothing is told when there are no notices and no reread, or when no m_tell is set.
        if ((m_notices.empty() && !m_before) || !m_document.m_tell)
            return;
        DocumentNotice notice;
        notice.databaseReread = m_before.has_value();
        for (const std::string &text : m_notices)
            notice.text += (notice.text.empty() ? "" : "\n\n") + text;
        m_document.m_tell(notice);
    }

    Change(const Change &) = delete;
    Change &operator=(const Change &) = delete;

    // Empty when the change may go on; else why it may not.
    const std::string &Error() const { return m_error; }

    // Whether the object of the database as it stands now is the one the
    // writer last saw of it here (absent alike counts as the same): always so
    // when the file was not read again.
    bool SeenAsItIs(std::string_view kind, const std::string &id) const
    {
        if (!m_before)
            return true;
        const HeldStoryDatabase &now = m_document.m_database;
        const ObjectSpan *before = FindObject(m_before->index, kind, id);
        const ObjectSpan *after = FindObject(now.index, kind, id);
        // Absent on both sides counts as unchanged, and present on one side only counts as
        // changed; otherwise the object texts are compared.
        if (!before || !after)
            return !before && !after;
        return ObjectText(m_before->text, *before) == ObjectText(now.text, *after);
    }

    // Whether the writer's view here held the object at all: one the other
    // side added under a number handed out here is no change of the writer's.
    bool KnewOf(std::string_view kind, const std::string &id) const
    {
        // Looks in the view from before the reread when there was one, else in the held database.
        return FindObject(m_before ? m_before->index : m_document.m_database.index, kind, id) != nullptr;
    }

    void Tell(std::string text) { m_notices.push_back(std::move(text)); }

    // What a store or removal did: the file is now the one the held text was written to.
    void Wrote(const StoryDbResult &result, std::string_view what)
    {
        // Sticky: one successful write among several is enough to refresh the identity.
        m_wrote = m_wrote || result.ok;
        if (result.ok && result.droppedCharacters > 0)
            Tell(DroppedCharactersNotice(result.droppedCharacters, what));
    }

private:
    // Nothing is stored over what cannot be read before the file as it stands
    // is kept beside it, once a reading.
    void KeepUnreadablePartsFirst()
    {
        // m_unreadableToKeep is set by Hold and cleared here once the copy exists, so each reading
        // is copied once; if the copy fails, m_error makes the caller refuse to write.
        if (!m_document.m_unreadableToKeep)
            return;
        std::string error;
        if (const auto kept = KeepDamagedDatabaseCopy(m_document.m_folder, error)) {
            m_document.m_unreadableToKeep = false;
            m_notices.push_back(UnreadableKeptNotice(*kept));
        } else {
            m_error = UnreadableNotKeptFailure(error);
        }
    }

    ScreenplayDocument &m_document;
    std::optional<StoryFolderLock> m_lock;
    std::optional<HeldStoryDatabase> m_before; // the held database, when the file was read again
    std::vector<std::string> m_notices;
    std::string m_error;
    bool m_wrote = false;
};

StoryDatabaseOpening ScreenplayDocument::Load(const std::filesystem::path &folder)
{
    m_folder = folder;
    // A copy that holds the folder longer than a save takes is not waited on
    // at start: the database is read all the same.
    const StoryFolderLock lock(folder);
    StoryDatabaseOpening opened = OpenStoryDatabase(folder);
    // Held even when opening failed, which leaves an empty database; the caller reads the outcome
    // from the returned opening.
    Hold(opened);
    return opened;
}

StoryDatabaseOpening ScreenplayDocument::OpenBackup(const std::filesystem::path &backup)
{
    const StoryFolderLock lock(m_folder);
    StoryDatabaseOpening opened = OpenStoryBackup(m_folder, backup);
    // A backup that fails to open leaves the held database as it was.
    if (opened)
        Hold(opened);
    return opened;
}

void ScreenplayDocument::Hold(StoryDatabaseOpening &opened)
{
    // On a failed opening the text and index are emptied and no identity is kept.
    m_database.text = opened ? std::move(opened.text) : std::string();
    opened.text.clear();
    m_unreadable.clear();
    // Parts with an empty kind are not recorded as unreadable objects, but they still count toward
    // keeping a copy below.
    for (const UnreadablePart &part : opened.unreadable)
        if (!part.kind.empty())
            m_unreadable.emplace(part.kind, part.id);
    m_unreadableToKeep = !opened.unreadable.empty();
    m_database.index = opened ? std::move(opened.index) : StoryDbIndex();
    m_database.laidOut = false;
    m_identity = opened ? StoryDatabaseIdentity(m_folder) : std::nullopt;
    // A new load count and an empty change map make every mark taken before this differ from any
    // mark taken after.
    ++m_loads;
    m_changes.clear();
}

// Pairs the load count with how often this id was stored or removed since that load; with m_loads
// at 2, an id stored once gives {2, 1} and an untouched one gives {2, 0}.
ScreenplayDocument::ObjectMark ScreenplayDocument::MarkOf(const std::string &id) const
{
    const auto changed = m_changes.find(id);
    return {m_loads, changed == m_changes.end() ? 0 : changed->second};
}

std::vector<std::string> ScreenplayDocument::ScreenplayNames() const
{
    std::vector<std::string> names;
    for (const ObjectSpan &span : m_database.index.objects) {
        TPlotvane_Data record;
        // Screenplays that do not parse are left out of the list.
        if (span.kind == kScreenplayKind && ParseScreenplayObject(ObjectText(m_database.text, span), span.id, record))
            names.push_back(std::move(record.sName));
    }
    return names;
}

bool ScreenplayDocument::Readable(const ObjectSpan &span, std::string_view objectText) const
{
    // An object not listed as unreadable at load counts as readable; a listed one counts only if
    // ObjectReads says so.
    return !m_unreadable.contains({span.kind, span.id}) || ObjectReads(m_database.text, span, objectText);
}

void ScreenplayDocument::NoteChange(const std::string &id)
{
    ++m_changes[id];
}

TPlotvane_Data ScreenplayDocument::OpenScreenplay(const std::string &id, std::string *problem)
{
    // A screenplay that does not read keeps no id, so that a later store adds
    // the screen as a new screenplay and never writes over the unreadable one.
    TPlotvane_Data record;
    const ObjectSpan *span = FindObject(m_database.index, kScreenplayKind, id);
    // An id with no object is parsed from empty text.
    ParseScreenplayObject(span ? ObjectText(m_database.text, *span) : std::string(), id, record, problem);
    m_saved = record;
    m_information = InformationOf(record);
    m_open = true;
    return record;
}

TPlotvane_Data ScreenplayDocument::StartNewScreenplay()
{
    TPlotvane_Data record;
    // The id is reserved at once, so Compose carries it and a later store treats it as a known id.
    record.sID = NewScreenplayId();
    m_saved = record;
    m_information = {};
    m_open = true;
    return record;
}

void ScreenplayDocument::Close()
{
    // A fresh record: no id of a screenplay that still exists may linger.
    m_saved = TPlotvane_Data();
    m_information = {};
    m_open = false;
}

TPlotvane_Data ScreenplayDocument::Compose(const EntryTexts &entries) const
{
    TPlotvane_Data record;
    // Entries are copied by index through the entry table, so entries must hold kEntryCount texts
    // in entry order.
    for (int index = 0; index < kEntryCount; ++index)
        EntryField(record, index) = entries[static_cast<std::size_t>(index)];
    for (const auto &[mine, theirs] : kInformationFields)
        record.*theirs = m_information.*mine;
    record.sID = m_saved.sID;
    return record;
}

void ScreenplayDocument::SetSaved(const TPlotvane_Data &screen)
{
    m_saved = screen;
}

void ScreenplayDocument::ChangeInformation(const ScreenplayInformation &information)
{
    m_information = information;
    // Setting bDirty makes Differs report a change even when the entries match the stored record.
    m_saved.bDirty = true;
}

bool ScreenplayDocument::Differs(const TPlotvane_Data &screen) const
{
    return m_saved.bDirty || !SameStoryRecord(screen, m_saved);
}

namespace {

StoryDbResult Refused(std::string error)
{
    StoryDbResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

StoryDbResult ScreenplayDocument::Store(const TPlotvane_Data &screen)
{
    Change change(*this);
    if (!change.Error().empty())
        return Refused(change.Error());
    StoryDbResult stored = StoreScreenplayRecord(screen, BackupPolicy::Rotate, change);
    if (!stored)
        return stored;
    // On success, m_saved becomes the screen under the id it was actually stored with, which
    // differs from screen.sID when it was renumbered, and it is marked clean.
    m_saved = screen;
    m_saved.sID = stored.id;
    m_saved.bDirty = false;
    return stored;
}

StoryDbResult ScreenplayDocument::StoreOtherScreenplay(const TPlotvane_Data &record, BackupPolicy backups)
{
    Change change(*this);
    if (!change.Error().empty())
        return Refused(change.Error());
    // Unlike Store, this leaves m_saved and the open screenplay's state alone.
    return StoreScreenplayRecord(record, backups, change);
}

StoryDbResult ScreenplayDocument::StoreScreenplayRecord(const TPlotvane_Data &screen, BackupPolicy backups,
                                                        Change &change)
{
    // What the writer saw of a screenplay was changed by another hand: theirs
    // stays, and this one is kept beside it under an id of its own; so is one
    // whose new number the other hand gave to a screenplay of its own.
    const bool elsewhere = !screen.sID.empty() && !change.SeenAsItIs(kScreenplayKind, screen.sID);
    // When the writer's view differs from the file, there are three cases. Known before and gone
    // now is a deletion there, so the record is saved again. Known and present is a change there,
    // so both versions are kept. Not known means the other hand used the number, so the record is
    // renumbered without a notice. For example, a new screenplay got id 12 here and another copy
    // stored its own 12: the view before has no 12 and the file after has one, so this one is
    // renumbered silently.
    const bool changedThereToo = elsewhere && change.KnewOf(kScreenplayKind, screen.sID);
    const bool deletedThere = changedThereToo && !FindObject(m_database.index, kScreenplayKind, screen.sID);
    std::optional<TPlotvane_Data> renumbered;
    if (screen.sID.empty() || elsewhere) {
        renumbered.emplace(screen);
        renumbered->sID = NewScreenplayId();
    }
    const TPlotvane_Data &record = renumbered ? *renumbered : screen;
    // m_storing is raised only for the duration of the write.
    m_storing = true;
    StoryDbResult stored = StoreScreenplay(m_folder, m_database, record, backups);
    m_storing = false;
    change.Wrote(stored, ScreenplayNamed(record.sName));
    if (!stored)
        return stored;
    // Noted under the id it was stored with, which may be the new one.
    NoteChange(stored.id);
    if (changedThereToo)
        change.Tell(deletedThere ? SavedAgainNotice(record.sName) : KeptTwiceNotice(record.sName));
    return stored;
}

ScreenplayDocument::Removal ScreenplayDocument::Remove(const std::vector<std::string> &ids)
{
    Removal removal;
    Change change(*this);
    if (!change.Error().empty()) {
        removal.errors.push_back(change.Error());
        return removal;
    }
    // Only the first successful removal rotates the backups; the rest keep them, so one batch
    // moves the backups by one step.
    bool rotated = false;
    for (const std::string &id : ids) {
        const ObjectSpan *now = FindObject(m_database.index, kScreenplayKind, id);
        if (!now && change.KnewOf(kScreenplayKind, id))
            continue; // deleted there already
        if (now && !change.SeenAsItIs(kScreenplayKind, id)) {
            change.Tell(NotRemovedNotice(
                "The screenplay " + Quoted(AttributeValues(ObjectText(m_database.text, *now)).Value("projname"))));
            continue;
        }
        StoryDbResult result = RemoveScreenplay(m_folder, m_database, id,
                                                rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
        change.Wrote(result, {});
        if (!result) {
            removal.errors.push_back(std::move(result.error));
            continue;
        }
        rotated = true;
        NoteChange(id);
        // Removed numbers are remembered so that NewScreenplayId does not hand them out again; an
        // id that does not parse counts as 0.
        m_highestRemovedId = std::max(m_highestRemovedId, ParseInt64(id).value_or(0));
        if (m_open && id == m_saved.sID)
            removal.openRemoved = true;
    }
    // Closed after the loop, so the removed id no longer lingers in m_saved.
    if (removal.openRemoved)
        Close();
    return removal;
}

std::vector<TPlotvane_Idea> ScreenplayDocument::Ideas(std::vector<std::string> *problems) const
{
    std::vector<TPlotvane_Idea> ideas;
    for (const ObjectSpan &span : m_database.index.objects) {
        if (span.kind != kIdeaKind)
            continue;
        TPlotvane_Idea idea;
        std::string problem;
        // Ideas that do not parse are left out; their problems are gathered only when problems is
        // given.
        if (ParseIdeaObject(ObjectText(m_database.text, span), span.id, idea, &problem))
            ideas.push_back(std::move(idea));
        else if (problems)
            problems->push_back(std::move(problem));
    }
    return ideas;
}

StoryDbResult ScreenplayDocument::StoreOneIdea(const TPlotvane_Idea &idea, bool &rotated, Change &change)
{
    // rotated is shared with the caller so that only the first successful write of a batch rotates
    // the backups.
    StoryDbResult stored = StoreIdea(m_folder, m_database, idea, rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
    change.Wrote(stored, "the idea " + Quoted(idea.sType));
    if (stored) {
        rotated = true;
        NoteChange(stored.id);
    }
    return stored;
}

ScreenplayDocument::IdeaStoring ScreenplayDocument::StoreIdeaChanges(const std::vector<IdeaLine> &lines,
                                                                      IdeaChangeLists &changes)
{
    // Deletions come first, then edits, then additions. Each id leaves its list only once it is
    // handled, so after a failure, changes holds what is still to do.
    IdeaStoring storing;
    bool rotated = false;
    // Returns the storing as it stands, with the ids added so far.
    const auto failed = [&](std::string error) {
        storing.ok = false;
        storing.error = std::move(error);
        return storing;
    };
    Change change(*this);
    if (!change.Error().empty())
        return failed(change.Error());
    while (!changes.deletedIds.empty()) {
        const std::string id = changes.deletedIds.front();
        // An idea added and deleted again in the dialog was never stored; one
        // deleted by another hand is gone already.
        const bool stored = id != kNewIdeaId && FindObject(m_database.index, kIdeaKind, id);
        // The deletion of an idea changed elsewhere is skipped with a notice, but the id still
        // leaves the list.
        if (stored && !change.SeenAsItIs(kIdeaKind, id)) {
            change.Tell(NotRemovedNotice("An idea you deleted"));
        } else if (stored) {
            StoryDbResult removed = RemoveIdea(m_folder, m_database, id,
                                               rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
            change.Wrote(removed, {});
            if (!removed)
                return failed(removed.error);
            rotated = true;
            m_highestRemovedId = std::max(m_highestRemovedId, ParseInt64(id).value_or(0));
            NoteChange(id);
        }
        changes.deletedIds.erase(changes.deletedIds.begin());
    }
    while (!changes.editedIds.empty()) {
        const std::string id = changes.editedIds.front();
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const IdeaLine &each) { return each.id == id; });
        // An added idea is stored with its line below; a deleted one is gone.
        if (id != kNewIdeaId && line != lines.end()) {
            TPlotvane_Idea idea;
            idea.sID = id;
            idea.sType = line->kind;
            idea.sDate = line->date;
            idea.sNotes = line->notes;
            // An idea deleted elsewhere counts as changed there too, so the edit is stored under a
            // new id, just like an idea edited on both sides.
            const bool changedThereToo = !change.SeenAsItIs(kIdeaKind, id);
            if (changedThereToo)
                idea.sID = NewScreenplayId();
            if (const StoryDbResult stored = StoreOneIdea(idea, rotated, change); !stored)
                return failed(stored.error);
            if (changedThereToo)
                change.Tell(IdeaKeptTwiceNotice(idea));
        }
        changes.editedIds.erase(changes.editedIds.begin());
    }
    if (changes.added) {
        for (std::size_t at = 0; at < lines.size(); ++at) {
            if (lines[at].id != kNewIdeaId)
                continue;
            TPlotvane_Idea idea;
            idea.sID = NewScreenplayId();
            idea.sType = lines[at].kind;
            idea.sDate = lines[at].date;
            idea.sNotes = lines[at].notes;
            const StoryDbResult stored = StoreOneIdea(idea, rotated, change);
            if (!stored)
                return failed(stored.error);
            // Pairs the line's position with its new id so the caller can replace the "-1" in that
            // line.
            storing.addedIds.emplace_back(at, stored.id);
        }
        changes.added = false;
    }
    return storing;
}

std::string ScreenplayDocument::NewScreenplayId() const
{
    // Takes the database's next free number, or kLowestFreeObjectId when that does not parse,
    // raised past every removed number: next 12 with 15 removed gives "16". Ideas draw from the
    // same numbers.
    const std::int64_t next = ParseInt64(NextObjectID(m_database.text)).value_or(kLowestFreeObjectId);
    return std::to_string(std::max(next, m_highestRemovedId + 1));
}

} // namespace pv
