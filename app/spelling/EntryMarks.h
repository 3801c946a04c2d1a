#pragma once

#include <QList>

#include <vector>

class QTextEdit;

namespace pv {

class SpellingSession;

// Spelling as you type on a window's entries, for the screenplay on screen:
// one checker per entry, and which entries had their whole text checked. Later
// typing is checked word by word, so each entry needs the whole pass only once
// per screenplay put on screen.
class EntryMarks
{
public:
    explicit EntryMarks(const SpellingSession &session) : m_session(session) {}

    // Gives every entry its checker; called once, with the window's entries.
    void Attach(const QList<QTextEdit *> &entries);

    // Every mark gone and no entry counted as checked whole (a new text is coming).
    void Forget();
    // Off while texts are put into the entries by the program, not typed.
    void SetActive(bool active);
    // The whole pass on the entry, unless it had one or checking as you type is off.
    void UnderlineOnce(int index);
    void UnderlineAll();
    // The whole pass again on an entry whose text was replaced as a whole.
    void Underline(int index);

private:
    const SpellingSession &m_session;
    std::vector<QTextEdit *> m_entries;
    std::vector<bool> m_checkedWhole;
};

} // namespace pv
