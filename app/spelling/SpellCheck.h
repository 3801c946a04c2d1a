#pragma once

#include <functional>

class QTextEdit;
class QWidget;

// The check of a whole text in the Spelling dialog, word by word.
namespace pv {

// How a check of a text ended.
enum class SpellCheckEnd {
    Finished,    // every word was looked at
    Stopped,     // the writer stopped it; what was changed before stays
    Unavailable, // no dictionary is started: nothing was looked at
};

struct SpellCheckOutcome
{
    SpellCheckEnd end = SpellCheckEnd::Finished;
    bool changed = false; // a word of the text was replaced
};

// True when a check can look words up: the spelling library is started.
bool SpellingCheckAvailable();

// Checks the editor's text, asking about every word that is not accepted. The
// words replaced are changed in the editor itself, all of them one step of
// undo; a read-only editor is never changed, but its words may still be
// added or ignored. Tells the writer nothing at the end. `beforeFirstQuestion`,
// when given, runs once before the first word is asked about (to bring the
// editor into view).
SpellCheckOutcome CheckEditorSpelling(QTextEdit &editor, QWidget *parent,
                                      const std::function<void()> &beforeFirstQuestion = {});

// What the writer is told when a check ended: "Spelling check is complete"
// after a check that ran to its end, that spelling is unavailable when it
// could not run; nothing after Stop.
void TellSpellCheckEnd(SpellCheckEnd end, QWidget *parent);

// The editor's "Check Spelling": checks the editor's text and tells the writer
// how it ended (the caller says nothing more); true when a word was changed
// (the editor then holds the changed text, as one step of undo).
bool SpellCheckRichEdit(QTextEdit &control, QWidget *parent);

} // namespace pv
