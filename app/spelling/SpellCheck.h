#pragma once

class QTextEdit;
class QWidget;

// The check of a whole text in the Spelling dialog, word by word.
namespace pv {

// Checks the editor's text with the Spelling dialog; true when a word was
// changed (the editor then holds the changed text, as one step of undo).
bool SpellCheckRichEdit(QTextEdit &control, QWidget *parent);

} // namespace pv
