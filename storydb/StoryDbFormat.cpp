#include "storydb/StoryDbFormat.h"

#include "common/uPvcDate.h"
#include "common/uPvcStr.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace pv {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Store constants. They identify the store format, not a user's database, and are
// the same in every database this program writes.
constexpr std::string_view kStoreUuid = "B11BA920-4040-3231-7FD0-5D0755109913";
constexpr std::string_view kJunkModelHash = "963k93wC3q0bUVDiEHRo4kU6DhtC/Uo6kpFWRB4yF78=";
constexpr std::string_view kProjectsModelHash = "HBnsmbKJgS2LRdtmC9pJeNx+5JfvdIep7XfN5fBRG7Q=";
constexpr std::string_view kWebAddress = "https://www.plotvane.example/";

struct TemplateLine
{
    int blanks;
    std::string_view text;
};

// A new database, as a table of (leading blanks, text). Text split across
// entries is joined on one line.
constexpr std::array<TemplateLine, 43> kTemplate{{
    {0, R"(<?xml version="1.0" standalone="yes"?>)"},
    {0, R"(<!DOCTYPE database SYSTEM "file:///System/Library/DTDs/CoreData.dtd">)"},
    {0, "<database>"},
    {4, "<databaseInfo>"},
    {8, "<version>134481920</version>"},
    {8, ""}, // UUID, filled in below
    {8, "<nextObjectID>112</nextObjectID>"},
    {8, "<metadata>"},
    {12, R"(<plist version="1.0">)"},
    {16, "<dict>"},
    {20, "<key>NSPersistenceFrameworkVersion</key>"},
    {20, "<integer>641</integer>"},
    {20, "<key>NSStoreModelVersionHashes</key>"},
    {20, "<dict>"},
    {24, "<key>Junk</key>"},
    {24, "<data>"},
    {28, kJunkModelHash},
    {24, "</data>"},
    {24, "<key>Projects</key>"},
    {24, "<data>"},
    {28, kProjectsModelHash},
    {24, "</data>"},
    {20, "</dict>"},
    {20, "<key>NSStoreModelVersionHashesVersion</key>"},
    {20, "<integer>3</integer>"},
    {20, "<key>NSStoreModelVersionIdentifiers</key>"},
    {20, "<array>"},
    {24, "<string></string>"},
    {20, "</array>"},
    {16, "</dict>"},
    {12, "</plist>"},
    {8, "</metadata>"},
    {4, "</databaseInfo>"},
    {4, R"(<object type="JUNK" id="z111">)"},
    {8, R"(<attribute name="junktype" type="string">Website</attribute>)"},
    {8, R"(<attribute name="junknotes" type="string">Plotvane's home on the web:)"},
    {0, ""},
    {0, kWebAddress},
    {0, ""},
    {0, "Check out the online discussion forums for Plotvane.</attribute>"},
    {8, R"(<attribute name="junkdate" type="date">246429084.83396500349044799805</attribute>)"},
    {4, "</object>"},
    {0, "</database>"},
}};
constexpr std::size_t kTemplateUuidLine = 5;

std::string Blanks(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

// ---- re-layout -------------------------------------------------------------

enum class Region { BeforeInfo, Info, Objects };

// Indentation levels (four blanks each) inside the information block follow the
// nesting of its tags.
class InfoBlockIndenter
{
public:
    int LevelOf(std::string_view line)
    {
        if (!StartsWith(line, "<"))
            return 0;
        if (StartsWith(line, "</"))
            m_depth = std::max(0, m_depth - 1);
        const int level = m_depth;
        if (!Contains(line, "</"))
            ++m_depth;
        return level;
    }

private:
    int m_depth = 0;
};

// Inside the object region the level follows from the kind of line alone.
int ObjectRegionLevel(std::string_view line, int previousLevel)
{
    struct Rule
    {
        std::string_view prefix;
        int level;
    };
    static constexpr std::array<Rule, 5> rules{{
        {"<attribute ", 2}, {"</attribute>", 2}, {"<object ", 1}, {"</object>", 1},
        {"</database>", 0},
    }};
    if (!StartsWith(line, "<"))
        return 0;
    for (const Rule &rule : rules)
        if (StartsWith(line, rule.prefix))
            return rule.level;
    return previousLevel;
}

// How much of a line keeps its quote entities on the way to the disk. A tag
// keeps them: its attributes' values stand between double quotes, so a
// "&quot;" turned into a plain quote there would end a value early and leave
// the object unreadable. That is an object's whole start line, and an
// attribute line's start tag; the rest of a line, the text of a value, turns
// them into plain quotes.
std::size_t QuoteEntitiesKeptUpTo(std::string_view trimmedLine)
{
    if (StartsWithNoCase(trimmedLine, "<object "))
        return trimmedLine.size();
    if (!StartsWithNoCase(trimmedLine, "<attribute "))
        return 0;
    const std::size_t tagEnd = trimmedLine.find('>');
    return tagEnd == std::string_view::npos ? trimmedLine.size() : tagEnd + 1;
}

constexpr std::string_view kQuoteEntity = "&quot;";

bool Holds(std::string_view text, std::size_t at, std::string_view part)
{
    return text.substr(at, part.size()) == part;
}

// The first of `Bytes` at or after `from`, or the text's size. Sixteen bytes
// are looked at together: in prose with entities a special byte comes every
// few words, too often for a library call per search to pay.
template <char... Bytes>
std::size_t FindFirstOfBytes(std::string_view text, std::size_t from)
{
    std::size_t at = from;
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + at));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
        if (const int found = _mm_movemask_epi8(hits))
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    for (; at < text.size(); ++at)
        if (((text[at] == Bytes) || ...))
            return at;
    return text.size();
}

