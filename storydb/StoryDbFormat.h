#pragma once

#include "common/uPvcDate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The bytes of the story database "Plotvane.xml": its template, object start
// lines and attribute lines, object ids, date numbers and the layout every save
// applies. The file is handled as text, line by line; no XML library writes it.
//
// Two forms of the text exist. On disk every "&" is written as the six
// characters \u2600 and lines are laid out by RelayoutStoryDatabase. In memory
// (as loaded) the "&" is restored and lines end in CR LF.
namespace pv {

inline constexpr std::string_view kStoryDatabaseFileName = "Plotvane.xml";
inline constexpr std::string_view kStoredAmpersand = "\\u2600";
inline constexpr std::string_view kScreenplayKind = "projects";
inline constexpr std::string_view kIdeaKind = "junk";
inline constexpr std::int64_t kLowestFreeObjectId = 112;

// The template of a new database: a CR LF after every line, the last included.
std::string NewStoryDatabase();

// The text in the form it is written to disk: lines trimmed and re-indented,
// the nextObjectID line renewed, "&quot;" as a plain double quote (but in
// tags, which keep their entities: object start lines and the start tags of
// attribute lines), every "&" as \u2600, empty
// lines outside objects and byte-order marks in front of the first line
// dropped, CR LF between lines and none after the last.
std::string RelayoutStoryDatabase(std::string_view text);

// The disk form of a text given in pieces and, when asked for, the loaded form of
// that disk form (what reading the file back would give), made in one pass. The
// text is the pieces one after the other; a piece ends where a line ends.
struct StoryDbLayout
{
    std::string disk;
    std::string loaded;
};
// `highestId`, when the caller knows it, is the highest screenplay or idea id
// of the pieces: the next-id line is then written as it goes, rather than
// fitted into the finished text. A wrong one costs time, never correctness.
StoryDbLayout LayOutStoryDatabase(std::span<const std::string_view> pieces, bool withLoadedForm,
                                  std::optional<std::int64_t> highestId = std::nullopt);
// The same into `layout`, whose strings are overwritten but keep their memory:
// a caller that lays out database after database in one buffer touches no
// fresh pages once the buffer has grown to the size of a database.
// `highestIdBeside` is the highest screenplay or idea id of objects that are
// written beside the pieces rather than among them, which the next-id line
// must count as well.
void LayOutStoryDatabase(std::span<const std::string_view> pieces, bool withLoadedForm,
                         std::optional<std::int64_t> highestId, StoryDbLayout &layout,
                         std::int64_t highestIdBeside = kLowestFreeObjectId - 1);

// Appends to `disk` the disk form of a text that is laid out already, the
// loaded form of a disk form: the same bytes but every "&" as \u2600. Stops
// once `disk` holds `limit` bytes or a few more, so that a large text goes
// through a small buffer a piece at a time; how many bytes of `laidOut` went.
std::size_t PutStoredAmpersands(std::string &disk, std::string_view laidOut, std::size_t limit);

// Turns the disk form's \u2600 back into "&".
std::string RestoreStoredAmpersands(std::string_view text);
void RestoreStoredAmpersandsInPlace(std::string &text);

// --- Object start lines and ids -------------------------------------------

struct ObjectStart
{
    std::string kind; // lower case: "projects", "junk" or another kind
    std::string id;   // the id attribute with every "z" removed
};

// The kind and id of a trimmed line that opens an object (its lower-cased form
// begins with "<object "), or nothing for any other line.
std::optional<ObjectStart> ParseObjectStart(std::string_view trimmedLine);

// "<object type="PROJECTS" id="z112">", without indentation; the id escaped as
// an attribute value.
std::string ObjectStartLine(std::string_view kind, std::string_view id);
// Whether a start line can carry the id so that it reads back as it is: no XML
// text holds a NUL byte, though a hand-edited file may put one in an id.
bool IsWritableObjectId(std::string_view id);

// One more than the highest screenplay or idea id of the text, at least 112.
std::string NextObjectID(std::string_view text);

// Raises `highest` to the id of a screenplay or idea whose start line this is.
void NoteObjectId(std::string_view trimmedLine, std::int64_t &highest);

// The next-id line's number after `highest`: one more, but for the largest id,
// which has no next.
std::int64_t NextAfter(std::int64_t highest);

// The value of attribute `name` in a tag's text, entities decoded; empty when
// the tag has no such attribute.
std::string GetTagAttribute(std::string_view tagText, std::string_view name);
std::string DecodeXmlEntities(std::string_view text);

// --- Attribute lines --------------------------------------------------------

// "date", "int16" or "string", from the attribute's name alone.
std::string_view AttributeType(std::string_view name);

// Makes a typed value safe inside an attribute line and reversible by
// UnescapeXmlText: "&", double quotes, "<" and ">" become entities, and a
// literal \u2600 is kept from reading back as "&".
std::string EscapeAttributeText(std::string_view value);

// CR LF in a value kept as typed, or written as LF alone (as objects are built).
enum class LineBreaks { AsTyped, LfOnly };
void AppendEscapedAttributeText(std::string &out, std::string_view value, LineBreaks breaks);
std::string UnescapeXmlText(std::string_view text);

// "        <attribute name="..." type="...">value</attribute>"; a value's line
// breaks stay in it.
std::string BuildAttributeLine(std::string_view name, std::string_view value);
void AppendAttributeLine(std::string &out, std::string_view name, std::string_view value,
                         LineBreaks breaks);

// --- Dates ------------------------------------------------------------------

// An ISO 8601 moment ("2010-03-15T10:30:00Z", "20100315T10:30"), taken as given
// without time-zone conversion; nothing when it is not one.
std::optional<TDateTime> ReadIsoMoment(std::string_view text);

// The day a record's date text names: a date text, a date-and-time text or an
// ISO 8601 text with "T"; nothing when none of these can read it.
std::optional<TDateTime> ReadStoryDate(std::string_view text);

// The date number stored for a record's date text: whole seconds since
// 2001-01-01 of the text's day. Reads date texts, date-and-time texts and ISO
// 8601 texts with "T"; a text none of these can read gives today.
std::int64_t StoryDateNumber(std::string_view dateText);

// The record's date text for a stored date number; a value that is not a whole
// number counts as 0, that is 2001-01-01.
std::string StoryDateText(std::string_view storedValue);

} // namespace pv
