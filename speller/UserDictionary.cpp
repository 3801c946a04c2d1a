/*
 * Reads, checks and extends the user dictionary file. ParseUserDictionary strips a byte-order
 * mark, converts the bytes to text and keeps the word of each line. AddToUserDictionary parses the
 * current bytes to skip a duplicate, then writes the old bytes plus a new line through the atomic
 * writer. IsStorableWord is the test a word must pass for the parse to give it back unchanged.
 */
#include "speller/UserDictionary.h"

#include "common/SpellExports.h"
#include "common/uPvFileOp.h"
#include "common/uPvcDir.h"
#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"
#include "speller/WordText.h"

#include <algorithm>
#include <cctype>

namespace pv::spelling {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsAllDigits(std::string_view text)
{
    // Empty text is not all digits, so an empty line is never taken for a count.
    return !text.empty()
        && std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The word of one line: what comes before its flags or fields, without blanks at the ends.
std::string_view WordOfLine(std::string_view line)
{
    // For example " cat/AB\tpo:noun" gives "cat".
    return TrimView(line.substr(0, line.find_first_of("/\t")));
}

} // namespace

std::vector<std::string> ParseUserDictionary(std::string_view bytes)
{
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    const std::string text = platform::TextFromFileBytes(bytes);
    std::vector<std::string> words;
    bool firstLine = true;
    ForEachLine(text, [&](const TextLine &line) {
        const std::string_view word = WordOfLine(line.text);
        // Only the first line can be a count, even when it is empty: "2\ncat\n5" gives "cat" and
        // "5".
        const bool isCount = firstLine && IsAllDigits(word);
        firstLine = false;
        if (!word.empty() && !isCount)
            words.emplace_back(word);
    });
    return words;
}

bool IsStorableWord(std::string_view word)
{
    return !word.empty() && word.size() <= kMaxWordBytes && !IsAllDigits(word) && !word.starts_with(kByteOrderMark)
        && platform::IsValidUtf8(word)
        && std::none_of(word.begin(), word.end(), IsWordDelimiter);
}

std::string WithWordAppended(std::string_view bytes, std::string_view word)
{
    // A single CR LF anywhere makes the whole file count as CR LF.
    const std::string_view lineEnd = Contains(bytes, "\r\n") ? "\r\n" : "\n";
    std::string result(bytes);
    // Ends an unterminated last line first: "cat" plus "dog" gives "cat\ndog\n", and an empty file
    // gives "dog\n".
    if (!result.empty() && result.back() != '\n' && result.back() != '\r')
        result += lineEnd;
    result += word;
    result += lineEnd;
    return result;
}

std::string UserDictionaryPath(std::string_view userFolder)
{
    if (userFolder.empty())
        return {};
    return AppendBackslash(userFolder) + kUserDictionaryFile;
}

void ProvideUserDictionary(const std::string &path, const std::string &templatePath)
{
    if (!FileExists(path))
        CopyFileAtomically(templatePath, path, true);
}

std::vector<std::string> ReadUserDictionary(const std::string &path)
{
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    return bytes ? ParseUserDictionary(*bytes) : std::vector<std::string>{};
}

platform::WriteResult AddToUserDictionary(const std::string &path, std::string_view word)
{
    std::string bytes;
    // A missing file starts from no bytes. A file that exists but cannot be read returns its error
    // and is left as it is.
    if (FileExists(path)) {
        std::string error;
        std::optional<std::string> existing = platform::ReadFileBytes(path, &error);
        if (!existing)
            return {false, error};
        bytes = std::move(*existing);
    }
    const std::vector<std::string> words = ParseUserDictionary(bytes);
    // The comparison is byte for byte, so a word that differs only in letter case is appended; a
    // word already listed counts as success without a write.
    if (std::find(words.begin(), words.end(), word) != words.end())
        return {true, {}};
    return platform::WriteFileAtomically(path, WithWordAppended(bytes, word));
}

} // namespace pv::spelling