// The first "&" at or after `from`, or npos.
std::size_t FindAmpersand(std::string_view text, std::size_t from)
{
    const std::size_t at = FindFirstOfBytes<'&'>(text, from);
    return at < text.size() ? at : std::string_view::npos;
}

// Appends a trimmed line as it goes to the disk: "&quot;" as a plain double
// quote (except where kept) and every other "&" as \u2600. Whether a quote
// entity was turned, so that the line no longer reads back as it stands.
bool PutDiskContent(std::string &disk, std::string_view line, std::size_t quotesKeptUpTo)
{
    bool turned = false;
    std::size_t from = 0;
    for (std::size_t amp = FindAmpersand(line, 0); amp != std::string_view::npos; amp = FindAmpersand(line, from)) {
        disk.append(line.substr(from, amp - from));
        const bool quote = amp >= quotesKeptUpTo && Holds(line, amp, kQuoteEntity);
        disk.append(quote ? std::string_view("\"") : kStoredAmpersand);
        from = amp + (quote ? kQuoteEntity.size() : 1);
        turned = turned || quote;
    }
    disk.append(line.substr(from));
    return turned;
}

// Appends a trimmed line as it reads back from its disk form: a turned quote
// entity as a double quote and a \u2600 of the text as "&".
void PutLoadedContent(std::string &loaded, std::string_view line, std::size_t quotesKeptUpTo)
{
    std::size_t from = 0;
    for (std::size_t next = FindEither(line, 0, '&', '\\'); next != std::string_view::npos;
         next = FindEither(line, next, '&', '\\')) {
        std::string_view replaced;
        if (line[next] == '&' && next >= quotesKeptUpTo && Holds(line, next, kQuoteEntity))
            replaced = kQuoteEntity;
        else if (line[next] == '\\' && Holds(line, next, kStoredAmpersand))
            replaced = kStoredAmpersand;
        if (replaced.empty()) {
            ++next;
            continue;
        }
        loaded.append(line.substr(from, next - from));
        loaded.push_back(line[next] == '&' ? '"' : '&');
        next = from = next + replaced.size();
    }
    loaded.append(line.substr(from));
}

