/*
 * Checks a whole QTextEdit through the Spelling dialog. EditorSpellCheck walks the document block
 * by block and skips words the session accepts. It selects each other word in the editor, moves
 * the dialog clear of it and asks; the answer ignores, adds, replaces or stops. Replacements go
 * through WordReplacer, so a whole check is one undo step. Once any question was asked, the
 * writer's cursor is put back and the editor's marks redrawn. CheckEditorSpelling returns how the
 * check ended, and TellSpellCheckEnd and SpellCheckRichEdit turn that into a message.
 */
#include "app/spelling/SpellCheck.h"

#include "app/spelling/EntrySpellMenu.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellWords.h"
#include "app/spelling/SpellingSession.h"
#include "app/spelling/uSpell.h"
#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QRect>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <string>

namespace pv {
namespace {

QString CheckCompleteMessage()
{
    return QStringLiteral("Spelling check is complete");
}

QString CheckUnavailableMessage()
{
    return QStringLiteral("Spelling cannot be checked: no spelling dictionary is started, so no word was looked at.");
}

// The program's Spelling dialog, or one made for this check when there is none.
class SpellDialogForCheck
{
public:
    // m_own holds a dialog only when the program has none; it is destroyed with this object at the
    // end of the check.
    explicit SpellDialogForCheck(QWidget *parent)
    {
        m_dialog = ProgramSpellDialog();
        if (!m_dialog) {
            m_own = std::make_unique<TfSpell>(parent);
            m_dialog = m_own.get();
        }
    }
    TfSpell &Dialog() { return *m_dialog; }

private:
    TfSpell *m_dialog = nullptr;
    std::unique_ptr<TfSpell> m_own;
};

// Replaces words in the editor as plain text; all replacements of one check
// are one step of undo, and each shows at once.
class WordReplacer
{
public:
    explicit WordReplacer(QTextEdit &editor) : m_editor(editor) {}

    // Each call selects [start, start + length) with a fresh cursor and types over it. The first
    // call opens an edit block and later ones join it, so one undo takes back every replacement of
    // the check.
    void Replace(int start, int length, const QString &replacement)
    {
        QTextCursor cursor(m_editor.document());
        if (m_replaced)
            cursor.joinPreviousEditBlock();
        else
            cursor.beginEditBlock();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
        cursor.endEditBlock();
        m_replaced = true;
    }
    bool Replaced() const { return m_replaced; }

private:
    QTextEdit &m_editor;
    bool m_replaced = false;
};

// One check of one editor's text.
class EditorSpellCheck
{
public:
    EditorSpellCheck(QTextEdit &editor, QWidget *parent, const std::function<void()> &beforeFirstQuestion)
        : m_editor(editor), m_parent(parent), m_beforeFirstQuestion(beforeFirstQuestion), m_replacer(editor),
          m_writersCursor(editor.textCursor())
    {
    }

    SpellCheckOutcome Run()
    {
        SpellCheckEnd end = SpellCheckEnd::Finished;
        // Blocks are checked in order until one reports Stopped; the words after that point are
        // never asked about.
        for (QTextBlock block = m_editor.document()->begin(); block.isValid() && end == SpellCheckEnd::Finished;
             block = block.next())
            end = CheckBlock(block);
        // Only a check that asked something moved the selection, so only then is the writer's
        // cursor restored and the marks redrawn.
        if (m_asked) {
            m_editor.setTextCursor(m_writersCursor);
            // Words added, ignored or replaced lose their marks, and new ones get theirs.
            if (EntrySpelling *spelling = EntrySpelling::Of(m_editor))
                spelling->UnderlineMisspellings();
        }
        return {end, m_replacer.Replaced()};
    }

private:
    SpellCheckEnd CheckBlock(const QTextBlock &block)
    {
        // Positions in the paragraph move by what replacements before them added or took away.
        int shift = 0;
        for (const SpellWord &word : WordsOf(block.text())) {
            if (SpellingSession::IsWordAccepted(Utf8Text(word.text)))
                continue;
            const int start = block.position() + word.start + shift;
            // The part looked up may differ from the whole word; its length is what is selected,
            // asked about and replaced.
            const std::string lookedUp(SpellingSession::LookedUpPart(Utf8Text(word.text)));
            const QString asked = QString::fromStdString(lookedUp);
            QString chosen = asked;
            const SpellAnswer answer = Ask(start, chosen);
            if (answer == SpellAnswer::Stop)
                return SpellCheckEnd::Stopped;
            // Ignore passes the word to the library's IgnoreWord and leaves the text as it is.
            if (answer == SpellAnswer::Ignore) {
                SpellLibraryInUse().IgnoreWord(lookedUp);
                continue;
            }
            // Add adds the word as it stands in the dialog, and that same text still replaces the
            // word below when the writer edited it there.
            if (answer == SpellAnswer::Add)
                AddToDictionary(chosen);
            // An emptied word, an unchanged one or a read-only editor leaves the text alone.
            if (chosen.isEmpty() || chosen == asked || m_editor.isReadOnly())
                continue;
            m_replacer.Replace(start, static_cast<int>(asked.size()), chosen);
            shift += static_cast<int>(chosen.size() - asked.size());
        }
        return SpellCheckEnd::Finished;
    }

