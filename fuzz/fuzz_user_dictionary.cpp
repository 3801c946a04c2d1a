// The user dictionary is a file the writer may edit by hand or replace with any
// word list, so any bytes may reach its reader. Every word it reads must be
// usable as one word: not empty, valid UTF-8, without line breaks, flags or
// blanks at its ends. And a word added to the file (the input's last line when
// that is storable, else a fixed word) must read back after the file's own
// words, which stay exactly as they were.

#include "FuzzSupport.h"
#include "platform/TextEncoding.h"
#include "speller/UserDictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pv::fuzz::Visible;

std::string Listed(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &word : words)
        out += Visible(word, 80) + " ";
    return out;
}

bool IsUsableWord(std::string_view word)
{
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    return !word.empty() && pv::platform::IsValidUtf8(word)
        && word.find_first_of("\r\n/\t") == std::string_view::npos && !blankOrControl(word.front())
        && !blankOrControl(word.back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pv::spelling;

    const std::string_view file(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> words = ParseUserDictionary(file);
    for (const std::string &word : words)
        PV_FUZZ_CHECK(IsUsableWord(word), "read the word " + Visible(word) + " from " + Visible(file));

    const std::string_view lastLine = file.substr(file.find_last_of('\n') + 1);
    const std::string_view added = IsStorableWord(lastLine) ? lastLine : std::string_view("Plotvane");
    const std::string appended = WithWordAppended(file, added);
    PV_FUZZ_CHECK(appended.starts_with(file), "adding " + Visible(added) + " changed " + Visible(file));
    std::vector<std::string> expected = words;
    expected.emplace_back(added);
    const std::vector<std::string> reread = ParseUserDictionary(appended);
    PV_FUZZ_CHECK(reread == expected, "after adding " + Visible(added) + " to " + Visible(file) + " read "
                                          + Listed(reread) + "\nwanted " + Listed(expected));
    return 0;
}
