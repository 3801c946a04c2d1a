#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the library cuts a text into words, and the letter-case forms of a word
// it looks up. Texts are UTF-8.
namespace pv::spelling {

// Whether the byte ends a word: the ASCII control characters, the blank and
// ASCII punctuation other than the apostrophe, so that "don't" stays one word
// while "well-known", "(Paris)" and "Act:" come apart. Bytes of letters beyond
// ASCII are word letters.
bool IsWordDelimiter(char byte);

// The words of `text` between delimiters; empty ones are left out.
std::vector<std::string_view> SplitIntoWords(std::string_view text);

// The word without apostrophes at its ends, as a quotation leaves them: "'Yes'" -> "Yes".
std::string_view TrimApostrophes(std::string_view word);

// The word with its first letter in upper case: "paris" -> "Paris", "élan" -> "Élan".
std::string Capitalised(std::string_view word);

} // namespace pv::spelling