// What the loaded form of pieces of `size` bytes is given at once. It outgrows
// them by a byte for each line that ends in LF alone, as every line of a built
// object does, and by indentation a hand-edited line lacked; a string that grew
// past its room would copy the whole database into a block of twice its size.
std::size_t LoadedFormRoom(std::size_t size)
{
    return size + size / 8 + 64;
}

// The loaded form of the text, made mostly of runs of the pieces themselves: a
// text that was saved before reads back as it stands, but for the lines that
// changed, so those runs are copied whole rather than line by line.
class LoadedFormWriter
{
public:
    LoadedFormWriter(std::string &text, std::size_t expected) : m_text(text) { m_text.reserve(expected); }

    void StartPiece(std::string_view piece)
    {
        FlushRun();
        m_piece = piece;
        m_backslashes.emplace(piece, '\\');
    }

    // Whether the trimmed `line` of the piece reads back from its disk form as
    // it stands in the text.
    bool ReadsBackUnchanged(std::string_view line, bool quotesTurned)
    {
        const auto end = static_cast<std::size_t>(line.data() - m_piece.data()) + line.size();
        return !quotesTurned && m_backslashes->From(static_cast<std::size_t>(line.data() - m_piece.data())) >= end;
    }

    // The line, after a line break unless it is the first, with `blanks` in
    // front: copied from the piece where it stands there in that form.
    void PutLine(const TextLine &raw, std::string_view line, std::size_t blanks, bool firstLine,
                 bool unchanged, std::size_t quotesKeptUpTo)
    {
        const bool standsSo = unchanged && raw.text.size() == blanks + line.size()
                              && line.data() == raw.text.data() + blanks
                              && raw.text.substr(0, blanks).find_first_not_of(' ') == std::string_view::npos;
        if (standsSo) {
            // The run goes on when the line break in front is the one written.
            if (m_runOpen && !firstLine && m_runEnd + kCrLf.size() == raw.begin
                && Holds(m_piece, m_runEnd, kCrLf)) {
                m_runEnd = raw.begin + raw.text.size();
                return;
            }
            FlushRun();
            if (!firstLine)
                m_text.append(kCrLf);
            m_runOpen = true;
            m_runBegin = raw.begin;
            m_runEnd = raw.begin + raw.text.size();
            return;
        }
        StartWrittenLine(blanks, firstLine);
        PutLoadedContent(m_text, line, quotesKeptUpTo);
    }

    // A line written here rather than copied: the break and the blanks.
    void StartWrittenLine(std::size_t blanks, bool firstLine)
    {
        FlushRun();
        if (!firstLine)
            m_text.append(kCrLf);
        m_text.append(blanks, ' ');
    }
    void Put(std::string_view bytes) { m_text.append(bytes); }
    std::size_t Size() const { return m_text.size(); }

    void Finish() { FlushRun(); }

private:
    void FlushRun()
    {
        if (m_runOpen)
            m_text.append(m_piece.substr(m_runBegin, m_runEnd - m_runBegin));
        m_runOpen = false;
    }

    std::string &m_text;
    std::string_view m_piece;
    std::optional<NextByte> m_backslashes;
    bool m_runOpen = false;
    std::size_t m_runBegin = 0;
    std::size_t m_runEnd = 0;
};

// A byte-order mark belongs in front of a file, never in its text: the reader
// skips one there, so a first line that began with marks would read back
// different from what was saved.
std::string_view WithoutLeadingByteOrderMarks(std::string_view line)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (StartsWith(line, mark))
        line = TrimView(line.substr(mark.size()));
    return line;
}

std::string TrimmedInPlace(std::string text)
{
    const std::string_view trimmed = TrimView(text);
    if (trimmed.size() == text.size())
        return text;
    const std::size_t front = static_cast<std::size_t>(trimmed.data() - text.data());
    text.resize(front + trimmed.size());
    text.erase(0, front);
    return text;
}

// ---- dates -----------------------------------------------------------------

