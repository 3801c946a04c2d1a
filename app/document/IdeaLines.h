#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ideas as the main window hands them to the Ideas dialog and takes them
// back: one idea line each, "id|kind|date|notes", the lines joined by CR LF.
// An idea added in the dialog has the id "-1" until it is stored.
namespace pv {

inline constexpr std::string_view kNewIdeaId = "-1";

// The twelve kinds every kind box offers; any other text is a kind too.
const std::vector<std::string> &IdeaKinds();

// Makes a text fit in one field of an idea line, and back, losing nothing: a
// backslash becomes "\\", CR "\n", LF "\l" and "|" "\p"; turning back reads
// the text once from left to right, so a typed "C:\notes\list" stays as typed.
std::string EscapeIdeaText(std::string_view text);
std::string UnescapeIdeaText(std::string_view text);

// A note as the writer leaves it in the New Idea dialog (lines broken by CR,
// LF or CR LF): every line followed by CR LF, so a note that is not empty ends
// with a line break.
std::string NoteWithLineEnds(std::string_view memoText);

struct IdeaLine
{
    std::string id;
    std::string kind;
    std::string date;
    std::string notes;
    bool operator==(const IdeaLine &) const = default;
};

std::string IdeaLineText(const IdeaLine &idea);
// The fields of a line, turned back; a line with fewer than four fields leaves
// the last ones empty.
IdeaLine ParseIdeaLine(std::string_view line);

std::string IdeaLinesText(const std::vector<IdeaLine> &ideas);
std::vector<IdeaLine> ParseIdeaLines(std::string_view text);

// What the writer did in the Ideas dialog since it was filled, in order: the
// ids of the deleted and of the edited ideas (an idea edited twice is there
// twice), and whether any was added.
struct IdeaChangeLists
{
    std::vector<std::string> deletedIds;
    std::vector<std::string> editedIds;
    bool added = false;
    bool Empty() const { return deletedIds.empty() && editedIds.empty() && !added; }
};

} // namespace pv
