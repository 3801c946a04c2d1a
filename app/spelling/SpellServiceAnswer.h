#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading the spelling service's answer page for a word. The page is outside
// input: only a page of the service's own shape gives suggestions, and what it
// gives is plain text, ready to go into an entry.
namespace pv {

// The word alone when the page says it is spelt correctly; the suggestions of
// the page's quoted block, in order, when it offers some; none for a page of
// any other shape. Tags are dropped and entities decoded; a suggestion is never
// empty, holds no line break, no "<" or ">", and no blanks at its ends.
std::vector<std::string> SuggestionsFromServicePage(std::string_view page, std::string_view word);

} // namespace pv
