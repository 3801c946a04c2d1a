/*
 * Holds an entry to kEntryCharacterLimit characters however text arrives: pastes and drops, keys,
 * and composed input. Each path asks Room() how much fits and drops what DropNonXmlCharacters
 * rejects. It then lets in only the front that fits and raises one notice built from the message
 * functions below. paintEvent draws spelling marks over the painted text.
 */
#include "app/editing/EntryEdit.h"

#include "app/spelling/EntrySpelling.h"
#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace pv {
namespace {

// The first `count` characters of the text, a character made of two UTF-16
// units never cut in half.
QString Front(const QString &text, qsizetype count)
{
    QString front = text.left(count);
    // Worked case: count 2 over "a" followed by a two-unit character would end on the high half,
    // so only "a" is kept.
    if (!front.isEmpty() && front.back().isHighSurrogate())
        front.chop(1);
    return front;
}

// A key that would put text in, not one that moves, deletes or runs a command.
bool TypesText(const QKeyEvent &event)
{
    const QString text = event.text();
    // Control and Meta combinations are left to Qt even when they carry text, and a key whose text
    // is not printable, such as Backspace, also passes at the limit.
    if (text.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c == u'\r' || c == u'\n' || c == u'\t';
    });
}

QString Count(qsizetype count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qlonglong>(count));
}

QString EntryLimit()
{
    return QStringLiteral("An entry holds at most %1 characters").arg(Count(kEntryCharacterLimit));
}

// The start of the notice for a full entry, whatever did not go in.
QString FullEntry()
{
    return EntryLimit() + QStringLiteral(", and this one is full: ");
}

} // namespace

EntryEdit::EntryEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

qsizetype EntryEdit::Room() const
{
    const QTextCursor selection = textCursor();
    // Worked: 999,990 characters with 4 selected leave 1,000,000 - 999,990 + 4 = 14. The result is
    // negative when the program has put in a longer text; callers clamp it or compare against it.
    const qsizetype length = document()->characterCount() - 1; // less the closing paragraph mark
    return kEntryCharacterLimit - length + (selection.selectionEnd() - selection.selectionStart());
}

void EntryEdit::insertFromMimeData(const QMimeData *source)
{
    QString offered = source ? source->text() : QString();
    const qsizetype leftOut = DropNonXmlCharacters(offered);
    const qsizetype room = std::max<qsizetype>(0, Room());
    if (leftOut == 0 && offered.size() <= room) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString kept = Front(offered, room);
    if (!kept.isEmpty()) {
        // A new mime data holding only the kept text, inserted once, so the shortened paste is a
        // single undo step.
        QMimeData cut;
        cut.setText(kept);
        QTextEdit::insertFromMimeData(&cut);
    }
    // One notice for the one paste, whatever it lost.
    QStringList told;
    if (leftOut > 0)
        told << LeftOutCharactersMessage(leftOut);
    // On this path something was dropped or cut, so at least one message is added and the notice
    // is never empty.
    if (kept.size() < offered.size())
        told << PasteCutMessage(offered.size(), kept.size());
    ShowOwnedInfoMessage(window(), told.join(QLatin1Char(' ')));
}

void EntryEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && TypesText(*event) && event->text().size() > Room()) {
        // Accepted so the refused key goes no further; a read-only field skips the check, so its
        // keys reach Qt unchanged.
        event->accept();
        ShowOwnedInfoMessage(window(), TypedAtLimitMessage());
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void EntryEdit::inputMethodEvent(QInputMethodEvent *event)
{
    QString commit = event->commitString();
    const qsizetype leftOut = DropNonXmlCharacters(commit);
    const qsizetype room = std::max<qsizetype>(0, Room());
    if (leftOut == 0 && commit.size() <= room) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // The preedit text and its attributes pass through as sent; only the commit string is
    // shortened, keeping the replacement range it was to take.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(Front(commit, room), event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
    // Characters dropped by the filter alone bring no notice here; only a commit that did not fit
    // does.
    if (commit.size() > room)
        ShowOwnedInfoMessage(window(), TypedAtLimitMessage());
}

void EntryEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (const EntrySpelling *spelling = EntrySpelling::Of(*this)) {
        QPainter painter(viewport());
        spelling->PaintMarks(painter, event->rect());
    }
}

QString LeftOutCharactersMessage(qsizetype count)
{
    return QStringLiteral("%1 of the characters pasted cannot be kept in a screenplay (control characters or broken "
                          "pieces of text) and %2 left out.")
        .arg(Count(count), count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

QString PasteCutMessage(qsizetype offered, qsizetype kept)
{
    if (kept == 0)
        return FullEntry() + QStringLiteral("none of the %1 characters pasted went in.").arg(Count(offered));
    return EntryLimit() + QStringLiteral(": only the first %1 of the %2 characters pasted went in.").arg(Count(kept), Count(offered));
}

QString TypedAtLimitMessage()
{
    return FullEntry() + QStringLiteral("what you type does not go in.");
}

} // namespace pv
