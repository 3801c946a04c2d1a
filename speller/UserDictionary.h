#pragma once

#include "platform/AtomicFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The user dictionary "USERDICT.DIC" in the writer's story folder: the words
// the writer added, plain UTF-8, one word a line. Read leniently, as a file
// edited by hand or taken from a Hunspell word list: CR LF line ends, a
// leading line with the word count, "/flags" and tab-separated fields after a
// word, a UTF-8 byte-order mark, and bytes that are not UTF-8 (read as
// Windows-1252) are all taken.
namespace pv::spelling {

// The words of the file's bytes, in file order.
std::vector<std::string> ParseUserDictionary(std::string_view bytes);

// The longest word the file keeps, in bytes: the spelling engine checks no
// word of 300 bytes or more (it takes any such for misspelt), so a longer one
// is not a word to keep, and one of megabytes would only swell the file and
// every start.
inline constexpr std::size_t kMaxWordBytes = 299;

// Whether the word can be a line of the file and be read back as the same
// word: not empty, at most kMaxWordBytes long, valid UTF-8, no word delimiter
// (no blank, line break, control character or "/"), not all digits (that
// would read as a count) and not starting with a byte-order mark (that would
// read as the file's own).
bool IsStorableWord(std::string_view word);

// The file's bytes with the storable `word` as a line of its own at the end,
// every byte before it kept; the file's line end (CR LF or LF) is used.
std::string WithWordAppended(std::string_view bytes, std::string_view word);

// The file in the user's folder (with or without a "/" at its end); "" when
// the folder is "", which keeps no user dictionary.
std::string UserDictionaryPath(std::string_view userFolder);

// Copies the template to `path` when nothing is there; a missing template
// copies nothing (the file then starts with the first added word).
void ProvideUserDictionary(const std::string &path, const std::string &templatePath);

// The words of the file; none when it is missing or cannot be read.
std::vector<std::string> ReadUserDictionary(const std::string &path);

// Puts the storable word at the end of the file through the atomic writer,
// unless the file already lists it. A file that exists but cannot be read is
// not replaced.
platform::WriteResult AddToUserDictionary(const std::string &path, std::string_view word);

} // namespace pv::spelling
