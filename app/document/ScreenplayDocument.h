#pragma once

#include "app/document/EntryTable.h"
#include "app/document/IdeaLines.h"
#include "storydb/StoryConversion.h"
#include "storydb/StoryDatabaseOnDisk.h"
#include "storydb/StoryDbObjects.h"
#include "storydb/uWPlotvane_File.h"
#include "storydb/uWPlotvane_Type.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The story database as the main window works on it, and the one screenplay
// open in it. It owns the database text (the only copy in the program: the
// list and the roads borrow it), the reference copy of the open screenplay
// against which the screen is compared, and the open screenplay's information,
// which the window does not show but the Screenplay Info dialog edits. Every
// change of the database goes through here, and here alone decides whether a
// save is due. No Qt: the roads are tested without a window.
namespace pv {

// What the Screenplay Info dialog edits, and the legacy file's name and ideas:
// everything of a screenplay but its 54 entries.
struct ScreenplayInformation
{
    std::string fileName;
    std::string name;
    std::string author;
    std::string status;
    std::string startDate;
    std::string genre;
    std::string source;
    std::string overview;
    std::string notes;
    std::string feedback;
    std::string ideas;
    bool operator==(const ScreenplayInformation &) const = default;
};

ScreenplayInformation InformationOf(const TPlotvane_Data &record);

// The texts of the 54 entries, in entry order.
using EntryTexts = std::array<std::string, kEntryCount>;

// Whether the timer's tick saves: on only when autosaving is on, a screenplay
// is open, nothing blocks (a question or modal window open, a store under way)
// and more than the interval has passed since the last autosave.
class AutosaveSchedule
{
public:
    AutosaveSchedule() = default;
    AutosaveSchedule(bool enabled, std::int64_t intervalMs, std::int64_t nowMs);

    bool Enabled() const { return m_enabled; }
    // True when the tick is to save; the interval then starts again.
    bool Due(std::int64_t nowMs, bool screenplayOpen, bool blocked);
    // A failing disk is told once, not at every tick, until a save goes through.
    bool FailureToBeTold() const { return !m_failing; }
    void NoteSave(bool succeeded) { m_failing = !succeeded; }

private:
    bool m_enabled = true;
    std::int64_t m_intervalMs = 600000;
    std::int64_t m_lastSaveMs = 0;
    bool m_failing = false;
};

// What the document has to tell the writer of its own accord: the database
// changed by another hand and read again, a screenplay kept twice, characters
// left out of a store.
struct DocumentNotice
{
    std::string text;
    bool databaseReread = false; // the list must show the database as read again
};

class ScreenplayDocument
{
public:
    // --- The database ---------------------------------------------------------

    // Opens the database of `folder` (building or restoring it as needed). On
    // failure the document holds no database and every store fails.
    StoryDatabaseOpening Load(const std::filesystem::path &folder);

    // Another copy of the program, a sync tool or an edit by hand may change
    // the database file while it is open here. Every change checks first that
    // the file is the one last read or written here; when it is not, the file
    // is read again and the change made to what it holds, so that neither
    // side's saved work is lost, and the writer is told through `tell`.
    // Puts `backup` in place of the database and opens it (the database with
    // unreadable parts it replaces becomes the newest backup).
    StoryDatabaseOpening OpenBackup(const std::filesystem::path &backup);

    void SetNoticeReceiver(std::function<void(const DocumentNotice &)> tell) { m_tell = std::move(tell); }
    const std::string &DatabaseText() const { return m_database.text; }
    // Where each object of the text stands, kept with the text.
    const StoryDbIndex &Index() const { return m_database.index; }
    const std::filesystem::path &Folder() const { return m_folder; }

    // What an object's text may have become since it was last seen: the
    // database is read afresh at each load, and an object changes only by a
    // store or removal of its id. Two equal marks name one object text.
    struct ObjectMark
    {
        std::uint64_t load = 0;
        std::uint64_t change = 0;
        bool operator==(const ObjectMark &) const = default;
    };
    ObjectMark MarkOf(const std::string &id) const;

    // Whether the object of `span`, whose text is `objectText`, reads. The
    // objects were checked when the database was read, and a store checks what
    // it writes: only one found unreadable then is checked again.
    bool Readable(const ObjectSpan &span, std::string_view objectText) const;

    // The names of all screenplays of the database that read, in its order,
    // whatever a search leaves on screen of them.
    std::vector<std::string> ScreenplayNames() const;

    // --- The open screenplay ---------------------------------------------------

    bool IsOpen() const { return m_open; }
    // The screenplay as last stored or opened, for comparing, printing and its id.
    const TPlotvane_Data &Saved() const { return m_saved; }
    const ScreenplayInformation &Information() const { return m_information; }

    // Reads a screenplay of the database. A screenplay that does not read gives
    // an empty record without an id and the reason in `problem`; it is open all
    // the same, as a new, empty screenplay.
    TPlotvane_Data OpenScreenplay(const std::string &id, std::string *problem);
    // An empty screenplay, open, with an id no screenplay had in this run.
    TPlotvane_Data StartNewScreenplay();
    // Nothing open.
    void Close();

