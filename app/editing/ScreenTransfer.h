#pragma once

#include <QString>

#include <string>
#include <string_view>

class QTextEdit;

// An entry's text as stored (CR LF between lines, trimmed) and as an editor
// holds it. Stored texts are shown as they are: the old files' "\n" marker is
// decoded when such a file is read, so a typed "C:\notes" stays as typed.
namespace pv {

// Trimmed, line feeds dropped, every CR as CR LF.
std::string EntryTextForStorage(std::string_view text);

// An editor's text with every line break as CR, as the writer typed it: no-break
// spaces and other characters stay as they are.
std::string EditorText(const QTextEdit &editor);

// Shows a text in an editor in place of all it held, with nothing to undo and
// the caret at the start; CR, LF and CR LF all break lines.
void SetEditorText(QTextEdit &editor, std::string_view text);

} // namespace pv
