#pragma once

#include "app/editing/EntrySearch.h"

// Edit > Find and Find Next in the main window: a text searched for in the
// entries, from the first entry or the one in use, each match selected in its
// entry and the window moved there. The search in progress and the guard
// against a search starting inside another live here.
namespace pv {

class ScreenplayScreen;
class TfWFind;

class EntryFinder
{
public:
    explicit EntryFinder(ScreenplayScreen &screen) : m_screen(screen) {}

    // Asks for the text and finds its first match.
    void Find(TfWFind &dialog);
    // The next match; asks for the text when no search is going on.
    void FindNext(TfWFind &dialog);

private:
    void Start(TfWFind &dialog);
    void FindInEntries();

    ScreenplayScreen &m_screen;
    EntrySearch m_search;
    bool m_finding = false; // a search is running; no other starts meanwhile
};

} // namespace pv