// Digits only: no sign, no blanks.
std::optional<int> DigitsValue(std::string_view digits)
{
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const auto value = ParseInt64(digits);
    if (!value || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

std::optional<TDateTime> ReadIsoMoment(std::string_view text)
{
    std::string compact;
    for (char c : text)
        if (c != '-' && c != 'Z' && c != 'z')
            compact.push_back(c);
    const std::size_t t = compact.find('T');
    const std::string_view date = std::string_view(compact).substr(0, t);
    if (date.size() != 8)
        return std::nullopt;
    const auto year = DigitsValue(date.substr(0, 4));
    const auto month = DigitsValue(date.substr(4, 2));
    const auto day = DigitsValue(date.substr(6, 2));
    const auto calendarDay = year && month && day ? TryEncodeDate(*year, *month, *day) : std::nullopt;
    if (!calendarDay)
        return std::nullopt;

    std::string time = t == std::string::npos ? std::string() : compact.substr(t + 1);
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (!time.empty()) {
        const std::string part = SplitAtSeparator(time, ":");
        const std::string whole = part.substr(0, part.find('.')); // fractions of a second
        const auto value = DigitsValue(whole);
        if (!value || count == 3)
            return std::nullopt;
        parts[count++] = *value;
    }
    const auto timeOfDay = TryEncodeTime(parts[0], parts[1], parts[2]);
    if (!timeOfDay)
        return std::nullopt;
    return *calendarDay + *timeOfDay;
}

std::optional<TDateTime> ReadStoryDate(std::string_view text)
{
    if (Contains(text, "T")) {
        const auto moment = ReadIsoMoment(text);
        return moment ? std::optional<TDateTime>(std::floor(*moment)) : std::nullopt;
    }
    if (auto whole = TryTextToDate(text))
        return whole;
    // A date-and-time text: the date is what stands before the first blank.
    const std::size_t blank = text.find(' ');
    if (blank != std::string_view::npos && blank >= 1)
        return TryTextToDate(text.substr(0, blank));
    return std::nullopt;
}

std::string NewStoryDatabase()
{
    std::string text;
    for (std::size_t i = 0; i < kTemplate.size(); ++i) {
        const TemplateLine &line = kTemplate[i];
        text += Blanks(line.blanks);
        if (i == kTemplateUuidLine)
            text += "<UUID>" + std::string(kStoreUuid) + "</UUID>";
        else
            text += line.text;
        text += kCrLf;
    }
    return text;
}

StoryDbLayout LayOutStoryDatabase(std::span<const std::string_view> pieces, bool withLoadedForm,
                                  std::optional<std::int64_t> highestId)
{
    StoryDbLayout layout;
    LayOutStoryDatabase(pieces, withLoadedForm, highestId, layout);
    return layout;
}

void LayOutStoryDatabase(std::span<const std::string_view> pieces, bool withLoadedForm,
                         std::optional<std::int64_t> highestIdHint, StoryDbLayout &layout,
                         std::int64_t highestIdBeside)
{
    constexpr std::string_view idLineStart = "<nextObjectID>";
    constexpr std::string_view idLineEnd = "</nextObjectID>";
    Region region = Region::BeforeInfo;
    InfoBlockIndenter infoIndenter;
    int objectLevel = 0;
    bool insideObject = false;
    bool firstLine = true;
    std::int64_t highestId = std::max(kLowestFreeObjectId - 1, highestIdBeside);
    // The next free id is known for sure only once every object has been seen;
    // the one written as the lines go is checked then, and mended when wrong.
    const std::string hintedId =
        highestIdHint ? std::to_string(NextAfter(std::max(*highestIdHint, highestId))) : std::string();
    std::vector<std::pair<std::size_t, std::size_t>> idPlaces;

    std::size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    // Room for the "&" of a long entry to become \u2600 without a copy; pages
    // that stay unused cost nothing. A buffer from an earlier save is used
    // while it has room to spare; one without is replaced by one with room for
    // a quarter more, rather than grown by doubling, so that two buffers taking
    // turns keep their size.
    std::string &disk = layout.disk;
    disk.clear();
    if (disk.capacity() < size + size / 8) {
        disk = std::string();
        disk.reserve(size + size / 4);
    }
    layout.loaded.clear();
    std::optional<LoadedFormWriter> loaded;
    if (withLoadedForm)
        loaded.emplace(layout.loaded, LoadedFormRoom(size));
    const auto layOutLine = [&](const TextLine &rawLine) {
        std::string_view line = TrimView(rawLine.text);
        if (firstLine)
            line = WithoutLeadingByteOrderMarks(line);
        // Most lines are the prose of an entry: only a tag moves the region,
        // opens or closes an object or names an id.
        const bool tagLine = StartsWith(line, "<");
        bool idLine = false;
        bool lineIsInsideObject = insideObject;
        if (tagLine) {
            NoteObjectId(line, highestId);
            // Only the database's own line is renewed; one inside an object is that object's text.
            idLine = !insideObject && StartsWith(line, idLineStart);

            if (region == Region::BeforeInfo && StartsWith(line, "<databaseInfo>"))
                region = Region::Info;
            if (region != Region::Objects && StartsWith(line, "<object "))
                region = Region::Objects;

            if (StartsWithNoCase(line, "<object "))
                insideObject = true;
            lineIsInsideObject = insideObject;
            if (StartsWithNoCase(line, "</object>"))
                insideObject = false;
        }

        // A dropped line must not count for the indentation of the next: the
        // next save would no longer see it, and lay the text out differently.
        if (line.empty() && !lineIsInsideObject)
            return;
        int level = 0;
        if (region == Region::Info)
            level = infoIndenter.LevelOf(idLine ? "<nextObjectID></nextObjectID>" : line);
        else if (region == Region::Objects)
            level = objectLevel = ObjectRegionLevel(line, objectLevel);
        const std::size_t blanks = line.empty() ? 0 : static_cast<std::size_t>(level) * 4;
        if (!firstLine)
            disk.append(kCrLf);
        disk.append(blanks, ' ');
        if (idLine) {
            disk.append(idLineStart);
            std::size_t loadedPlace = 0;
            if (loaded) {
                loaded->StartWrittenLine(blanks, firstLine);
                loaded->Put(idLineStart);
                loadedPlace = loaded->Size();
                loaded->Put(hintedId);
                loaded->Put(idLineEnd);
            }
            idPlaces.emplace_back(disk.size(), loadedPlace);
            disk.append(hintedId);
            disk.append(idLineEnd);
            firstLine = false;
            return;
        }
        const std::size_t quotesKeptUpTo = QuoteEntitiesKeptUpTo(line);
        const bool quotesTurned = PutDiskContent(disk, line, quotesKeptUpTo);
        if (loaded)
            loaded->PutLine(rawLine, line, blanks, firstLine, loaded->ReadsBackUnchanged(line, quotesTurned),
                            quotesKeptUpTo);
        firstLine = false;
    };
    for (std::string_view piece : pieces) {
        if (loaded)
            loaded->StartPiece(piece);
        ForEachLine(piece, layOutLine);
    }
    if (loaded)
        loaded->Finish();
    const std::string nextId = std::to_string(NextAfter(highestId));
    if (nextId != hintedId) {
        for (auto place = idPlaces.rbegin(); place != idPlaces.rend(); ++place) {
            layout.disk.replace(place->first, hintedId.size(), nextId);
            if (withLoadedForm)
                layout.loaded.replace(place->second, hintedId.size(), nextId);
        }
    }
    layout.disk = TrimmedInPlace(std::move(layout.disk));
    if (withLoadedForm) {
        layout.loaded = TrimmedInPlace(std::move(layout.loaded));
        layout.loaded.append(kCrLf);
    }
}

std::string RelayoutStoryDatabase(std::string_view text)
{
    return LayOutStoryDatabase(std::span<const std::string_view>(&text, 1), false).disk;
}

std::size_t PutStoredAmpersands(std::string &disk, std::string_view laidOut, std::size_t limit)
{
    std::size_t from = 0;
    while (from < laidOut.size() && disk.size() < limit) {
        const std::string_view window = laidOut.substr(from, limit - disk.size());
        const std::size_t amp = FindFirstOfBytes<'&'>(window, 0);
        disk.append(window.substr(0, amp));
        from += amp;
        if (amp < window.size()) {
            disk.append(kStoredAmpersand);
            ++from;
        }
    }
    return from;
}

std::string RestoreStoredAmpersands(std::string_view text)
{
    std::string restored(text);
    RestoreStoredAmpersandsInPlace(restored);
    return restored;
}

void RestoreStoredAmpersandsInPlace(std::string &text)
{
    // The text only shrinks: each run between two stored ampersands moves
    // forward once, and the text before the first does not move at all.
    std::size_t kept = text.find(kStoredAmpersand);
    if (kept == std::string::npos)
        return;
    std::size_t from = kept;
    while (from < text.size()) {
        text[kept++] = '&';
        from += kStoredAmpersand.size();
        std::size_t next = text.find(kStoredAmpersand, from);
        if (next == std::string::npos)
            next = text.size();
        std::memmove(text.data() + kept, text.data() + from, next - from);
        kept += next - from;
        from = next;
    }
    text.resize(kept);
}

std::optional<ObjectStart> ParseObjectStart(std::string_view trimmedLine)
{
    if (!StartsWithNoCase(trimmedLine, "<object "))
        return std::nullopt;
    ObjectStart start;
    start.kind = LowerText(GetTagAttribute(trimmedLine, "type"));
    start.id = ReplaceAll(GetTagAttribute(trimmedLine, "id"), "z", "");
    return start;
}

namespace {

// The number of a screenplay or idea whose start line this is; an id that is
// not a whole number counts as the one below the first free id.
std::optional<std::int64_t> ObjectIdOfLine(std::string_view trimmedLine)
{
    // Most lines are attributes or text; only "<o..." can open an object.
    if (trimmedLine.size() < 2 || trimmedLine[0] != '<'
        || (trimmedLine[1] != 'o' && trimmedLine[1] != 'O'))
        return std::nullopt;
    const auto start = ParseObjectStart(trimmedLine);
    if (!start || (start->kind != kScreenplayKind && start->kind != kIdeaKind))
        return std::nullopt;
    return ParseInt64(start->id).value_or(kLowestFreeObjectId - 1);
}

} // namespace

void NoteObjectId(std::string_view trimmedLine, std::int64_t &highest)
{
    if (const auto id = ObjectIdOfLine(trimmedLine))
        highest = std::max(highest, *id);
}

std::int64_t NextAfter(std::int64_t highest)
{
    return highest == std::numeric_limits<std::int64_t>::max() ? highest : highest + 1;
}

std::string ObjectStartLine(std::string_view kind, std::string_view id)
{
    return "<object type=\"" + UpperText(kind) + "\" id=\"z" + EscapeAttributeText(id) + "\">";
}

bool IsWritableObjectId(std::string_view id)
{
    return id.find('\0') == std::string_view::npos;
}

std::string NextObjectID(std::string_view text)
{
    std::int64_t highest = kLowestFreeObjectId - 1;
    ForEachLine(text, [&](const TextLine &line) { NoteObjectId(TrimView(line.text), highest); });
    if (highest < std::numeric_limits<std::int64_t>::max())
        return std::to_string(highest + 1);
    // No id is one more than the largest: the lowest free one instead.
    std::set<std::int64_t> used;
    ForEachLine(text, [&](const TextLine &line) {
        if (const auto id = ObjectIdOfLine(TrimView(line.text)))
            used.insert(*id);
    });
    std::int64_t free = kLowestFreeObjectId;
    while (used.count(free))
        ++free;
    return std::to_string(free);
}

std::string GetTagAttribute(std::string_view tagText, std::string_view name)
{
    const std::string upperTag = UpperText(tagText);
    const std::string key = UpperText(name) + "=";
    const std::size_t keyAt = upperTag.find(key);
    if (keyAt == std::string::npos)
        return {};
    // The attribute starts after the blank in front of its name.
    const std::size_t blank = upperTag.rfind(' ', keyAt);
    const std::size_t from = blank == std::string::npos ? 0 : blank + 1;
    const std::size_t open = tagText.find('"', from);
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = tagText.find('"', open + 1);
    const std::string_view value = close == std::string_view::npos
                                       ? tagText.substr(open + 1)
                                       : tagText.substr(open + 1, close - open - 1);
    return DecodeXmlEntities(value);
}

std::string DecodeXmlEntities(std::string_view text)
{
    struct Entity
    {
        std::string_view name;
        char character;
    };
    static constexpr std::array<Entity, 5> entities{{
        {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
    }};
    std::string result(text);
    for (const Entity &entity : entities) {
        std::string next;
        const std::string lower = LowerText(result);
        std::size_t start = 0;
        for (std::size_t at = lower.find(entity.name); at != std::string::npos;
             at = lower.find(entity.name, start)) {
            next.append(result, start, at - start);
            next.push_back(entity.character);
            start = at + entity.name.size();
        }
        next.append(result, start);
        result = std::move(next);
    }
    return result;
}

std::string_view AttributeType(std::string_view name)
{
    if (Contains(name, "date"))
        return "date";
    if (Contains(name, "level"))
        return "int16";
    return "string";
}

// A typed \u2600 would read back as "&"; its backslash goes as a character
// reference, which only our reader turns back.
constexpr std::string_view kBackslashReference = "&#92;";

namespace {

// The first byte at or after `from` that escaping of an attribute value looks
// at, or the value's size; every other byte is copied as it stands, a run at a
// time. A value may be megabytes of prose with a special byte every few words.
std::size_t FindAttributeSpecial(std::string_view value, std::size_t from)
{
    return FindFirstOfBytes<'&', '"', '<', '>', '\\', '\r'>(value, from);
}

} // namespace

void AppendEscapedAttributeText(std::string &out, std::string_view value, LineBreaks breaks)
{
    // One pass, every plain run copied whole.
    std::size_t run = 0;
    for (std::size_t at = FindAttributeSpecial(value, 0); at < value.size(); at = FindAttributeSpecial(value, run)) {
        const char c = value[at];
        out.append(value.substr(run, at - run));
        run = at + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\\':
            if (value.substr(at, kStoredAmpersand.size()) == kStoredAmpersand)
                out += kBackslashReference;
            else
                out += c;
            break;
        default: // CR
            if (breaks == LineBreaks::AsTyped || value.substr(at + 1, 1) != "\n")
                out += c;
            break;
        }
    }
    out.append(value.substr(run));
}

std::string EscapeAttributeText(std::string_view value)
{
    std::string text;
    text.reserve(value.size() + value.size() / 8);
    AppendEscapedAttributeText(text, value, LineBreaks::AsTyped);
    return text;
}

std::string UnescapeXmlText(std::string_view text)
{
    return UnescapeXml(ReplaceAll(text, kBackslashReference, "\\"));
}

void AppendAttributeLine(std::string &out, std::string_view name, std::string_view value,
                         LineBreaks breaks)
{
    out += "        <attribute name=\"";
    out += name;
    out += "\" type=\"";
    out += AttributeType(name);
    out += "\">";
    AppendEscapedAttributeText(out, value, breaks);
    out += "</attribute>";
}

std::string BuildAttributeLine(std::string_view name, std::string_view value)
{
    std::string line;
    AppendAttributeLine(line, name, value, LineBreaks::AsTyped);
    return line;
}

std::int64_t StoryDateNumber(std::string_view dateText)
{
    return DateToSeconds(ReadStoryDate(dateText).value_or(Today()));
}

std::string StoryDateText(std::string_view storedValue)
{
    return DateToText(SecondsToDate(ParseInt64(storedValue).value_or(0)));
}

} // namespace pv
