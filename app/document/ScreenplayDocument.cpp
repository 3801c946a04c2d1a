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
    m_databaseText = opened ? std::move(opened.text) : std::string();
    opened.text.clear();
    m_index = IndexStoryDatabase(m_databaseText);
    ++m_loads;
    m_changes.clear();
    return opened;
}

ScreenplayDocument::ObjectMark ScreenplayDocument::MarkOf(const std::string &id) const
{
    const auto changed = m_changes.find(id);
    return {m_loads, changed == m_changes.end() ? 0 : changed->second};
}

void ScreenplayDocument::TextChanged(const std::string &id)
{
    m_index = IndexStoryDatabase(m_databaseText);
    ++m_changes[id];
}

TPlotvane_Data ScreenplayDocument::OpenScreenplay(const std::string &id, std::string *problem)
{
    // A screenplay that does not read keeps no id, so that a later store adds
    // the screen as a new screenplay and never writes over the unreadable one.
    TPlotvane_Data record;
    const ObjectSpan *span = FindObject(m_index, kScreenplayKind, id);
    ParseScreenplayObject(span ? ObjectText(m_databaseText, *span) : std::string(), id, record, problem);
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
    m_storing = true;
    StoryDbResult stored = StoreScreenplay(m_folder, m_databaseText, m_index, record);
    m_storing = false;
    if (!stored)
        return stored;
    m_databaseText = std::move(stored.savedText);
    stored.savedText.clear();
    TextChanged(stored.id);
    m_saved = record;
    m_saved.sID = stored.id;
    m_saved.bDirty = false;
    return stored;
}

ScreenplayDocument::Removal ScreenplayDocument::Remove(const std::vector<std::string> &ids)
{
    Removal removal;
    bool rotated = false;
    for (const std::string &id : ids) {
        TPlotvane_Data removed;
        removed.sID = id;
        StoryDbResult result = RemoveScreenplay(m_folder, m_databaseText, m_index, removed,
                                                rotated ? BackupPolicy::Keep : BackupPolicy::Rotate);
        if (!result) {
            removal.errors.push_back(std::move(result.error));
            continue;
        }
        rotated = true;
        m_databaseText = std::move(result.savedText);
        TextChanged(id);
        m_highestRemovedId = std::max(m_highestRemovedId, ParseInt64(id).value_or(0));
        if (m_open && id == m_saved.sID)
            removal.openRemoved = true;
    }
    if (removal.openRemoved)
        Close();
    return removal;
}

std::string ScreenplayDocument::NewScreenplayId() const
{
    const std::int64_t next = ParseInt64(NextObjectID(m_databaseText)).value_or(kLowestFreeObjectId);
    return std::to_string(std::max(next, m_highestRemovedId + 1));
}

} // namespace pv
