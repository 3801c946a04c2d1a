#pragma once

#include "platform/AtomicFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The auto-correct list "plotvane.auc": the writer's corrections of misspelt
// words, one "word=correction" line each, every line ended by CR LF, in sorted
// order with letter case ignored. The writer may edit the file by hand or bring
// it from another system, so it is read leniently (any line ends, a UTF-8 or
// UTF-16 byte-order mark, Windows-1252 bytes) and written back in the encoding
// it came in. Nothing applies the list to typed text; the program only extends it.
namespace pv {

inline constexpr char kAutoCorrectFileName[] = "plotvane.auc";

enum class AutoCorrectEncoding {
    Utf8,           // no byte-order mark: this system's 8-bit text
    Utf8WithBom,
    Utf16LeWithBom,
    Utf16BeWithBom,
};

// The line that pairs a misspelt word with its correction.
std::string AutoCorrectLine(std::string_view word, std::string_view correction);

class AutoCorrectList
{
public:
    // The lines of a file's bytes, sorted; of lines equal but for letter case the
    // first one is kept. Blank lines are dropped.
    static AutoCorrectList FromBytes(std::string_view bytes);
    // The file's bytes in the encoding it was read in.
    std::string ToBytes() const;

    // Takes the line (UTF-8) into its sorted place unless one equal to it, letter
    // case ignored, is held. False when it was held already, or is blank or holds
    // a line break and so cannot be a line of the file.
    bool Add(std::string_view line);
    // The lines of `other` that are new here are added; its encoding is taken.
    void Merge(const AutoCorrectList &other);
    bool Holds(std::string_view line) const;

    std::vector<std::string> Lines() const;
    AutoCorrectEncoding Encoding() const { return m_encoding; }

private:
    struct Line
    {
        std::string key; // the text case-folded: what sorting and the duplicate test compare
        std::string text;
    };

    // Where a line of this key is held, or would go.
    std::size_t PlaceOf(const std::string &key) const;

    std::vector<Line> m_lines; // in the order of their keys, no key twice
    AutoCorrectEncoding m_encoding = AutoCorrectEncoding::Utf8;
};

// The list in the file; an empty one when the file is missing. A file that
// exists but cannot be read gives an empty list and the reason in `error`.
AutoCorrectList ReadAutoCorrectList(const std::filesystem::path &path, std::string *error = nullptr);

// The writer's list in the story folder. The program folder's list is the
// template it starts from.
class AutoCorrectFile
{
public:
    // Copies the template into the story folder when the list is not there yet
    // (a copy that fails leaves the list empty), then reads it.
    void Load(const std::string &storyFolder, const std::string &programFolder);

    // Adds the pair and, when it is new, writes the file through the atomic
    // writer. A pair that could not be written stays in the list.
    platform::WriteResult Add(std::string_view word, std::string_view correction);

    const AutoCorrectList &List() const { return m_list; }
    const std::filesystem::path &Path() const { return m_path; }

private:
    platform::WriteResult Store();

    std::filesystem::path m_path;
    AutoCorrectList m_list;
};

} // namespace pv
