/*
 * Builds screenplay and idea objects for the story database text and reads them back into records.
 * Two tables pair each attribute name with a record field accessor or a fixed value: BuildObject
 * walks a table to write one line per entry, and ParseObject walks the same table to fill fields
 * from an AttributeValues read of the object. IndexStoryDatabase scans the text once into
 * ObjectSpans, which FindObject, ObjectText, ListIDs, GetObject and SharedObjectIds all work from.
 * Reading always passes through CheckObject first, which parses the object inside a plist frame in
 * a per-thread buffer that is reused between calls.
 */
#include "storydb/StoryDbObjects.h"

#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"
#include "storydb/RecordFields.h"
#include "storydb/StoryDbFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <map>

namespace pv {
namespace {

// A table entry holds a name, an accessor and a fixed value; an entry with a null accessor writes
// its fixed value and is skipped when a record is read.
template<class Record>
using AttributeField = fields::Field<Record>;
using fields::ActI;
using fields::ActIINo;
using fields::ActIIYes;
using fields::IdeaText;
using fields::Text;

using D = TPlotvane_Data;

// A screenplay's attributes in the order they are written.
constexpr std::array<AttributeField<D>, 69> kScreenplayAttributes{{
    {"warrioryes9", &ActIIYes<8>},   {"warrioryes8", &ActIIYes<7>},
    {"warrioryes14", &ActIIYes<13>}, {"warrioryes13", &ActIIYes<12>},
    {"warrioryes12", &ActIIYes<11>}, {"warrioryes11", &ActIIYes<10>},
    {"warrioryes10", &ActIIYes<9>},  {"warriorno9", &ActIINo<8>},
    {"warriorno8", &ActIINo<7>},     {"warriorno14", &ActIINo<13>},
    {"warriorno13", &ActIINo<12>},   {"warriorno12", &ActIINo<11>},
    {"warriorno11", &ActIINo<10>},   {"warriorno10", &ActIINo<9>},
    {"warriorlevel", nullptr, "14"},
    {"wandereryes7", &ActIIYes<6>},  {"wandereryes6", &ActIIYes<5>},
    {"wandereryes5", &ActIIYes<4>},  {"wandereryes4", &ActIIYes<3>},
    {"wandereryes3", &ActIIYes<2>},  {"wandereryes2", &ActIIYes<1>},
    {"wandereryes1", &ActIIYes<0>},  {"wandererno1", &ActIINo<0>},
    {"wandererno2", &ActIINo<1>},    {"wandererno3", &ActIINo<2>},
    {"wandererno4", &ActIINo<3>},    {"wandererno5", &ActIINo<4>},
    {"wandererno6", &ActIINo<5>},    {"wandererno7", &ActIINo<6>},
    {"wandererlevel", nullptr, "14"},
    {"theformula", &Text<&D::sFormula>},
    {"projstatus", &Text<&D::sStatus>},
    {"projname", &Text<&D::sName>},
    {"projgenre", &Text<&D::sGenre>},
    {"projdate", &Text<&D::sStartDate>},
    {"projauthor", &Text<&D::sAuthor>},
    {"projnotes", &Text<&D::sNotes>},
    {"orphanlevel", nullptr, "13"},
    {"orphan9", &ActI<8>},  {"orphan8", &ActI<7>},   {"orphan7", &ActI<6>},
    {"orphan6", &ActI<5>},  {"orphan5", &ActI<4>},   {"orphan4", &ActI<3>},
    {"orphan3", &ActI<2>},  {"orphan2", &ActI<1>},   {"orphan12", &ActI<11>},
    {"orphan11", &ActI<10>}, {"orphan10", &ActI<9>}, {"orphan1", &ActI<0>},
    {"martyrno", &Text<&D::sNo>},
    {"martyrlevel", nullptr, "4"},
    {"martyrfinalyes", &Text<&D::sFinalYes>},
    {"martyrbigno", &Text<&D::sBigNo>},
    {"martyrbigyes", &Text<&D::sBigYes>},
    {"formulalevel", nullptr, "1"},
    {"ideaoverview", &Text<&D::sOverview>},
    {"ideasource", &Text<&D::sSource>},
    {"centralquestion", &Text<&D::sCentralQuestion>},
    {"archwarrior", &Text<&D::sWarrior>},
    {"archwanderer", &Text<&D::sWanderer>},
    {"archorphan", &Text<&D::sOrphan>},
    {"archmartyr", &Text<&D::sMartyr>},
    {"archlevel", nullptr, "4"},
    {"answhostops", &Text<&D::sStopHim>},
    {"ansmaincharacter", &Text<&D::sMainCharacter>},
    {"ansaccomplish", &Text<&D::sAccomplish>},
    {"anslevel", nullptr, "4"},
    {"ansfails", &Text<&D::sFails>},
}};

// Ideas are written with these three attributes in this order; HoldsEachAttributeOnce also needs
// exactly these three names, once each, for an idea to count as whole.
constexpr std::array<AttributeField<TPlotvane_Idea>, 3> kIdeaAttributes{{
    {"junktype", &IdeaText<&TPlotvane_Idea::sType>},
    {"junknotes", &IdeaText<&TPlotvane_Idea::sNotes>},
    {"junkdate", &IdeaText<&TPlotvane_Idea::sDate>},
}};

bool IsDateAttribute(std::string_view name)
{
    // The type comes from the name alone; a date field is written as StoryDateNumber of its text
    // and read back through StoryDateText.
    return AttributeType(name) == "date";
}

template<class Record, std::size_t N>
std::string BuildObject(std::string_view kind, const Record &source,
                        const std::array<AttributeField<Record>, N> &attributes, std::size_t *dropped)
{
    // The field accessors hand out a changeable reference; nothing here writes
    // through it, and a copy of a record with megabytes of text would cost.
    Record &record = const_cast<Record &>(source);
    // The reservation allows each line its name, 64 bytes for tags and indentation, and a quarter
    // more than the value for entities; a 400-byte value named "projnotes" reserves 9 + 64 + 500 =
    // 573 bytes.
    std::size_t size = 0;
    for (const AttributeField<Record> &attribute : attributes)
        size += attribute.name.size() + 64 + (attribute.field ? attribute.field(record).size() * 5 / 4 : 0);
    std::string object;
    object.reserve(size);
    // Built objects break lines with LF alone, values included.
    object += "    " + ObjectStartLine(kind, record.sID) + "\n";
    for (const AttributeField<Record> &attribute : attributes) {
        std::string dateNumber;
        // `value` is a view, so the date digits live in dateNumber, which lasts until the line has
        // been appended.
        std::string_view value = attribute.fixedValue;
        if (attribute.field && IsDateAttribute(attribute.name))
            value = dateNumber = std::to_string(StoryDateNumber(attribute.field(record)));
        else if (attribute.field)
            value = attribute.field(record);
        // A character XML cannot hold would keep the whole object from reading back.
        std::string storable;
        // A copy is made only when something must be dropped, so most values go straight from the
        // record; `storable` keeps the filtered bytes alive behind `value`.
        if (platform::HoldsNonXmlCharacters(value)) {
            storable = value;
            const std::size_t count = platform::DropNonXmlCharacters(storable);
            if (dropped)
                *dropped += count;
            value = storable;
        }
        AppendAttributeLine(object, attribute.name, value, LineBreaks::LfOnly);
        object += '\n';
    }
    object += "    </object>\n";
    return object;
}

std::string ListIDs(std::string_view text, std::string_view kind)
{
    std::string ids;
    // IndexStoryDatabase yields spans in text order, so an id held by two objects of the kind is
    // listed twice.
    for (const ObjectSpan &span : IndexStoryDatabase(text).objects)
        if (span.kind == kind)
            ids += span.id + ",";
    return ids;
}

std::string GetObject(std::string_view text, std::string_view kind, std::string_view id)
{
    const StoryDbIndex index = IndexStoryDatabase(text);
    // FindObject returns the last object with that kind and id.
    const ObjectSpan *span = FindObject(index, kind, id);
    return span ? ObjectText(text, *span) : std::string();
}

constexpr std::string_view kAttributeStart = "<attribute ";
constexpr std::string_view kAttributeEnd = "</attribute>";

// Every attribute begins a line of its own, however the object text ran its lines together.
std::string OneAttributePerLine(std::string_view objectText)
{
    // ObjectText leaves lines ending in an end tag without a break, so attributes run together.
    // The first pass puts CR LF after every end tag and the second puts it before every start tag.
    // The empty lines this adds between attributes fall outside every value and are skipped.
    std::string text = ReplaceAll(objectText, kAttributeEnd, std::string(kAttributeEnd) + "\r\n");
    return ReplaceAll(text, kAttributeStart, "\r\n" + std::string(kAttributeStart));
}

// The property-list frame that an object must fit into to count as well formed.
constexpr std::string_view kCheckFrameStart = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                              R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
                                              R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"
                                              R"(<plist version="1.0"><dict>)";
constexpr std::string_view kCheckFrameEnd = "</dict></plist>";

// Where the framed object is checked, kept from check to check: memory fresh
// from the system costs a fault a page, which for an object of megabytes costs
// far more than the check itself. One grown past a few megabytes is let go.
std::string &CheckBuffer()
{
    // thread_local gives each thread its own buffer, so checks on different threads never share
    // one.
    thread_local std::string buffer;
    return buffer;
}
// 8 << 20 is 8,388,608 bytes.
constexpr std::size_t kCheckBufferKept = std::size_t{8} << 20;

bool CheckObject(std::string_view objectText, std::string *problem)
{
    // Parsed where it stands, and nothing kept of it: whether it is well
    // formed is all that is asked, the values are read from the text.
    std::string &framed = CheckBuffer();
    framed.clear();
    framed.reserve(kCheckFrameStart.size() + objectText.size() + kCheckFrameEnd.size());
    // The frame gives the object a prolog and a root element to nest in, so the parse fails when
    // the object's tags do not close inside it.
    framed.append(kCheckFrameStart).append(objectText).append(kCheckFrameEnd);
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(framed.data(), framed.size(), pugi::parse_minimal);
    // A buffer grown past the limit is freed so that one huge object does not hold that memory for
    // the thread's life; a smaller one keeps its capacity for the next check.
    if (framed.capacity() > kCheckBufferKept)
        std::string().swap(framed);
    if (result)
        return true;
    if (problem)
        *problem = "The Plotvane file could not load. The error is " + std::string(result.description())
                   + " (at character " + std::to_string(result.offset) + ")";
    return false;
}

bool EraseFirst(std::string &text, std::string_view part)
{
    // Only the first occurrence is removed; the result tells whether there was one.
    const std::size_t at = text.find(part);
    if (at == std::string::npos)
        return false;
    text.erase(at, part.size());
    return true;
}

// Fills the record's stored fields; false, with the record untouched, for an
// object that is not well formed.
template<class Record, std::size_t N>
bool ParseObject(std::string_view objectText, Record &record,
                 const std::array<AttributeField<Record>, N> &attributes, std::string *problem)
{
    // No field is written before this check passes, which is what leaves the record untouched when
    // the object is not well formed.
    if (!CheckObject(objectText, problem))
        return false;
    const AttributeValues values(objectText);
    for (const AttributeField<Record> &attribute : attributes) {
        if (!attribute.field)
            continue;
        // An attribute absent from the object gives an empty value, so the field is replaced
        // rather than kept.
        const std::string value = values.Value(attribute.name);
        attribute.field(record) = IsDateAttribute(attribute.name) ? StoryDateText(value) : value;
    }
    return true;
}

// Whether the object holds each attribute of the table once, and no other.
template<class Record, std::size_t N>
bool HoldsEachAttributeOnce(std::string_view object, const std::array<AttributeField<Record>, N> &attributes)
{
    // Every start tag is counted by its lower-cased name. A name not in the table makes the map
    // larger than N, a missing one fails the lookup, and a repeated one counts 2; an idea with an
    // extra "foo" attribute gives four names against N = 3 and is rejected.
    std::map<std::string, int, std::less<>> counts;
    for (std::size_t at = object.find(kAttributeStart); at != std::string_view::npos;
         at = object.find(kAttributeStart, at + 1)) {
        const std::size_t tagEnd = object.find('>', at);
        if (tagEnd == std::string_view::npos)
            return false;
        ++counts[LowerText(GetTagAttribute(object.substr(at, tagEnd - at), "name"))];
    }
    return counts.size() == N && std::all_of(attributes.begin(), attributes.end(), [&](const auto &attribute) {
               const auto found = counts.find(attribute.name);
               return found != counts.end() && found->second == 1;
           });
}

} // namespace

// The bytes up to and including each start tag's '>' are tag text and must hold no NUL. The bytes
// from there to "</attribute>" are a value and lose their NULs. Whatever follows the last value is
// checked like tag text.
std::optional<std::string> WithoutTypedNuls(std::string_view object, std::string_view kind)
{
    std::string kept;
    kept.reserve(object.size());
    std::size_t from = 0;
    for (std::size_t at = object.find(kAttributeStart); at != std::string_view::npos;
         at = object.find(kAttributeStart, at + 1)) {
        const std::size_t valueBegin = object.find('>', at);
        // When no '>' follows, valueEnd is npos as well, so a missing '>' and a missing end tag
        // both end in nothing.
        const std::size_t valueEnd = valueBegin == std::string_view::npos ? valueBegin
                                                                          : object.find(kAttributeEnd, valueBegin);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view before = object.substr(from, valueBegin + 1 - from);
        if (before.find('\0') != std::string_view::npos)
            return std::nullopt;
        kept += before;
        for (const char c : object.substr(valueBegin + 1, valueEnd - valueBegin - 1))
            if (c != '\0')
                kept += c;
        // The next search starts at the end tag, past the value, and that end tag begins the next
        // stretch of tag text.
        from = valueEnd;
        at = valueEnd;
    }
    const std::string_view rest = object.substr(from);
    if (rest.find('\0') != std::string_view::npos)
        return std::nullopt;
    kept += rest;
    // Any kind other than screenplay or idea is never whole.
    const bool whole = kind == kScreenplayKind ? HoldsEachAttributeOnce(kept, kScreenplayAttributes)
                       : kind == kIdeaKind     ? HoldsEachAttributeOnce(kept, kIdeaAttributes)
                                               : false;
    // The check runs on the kept bytes as ObjectText lays them out, using a closed span over the
    // whole of `kept`, the same form ParseObject receives.
    if (!whole || !CheckObject(ObjectText(kept, {std::string(kind), {}, 0, kept.size(), true}), nullptr))
        return std::nullopt;
    return kept;
}

StoryDbIndex IndexStoryDatabase(std::string_view text)
{
    StoryDbIndex index;
    // Only trimmed lines that begin with '<' matter. A start line, a "</database>" line and an
    // "</object>" line each end the object that is open.
    ObjectSpan *open = nullptr; // the object whose end line is still to come
    ForEachLine(text, [&](const TextLine &span) {
        const std::string_view line = TrimView(span.text);
        if (line.empty() || line.front() != '<')
            return;
        if (StartsWithNoCase(line, "</database>")) {
            // The open object ends where this line begins and stays unclosed. A later
            // "</database>" line overwrites `closing`, so the last one wins.
            if (open)
                open->end = span.begin;
            open = nullptr;
            index.closing = span.begin;
            return;
        }
        if (auto start = ParseObjectStart(line)) {
            if (open)
                open->end = span.begin;
            index.objects.push_back({std::move(start->kind), std::move(start->id), span.begin,
                                     span.next, false});
            open = &index.objects.back();
            return;
        }
        if (open && StartsWithNoCase(line, "</object>")) {
            // span.next takes in the end line's own line break; an "</object>" line with no object
            // open is ignored.
            open->end = span.next;
            open->closed = true;
            open = nullptr;
        }
    });
    // An object still open when the text runs out reaches the end of the text.
    if (open)
        open->end = text.size();
    return index;
}

const ObjectSpan *FindObject(const StoryDbIndex &index, std::string_view kind, std::string_view id)
{
    // Searching from the back returns the last of several objects that share a kind and id.
    for (auto span = index.objects.rbegin(); span != index.objects.rend(); ++span)
        if (span->kind == kind && span->id == id)
            return &*span;
    return nullptr;
}

std::vector<SharedObjectId> SharedObjectIds(const StoryDbIndex &index)
{
    // The keys are views into the index's strings, which outlive the map.
    std::map<std::pair<std::string_view, std::string_view>, int> counts;
    std::vector<SharedObjectId> shared;
    for (const ObjectSpan &span : index.objects) {
        if (span.kind != kScreenplayKind && span.kind != kIdeaKind)
            continue;
        // Adding only when the count reaches exactly 2 lists an id once, however many further
        // copies follow: with three objects of id 112, it is added at the second and not at the
        // third.
        if (++counts[{span.kind, span.id}] == 2)
            shared.push_back({span.kind, span.id});
    }
    return shared;
}

std::string ObjectText(std::string_view text, const ObjectSpan &span)
{
    std::string object;
    object.reserve(span.end - span.begin);
    ForEachLine(text.substr(span.begin, span.end - span.begin), [&](const TextLine &lineSpan) {
        const std::string_view line = TrimView(lineSpan.text);
        object += line;
        // The comparison is done in lower case so that "<OBJECT " also matches. The attributes
        // then follow the start line and one another without breaks, while the lines inside a
        // multi-line value keep their CR LF.
        const std::string lower = LowerText(line);
        if (!Contains(lower, "<object ") && !Contains(lower, "</attribute>"))
            object += "\r\n";
    });
    return object;
}

std::string BuildScreenplayObject(const TPlotvane_Data &record, std::size_t *dropped)
{
    return BuildObject(kScreenplayKind, record, kScreenplayAttributes, dropped);
}

std::string BuildIdeaObject(const TPlotvane_Idea &idea, std::size_t *dropped)
{
    return BuildObject(kIdeaKind, idea, kIdeaAttributes, dropped);
}

std::string ListScreenplayIDs(std::string_view text)
{
    return ListIDs(text, kScreenplayKind);
}

std::string ListIdeaIDs(std::string_view text)
{
    return ListIDs(text, kIdeaKind);
}

std::string GetScreenplayObject(std::string_view text, std::string_view id)
{
    return GetObject(text, kScreenplayKind, id);
}

std::string GetIdeaObject(std::string_view text, std::string_view id)
{
    return GetObject(text, kIdeaKind, id);
}

AttributeValues::AttributeValues(std::string_view objectText)
{
    const std::string text = OneAttributePerLine(objectText);
    // The pointer refers into a map node, and map nodes do not move when other names are inserted.
    std::string *openValue = nullptr; // the value whose closing tag is still to come
    for (std::string_view rawLine : SplitLines(text)) {
        std::string line(TrimView(rawLine));
        if (openValue) {
            const bool closed = EraseFirst(line, kAttributeEnd);
            *openValue += line + "\r\n";
            if (closed)
                openValue = nullptr;
            continue;
        }
        if (!StartsWith(line, kAttributeStart))
            continue;
        // The name counts only inside the start tag, never in the value after it.
        const std::size_t tagEnd = line.find('>');
        if (tagEnd == std::string::npos)
            continue;
        const std::string name = LowerText(GetTagAttribute(line.substr(0, tagEnd), "name"));
        // operator[] reuses an existing entry, so a second attribute of the same name appends its
        // value to the first.
        std::string &value = m_rawValues[name];
        std::string rest = line.substr(tagEnd + 1);
        if (!EraseFirst(rest, kAttributeEnd))
            openValue = &value;
        value += rest + "\r\n";
    }
}

std::string AttributeValues::Value(std::string_view name) const
{
    const auto found = m_rawValues.find(LowerText(name));
    if (found == m_rawValues.end())
        return {};
    // Trim removes the CR LF added after the last line; then entities are decoded, and characters
    // XML cannot hold are dropped.
    std::string value = UnescapeXmlText(Trim(found->second));
    platform::DropNonXmlCharacters(value);
    return value;
}

std::string GetAttributeValue(std::string_view objectText, std::string_view name)
{
    return AttributeValues(objectText).Value(name);
}

bool IsWellFormedObject(std::string_view objectText, std::string *problem)
{
    return CheckObject(objectText, problem);
}

bool ParseScreenplayObject(std::string_view objectText, std::string_view id,
                           TPlotvane_Data &record, std::string *problem)
{
    // Parsing into a copy means a failure changes nothing but bFailed. On success sID is the given
    // id with every "z" removed ("z112" gives "112"), and sIdeas is emptied.
    TPlotvane_Data parsed = record;
    if (!ParseObject(objectText, parsed, kScreenplayAttributes, problem)) {
        record.bFailed = true;
        return false;
    }
    parsed.bFailed = false;
    parsed.sID = ReplaceAll(id, "z", "");
    parsed.sIdeas.clear();
    record = std::move(parsed);
    return true;
}

bool ParseIdeaObject(std::string_view objectText, std::string_view id, TPlotvane_Idea &idea,
                     std::string *problem)
{
    TPlotvane_Idea parsed = idea;
    if (!ParseObject(objectText, parsed, kIdeaAttributes, problem)) {
        idea.bFailed = true;
        return false;
    }
    parsed.bFailed = false;
    // An idea keeps its id exactly as given; no "z" is removed here.
    parsed.sID = std::string(id);
    idea = std::move(parsed);
    return true;
}

} // namespace pv