    // The open screenplay as the screen shows it: the entries' texts with the
    // information and the id kept here.
    TPlotvane_Data Compose(const EntryTexts &entries) const;
    // The reference copy is taken from the screen, so that what the editors
    // made of the texts counts as unchanged.
    void SetSaved(const TPlotvane_Data &screen);
    // The information as the Screenplay Info dialog left it; the next save
    // stores it even when nothing else changed.
    void ChangeInformation(const ScreenplayInformation &information);
    // The next save stores the open screenplay even when the screen equals the reference.
    void ForceSave() { m_saved.bDirty = true; }

    // The screen differs from the reference copy, or a save is forced.
    bool Differs(const TPlotvane_Data &screen) const;

    // The writer's answer to the question about unsaved changes holds for the
    // rest of the road that asked it: a toolbar tool asks, then runs a command
    // that would ask again. While one of these lives, nothing is asked.
    class AnsweredForRoad
    {
    public:
        explicit AnsweredForRoad(ScreenplayDocument &document)
            : m_document(document), m_before(document.m_answeredForRoad)
        {
            m_document.m_answeredForRoad = true;
        }
        ~AnsweredForRoad() { m_document.m_answeredForRoad = m_before; }
        AnsweredForRoad(const AnsweredForRoad &) = delete;
        AnsweredForRoad &operator=(const AnsweredForRoad &) = delete;

    private:
        ScreenplayDocument &m_document;
        bool m_before;
    };
    bool ChangesAnswered() const { return m_answeredForRoad; }

    // --- Changing the database ---------------------------------------------------

    // Stores the screen's record as the open screenplay. Only a store that
    // reached the disk renews the database text and the reference copy.
    StoryDbResult Store(const TPlotvane_Data &screen);
    bool Storing() const { return m_storing; }
    // Stores a screenplay that is not the one open (an imported file): the
    // object with the record's id is replaced, or one added. Only a store that
    // reached the disk renews the database text; the open screenplay and its
    // reference copy stay as they are.
    StoryDbResult StoreOtherScreenplay(const TPlotvane_Data &record,
                                       BackupPolicy backups = BackupPolicy::Rotate);

    struct Removal
    {
        std::vector<std::string> errors; // one for each screenplay that could not be removed
        bool openRemoved = false;        // the open screenplay was among them: nothing is open now
    };
    // Removes the screenplays; only the first removal rotates the backups, so
    // ".bak" keeps the database as it was before them all.
    Removal Remove(const std::vector<std::string> &ids);

    // The id a new screenplay or idea gets: above every id of the database and
    // every id removed in this run, so a writer's old id never comes back.
    std::string NewScreenplayId() const;

    // --- Ideas -------------------------------------------------------------------

    // Every idea of the database that reads, in the database's order; why the
    // others do not, in `problems` when given.
    std::vector<TPlotvane_Idea> Ideas(std::vector<std::string> *problems = nullptr) const;

    struct IdeaStoring
    {
        bool ok = true;
        std::string error;
        // The ids the added ideas got, by their place among the lines.
        std::vector<std::pair<std::size_t, std::string>> addedIds;
    };
    // Takes what the writer did in the Ideas dialog into the database: the
    // deletions, then the edits, then the added ideas in the order of the lines,
    // one removal or store each, of which only the first rotates the backups.
    // It stops at the first that fails; what was done is then taken off
    // `changes`, so that a second try does only the rest.
    IdeaStoring StoreIdeaChanges(const std::vector<IdeaLine> &lines, IdeaChangeLists &changes);

    // --- Autosave ---------------------------------------------------------------

    AutosaveSchedule &Autosave() { return m_autosave; }

private:
    class Change;

    // A save changed the object `id`.
    void NoteChange(const std::string &id);
    StoryDbResult StoreOneIdea(const TPlotvane_Idea &idea, bool &rotated, Change &change);
    StoryDbResult StoreScreenplayRecord(const TPlotvane_Data &record, BackupPolicy backups, Change &change);
    // Takes the opened database as the one held, and the file's identity with it.
    void Hold(StoryDatabaseOpening &opened);

    std::filesystem::path m_folder;
    HeldStoryDatabase m_database;
    std::optional<StoryFileIdentity> m_identity; // of the file the held text was read from or written to
    std::set<std::pair<std::string, std::string>> m_unreadable; // kind and id, as read and not stored since
    bool m_unreadableToKeep = false; // parts do not read, and the file is not yet kept aside
    std::function<void(const DocumentNotice &)> m_tell;
    std::uint64_t m_loads = 0;
    std::unordered_map<std::string, std::uint64_t> m_changes; // by id, since the last load
    TPlotvane_Data m_saved;
    ScreenplayInformation m_information;
    bool m_open = false;
    bool m_storing = false;
    bool m_answeredForRoad = false;
    std::int64_t m_highestRemovedId = 0;
    AutosaveSchedule m_autosave;
};

} // namespace pv
