#pragma once

#include "storydb/uWPlotvane_Type.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Screenplay and idea objects of the story database text (in memory form):
// building them from records, finding them, and reading them back into records.
namespace pv {

// The object of a screenplay or idea as it goes into the database text: start
// line, one attribute line per stored field, end line, each followed by LF.
// Characters XML cannot hold are left out of the values (how many, added to
// `dropped` when given), so that the object always reads back.
std::string BuildScreenplayObject(const TPlotvane_Data &record, std::size_t *dropped = nullptr);
std::string BuildIdeaObject(const TPlotvane_Idea &idea, std::size_t *dropped = nullptr);

// Where one object stands in the database text: from the first byte of its
// start line to just past the line break that ends its end line. An object that
// is not closed before the next object or the "</database>" line starts ends
// there, so it never takes in its neighbour's lines.
struct ObjectSpan
{
    std::string kind; // lower case
    std::string id;   // without "z"
    std::size_t begin = 0;
    std::size_t end = 0;
    bool closed = false;
};

struct StoryDbIndex
{
    std::vector<ObjectSpan> objects;     // in text order
    std::optional<std::size_t> closing;  // where the last "</database>" line begins
};

// One pass over the text finds every object and the closing line.
StoryDbIndex IndexStoryDatabase(std::string_view text);

// The object an id names. A file merged by hand may hold two objects of one
// kind with one id: the id names the last of them, for reading and storing
// alike, so a stored object (which moves to the end) is the one read back.
const ObjectSpan *FindObject(const StoryDbIndex &index, std::string_view kind, std::string_view id);

// Screenplay and idea ids held by more than one object of their kind, each once,
// in text order.
struct SharedObjectId
{
    std::string kind;
    std::string id;
};
std::vector<SharedObjectId> SharedObjectIds(const StoryDbIndex &index);

// The object text of a span: its trimmed lines, each followed by CR LF unless it
// holds "<object " or "</attribute>".
std::string ObjectText(std::string_view text, const ObjectSpan &span);

// Ids of the screenplays (ideas) in text order, each followed by a comma.
std::string ListScreenplayIDs(std::string_view text);
std::string ListIdeaIDs(std::string_view text);

// ObjectText of the screenplay (idea) with that id; empty when there is none.
std::string GetScreenplayObject(std::string_view text, std::string_view id);
std::string GetIdeaObject(std::string_view text, std::string_view id);

// The values of an object's attributes, read once. Names compare without case;
// an attribute written twice gives both values, one after the other.
class AttributeValues
{
public:
    explicit AttributeValues(std::string_view objectText);
    std::string Value(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> m_rawValues;
};

std::string GetAttributeValue(std::string_view objectText, std::string_view name);

// An object of `kind` in the text as it stands, without the NULs inside its
// attribute values, when that makes it a whole object: well formed, with every
// attribute of its kind once. Nothing when a NUL stands anywhere else or the
// object is not whole without them: a NUL there is no character the writer typed.
std::optional<std::string> WithoutTypedNuls(std::string_view object, std::string_view kind);

// Whether an object text is well formed, as a record is only read from one
// that is; when not, `problem` (when given) says why.
bool IsWellFormedObject(std::string_view objectText, std::string *problem = nullptr);

// Fill a record from an object text. Characters XML cannot hold, which an
// older build may have stored, are left out of what is read. When the object is not well formed the
// record's bFailed is set, `problem` (when given) says why, nothing else of the
// record changes and the result is false. sFileName, sFeedback, bDirty and
// sDeleteOld keep the caller's values; sIdeas is emptied.
bool ParseScreenplayObject(std::string_view objectText, std::string_view id,
                           TPlotvane_Data &record, std::string *problem = nullptr);
bool ParseIdeaObject(std::string_view objectText, std::string_view id, TPlotvane_Idea &idea,
                     std::string *problem = nullptr);

} // namespace pv
