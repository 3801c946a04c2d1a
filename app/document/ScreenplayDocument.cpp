#include "app/document/ScreenplayDocument.h"

#include "common/uPvcStr.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/StoryDbObjects.h"

#include <algorithm>
#include <utility>

namespace pv {
namespace {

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

ScreenplayInformation InformationOf(const TPlotvane_Data &record)
{
    ScreenplayInformation information;
    for (const auto &[mine, theirs] : kInformationFields)
        information.*mine = record.*theirs;
    return information;
}

AutosaveSchedule::AutosaveSchedule(bool enabled, std::int64_t intervalMs, std::int64_t nowMs)
    : m_enabled(enabled), m_intervalMs(intervalMs), m_lastSaveMs(nowMs)
{}

bool AutosaveSchedule::Due(std::int64_t nowMs, bool screenplayOpen, bool blocked)
{
    if (!m_enabled || blocked || !screenplayOpen || nowMs - m_lastSaveMs <= m_intervalMs)
        return false;
    m_lastSaveMs = nowMs;
    return true;
}

StoryDatabaseOpening ScreenplayDocument::Load(const std::filesystem::path &folder)
{
    m_folder = folder;
    StoryDatabaseOpening opened = OpenStoryDatabase(folder);
    m_database.text = opened ? std::move(opened.text) : std::string();
    opened.text.clear();
    m_database.index = IndexStoryDatabase(m_database.text);
    m_database.laidOut = false;
    ++m_loads;
    m_changes.clear();
    return opened;
}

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
        if (span.kind == kScreenplayKind && ParseScreenplayObject(ObjectText(m_database.text, span), span.id, record))
            names.push_back(std::move(record.sName));
    }
    return names;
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
    ParseScreenplayObject(span ? ObjectText(m_database.text, *span) : std::string(), id, record, problem);
    m_saved = record;
    m_information = InformationOf(record);
    m_open = true;
    return record;
}

TPlotvane_Data ScreenplayDocument::StartNewScreenplay()
{
    TPlotvane_Data record;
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
    m_saved.bDirty = true;
}

bool ScreenplayDocument::Differs(const TPlotvane_Data &screen) const
{
    return m_saved.bDirty || !SameStoryRecord(screen, m_saved);
}

StoryDbResult ScreenplayDocument::Store(const TPlotvane_Data &screen)
{
    TPlotvane_Data record = screen;
    if (record.sID.empty())
        record.sID = NewScreenplayId();
    StoryDbResult stored = StoreOtherScreenplay(record);
    if (!stored)
        return stored;
    m_saved = record;
    m_saved.sID = stored.id;
    m_saved.bDirty = false;
    return stored;
}

StoryDbResult ScreenplayDocument::StoreOtherScreenplay(const TPlotvane_Data &record, BackupPolicy backups)
{
    m_storing = true;
    StoryDbResult stored = StoreScreenplay(m_folder, m_database, record, backups);
    m_storing = false;
    if (stored)
        NoteChange(stored.id);
    return stored;
}

ScreenplayDocument::Removal ScreenplayDocument::Remove(const std::vector<std::string> &ids)
{
    Removal removal;
    bool rotated = false;
    for (const std::string &id : ids) {
        StoryDbResult result = RemoveScreenplay(m_folder, m_database, id,
                                                rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
        if (!result) {
            removal.errors.push_back(std::move(result.error));
            continue;
        }
        rotated = true;
        NoteChange(id);
        m_highestRemovedId = std::max(m_highestRemovedId, ParseInt64(id).value_or(0));
        if (m_open && id == m_saved.sID)
            removal.openRemoved = true;
    }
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
        if (ParseIdeaObject(ObjectText(m_database.text, span), span.id, idea, &problem))
            ideas.push_back(std::move(idea));
        else if (problems)
            problems->push_back(std::move(problem));
    }
    return ideas;
}

StoryDbResult ScreenplayDocument::StoreOneIdea(const TPlotvane_Idea &idea, bool &rotated)
{
    StoryDbResult stored = StoreIdea(m_folder, m_database, idea, rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
    if (stored) {
        rotated = true;
        NoteChange(stored.id);
    }
    return stored;
}

ScreenplayDocument::IdeaStoring ScreenplayDocument::StoreIdeaChanges(const std::vector<IdeaLine> &lines,
                                                                      IdeaChangeLists &changes)
{
    IdeaStoring storing;
    bool rotated = false;
    const auto failed = [&](std::string error) {
        storing.ok = false;
        storing.error = std::move(error);
        return storing;
    };
    while (!changes.deletedIds.empty()) {
        const std::string id = changes.deletedIds.front();
        // An idea added and deleted again in the dialog was never stored.
        if (id != kNewIdeaId && FindObject(m_database.index, kIdeaKind, id)) {
            StoryDbResult removed = RemoveIdea(m_folder, m_database, id,
                                               rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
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
            if (const StoryDbResult stored = StoreOneIdea(idea, rotated); !stored)
                return failed(stored.error);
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
            const StoryDbResult stored = StoreOneIdea(idea, rotated);
            if (!stored)
                return failed(stored.error);
            storing.addedIds.emplace_back(at, stored.id);
        }
        changes.added = false;
    }
    return storing;
}

std::string ScreenplayDocument::NewScreenplayId() const
{
    const std::int64_t next = ParseInt64(NextObjectID(m_database.text)).value_or(kLowestFreeObjectId);
    return std::to_string(std::max(next, m_highestRemovedId + 1));
}

} // namespace pv
