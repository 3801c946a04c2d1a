#pragma once

#include "storydb/StoryDbObjects.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What of a story database the program cannot read: a screenplay or idea that
// is not well formed (a block of the disk zeroed, a tag left open by hand), or
// lines among the objects that belong to none (what is left of an object whose
// first line was lost). Such parts are named to the writer, never hidden.
namespace pv {

struct UnreadablePart
{
    std::string kind;  // kScreenplayKind or kIdeaKind; empty for lines of no object
    std::string id;    // empty for lines of no object
    std::string name;  // the screenplay's name or the idea's kind, as far as it can be made out
    std::size_t firstLine = 0; // lines of the file, counted from 1
    std::size_t lastLine = 0;
};

std::vector<UnreadablePart> FindUnreadableParts(std::string_view text, const StoryDbIndex &index);

// Whether the object of `span`, whose object text is `objectText`, reads: well
// formed, and without a NUL byte. A NUL that a writer typed into an older
// build is gone from the text as loaded; one left is the mark of a block of the
// disk zeroed, which the lines' trimming could otherwise hide.
bool ObjectReads(std::string_view text, const ObjectSpan &span, std::string_view objectText);

// "the screenplay "Name" (number 114, lines 80 to 151)", ...
std::string DescribeUnreadablePart(const UnreadablePart &part);

// Whether the database file of `folder` is, byte for byte, the one the program
// last saved there, as its save record tells; nothing when no record says.
std::optional<bool> StoryDatabaseMatchesSaveRecord(const std::filesystem::path &folder);

// The newest backup in which every screenplay and idea of `parts` reads and
// nothing else is unreadable; nothing when no backup does.
std::optional<std::filesystem::path> NewestBackupHolding(const std::filesystem::path &folder,
                                                         const std::vector<UnreadablePart> &parts);

} // namespace pv