    // Shows the word selected in the editor while the dialog asks about it.
    SpellAnswer Ask(int start, QString &word)
    {
        // The callback runs once, before the first question, so it never runs when no word is
        // asked about; m_asked records that a question came.
        if (!m_asked && m_beforeFirstQuestion)
            m_beforeFirstQuestion();
        m_asked = true;
        QTextCursor selection(m_editor.document());
        selection.setPosition(start);
        selection.setPosition(start + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
        m_editor.setTextCursor(selection);
        m_editor.ensureCursorVisible();
        m_dialog.Dialog().KeepClearOf(WordArea(selection));
        // Replacing is offered only when the editor can be written to.
        return ShowSpellDialog(m_dialog.Dialog(), word, SuggestionsFor(word), !m_editor.isReadOnly());
    }

    // Where the selected word is on screen.
    QRect WordArea(const QTextCursor &selection) const
    {
        // Two collapsed cursors, at the selection's start and end, give the rectangles that are
        // united. A word wrapped over two lines gets one rectangle covering both pieces, mapped to
        // global coordinates for the dialog.
        QTextCursor end = selection;
        end.clearSelection();
        QTextCursor start = end;
        start.setPosition(selection.selectionStart());
        const QRect inViewport = m_editor.cursorRect(start).united(m_editor.cursorRect(end));
        return {m_editor.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
    }

    void AddToDictionary(const QString &word)
    {
        if (!SpellLibraryInUse().AddWord(Utf8Text(word)))
            platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption),
                                  QStringLiteral("\"%1\" could not be added to your dictionary.").arg(word),
                                  m_parent);
    }

    QTextEdit &m_editor;
    QWidget *m_parent;
    // A reference to the caller's function, which lasts for the whole check because
    // CheckEditorSpelling keeps it for the whole call.
    const std::function<void()> &m_beforeFirstQuestion;
    // Initialised from m_parent, which is declared before it and so is already set.
    SpellDialogForCheck m_dialog{m_parent};
    WordReplacer m_replacer;
    // Follows the replacements, and comes back when the check ends.
    QTextCursor m_writersCursor;
    bool m_asked = false;
};

} // namespace

bool SpellingCheckAvailable()
{
    return SpellLibraryInUse().Active();
}

SpellCheckOutcome CheckEditorSpelling(QTextEdit &editor, QWidget *parent,
                                      const std::function<void()> &beforeFirstQuestion)
{
    // With no started library the editor's text is not walked at all, and nothing changes.
    if (!SpellingCheckAvailable())
        return {SpellCheckEnd::Unavailable, false};
    return EditorSpellCheck(editor, parent, beforeFirstQuestion).Run();
}

void TellSpellCheckEnd(SpellCheckEnd end, QWidget *parent)
{
    switch (end) {
    case SpellCheckEnd::Finished:
        ShowOwnedInfoMessage(parent, CheckCompleteMessage());
        break;
    case SpellCheckEnd::Unavailable:
        ShowOwnedInfoMessage(parent, CheckUnavailableMessage());
        break;
    // The writer stopped the check, so they are told nothing.
    case SpellCheckEnd::Stopped:
        break;
    }
}

bool SpellCheckRichEdit(QTextEdit &control, QWidget *parent)
{
    const SpellCheckOutcome outcome = CheckEditorSpelling(control, parent);
    TellSpellCheckEnd(outcome.end, parent);
    return outcome.changed;
}

} // namespace pv
