/*
 * Finds the parts of a story database text that cannot be read and looks for a backup that holds
 * them. FindUnreadableParts walks the index's object spans, reporting non-blank text between spans
 * and each screenplay or idea that fails ObjectReads. Line ranges come from one LineCounter, which
 * needs offsets in rising order. DescribeUnreadablePart turns a part into a sentence for the
 * writer. StoryDatabaseMatchesSaveRecord compares the database with its save record, and
 * NewestBackupHolding tries backup generations until one is clean and holds every named object.
 */
#include "storydb/UnreadableParts.h"

#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"
#include "platform/Quoted.h"
#include "storydb/SaveRecord.h"
#include "storydb/StoryDbFormat.h"
#include "storydb/uWPlotvane_File.h"

#include <algorithm>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Line numbers of offsets taken in rising order, the text read once.
class LineCounter
{
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}

    // Offsets must never fall below the previous call's, since only the newlines between the last
    // counted offset and this one are added. For "a\nb\nc", LineAt(0) is 1 and a later LineAt(4)
    // is 3.
    std::size_t LineAt(std::size_t offset)
    {
        offset = std::min(offset, m_text.size());
        m_line += static_cast<std::size_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_counted),
                                                      m_text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        m_counted = offset;
        return m_line;
    }

private:
    std::string_view m_text;
    std::size_t m_counted = 0;
    std::size_t m_line = 1;
};

// The lines of [begin, end): the last is the one the end's line break closes.
void NoteLines(UnreadablePart &part, LineCounter &lines, std::size_t begin, std::size_t end)
{
    part.firstLine = lines.LineAt(begin);
    // Taking end - 1 keeps a span that ends just past its line break off the next line. For span
    // [0,4) of "a\nb\nc", first is 1 and last is LineAt(3), which is 2. The max covers an empty
    // span.
    part.lastLine = std::max(part.firstLine, lines.LineAt(end > begin ? end - 1 : end));
}

std::string_view NameAttribute(std::string_view kind)
{
    return kind == kScreenplayKind ? "projname" : "junktype";
}

std::string Lines(const UnreadablePart &part)
{
    if (part.firstLine == part.lastLine)
        return "line " + std::to_string(part.firstLine);
    return "lines " + std::to_string(part.firstLine) + " to " + std::to_string(part.lastLine);
}

} // namespace

std::vector<UnreadablePart> FindUnreadableParts(std::string_view text, const StoryDbIndex &index)
{
    std::vector<UnreadablePart> parts;
    LineCounter lines(text);
    // A gap holding only whitespace is not reported. The gap is noted before the span that follows
    // it, so LineCounter sees rising offsets.
    const auto noteStray = [&](std::size_t begin, std::size_t end) {
        if (end <= begin || TrimView(text.substr(begin, end - begin)).empty())
            return;
        UnreadablePart part;
        NoteLines(part, lines, begin, end);
        parts.push_back(std::move(part));
    };
    // Gaps are taken only between objects and after the last one. The text before the first object
    // is not examined here.
    std::optional<std::size_t> previousEnd;
    for (const ObjectSpan &span : index.objects) {
        if (previousEnd)
            noteStray(*previousEnd, span.begin);
        previousEnd = span.end;
        // Objects of other kinds are never reported, but still bound the gaps around them.
        if (span.kind != kScreenplayKind && span.kind != kIdeaKind)
            continue;
        const std::string object = ObjectText(text, span);
        if (ObjectReads(text, span, object))
            continue;
        UnreadablePart part;
        part.kind = span.kind;
        part.id = span.id;
        // Lines of a neighbour the damage ran together with it bring their own
        // name along: each is told.
        part.name = ReplaceAll(AttributeValues(object).Value(NameAttribute(span.kind)), "\r\n", "\", \"");
        NoteLines(part, lines, span.begin, span.end);
        parts.push_back(std::move(part));
    }
    // The trailing gap ends at the closing line when there is one, else at the end of the text.
    if (previousEnd)
        noteStray(*previousEnd, index.closing.value_or(text.size()));
    return parts;
}

bool ObjectReads(std::string_view text, const ObjectSpan &span, std::string_view objectText)
{
    // The NUL test uses the raw span, which can differ from the object text that the
    // well-formedness check sees.
    return text.substr(span.begin, span.end - span.begin).find('\0') == std::string_view::npos
           && IsWellFormedObject(objectText);
}

std::string DescribeUnreadablePart(const UnreadablePart &part)
{
    if (part.kind.empty())
        return Lines(part) + ", which belong to no screenplay or idea";
    const std::string what = part.kind == kScreenplayKind ? "screenplay" : "idea";
    const std::string named = part.name.empty() ? "a " + what : "the " + what + " " + Quoted(part.name);
    return named + " (number " + part.id + ", " + Lines(part) + ")";
}

std::optional<bool> StoryDatabaseMatchesSaveRecord(const fs::path &folder)
{
    const std::optional<std::string> record = platform::ReadFileBytes(SaveRecordPath(folder));
    const std::optional<std::string> database = platform::ReadFileBytes(StoryDatabasePath(folder));
    // A missing record or database gives no answer, rather than false.
    if (!record || !database)
        return std::nullopt;
    return SaveRecordMatches(*record, *database);
}

std::optional<fs::path> NewestBackupHolding(const fs::path &folder, const std::vector<UnreadablePart> &parts)
{
    // Generation 0 is the backup the latest rotation filled from the database, so the first that
    // passes is the newest.
    for (int generation = 0; generation < kBackupCount; ++generation) {
        const fs::path backup = StoryBackupPath(folder, generation);
        const std::optional<std::string> bytes = platform::ReadFileBytes(backup);
        if (!bytes)
            continue;
        const std::string text = StoryTextFromFileBytes(*bytes);
        if (StoryDatabaseDamage(text))
            continue;
        const StoryDbIndex index = IndexStoryDatabase(text);
        if (!FindUnreadableParts(text, index).empty())
            continue;
        // Stray lines name no object, so they are not required. With no named parts at all, any
        // clean backup qualifies.
        const bool holdsEach = std::all_of(parts.begin(), parts.end(), [&](const UnreadablePart &part) {
            return part.kind.empty() || FindObject(index, part.kind, part.id);
        });
        if (holdsEach)
            return backup;
    }
    return std::nullopt;
}

} // namespace pv
