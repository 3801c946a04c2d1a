#pragma once

#include <QString>
#include <QTextEdit>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QPaintEvent;

// The text field of an entry, in the main window, the large editor and the
// Guide alike.
namespace pv {

// The most characters an entry holds: far more than any answer needs, and
// little enough that a paste of them all leaves the window responsive, where
// tens of megabytes froze it for minutes and took gigabytes.
inline constexpr qsizetype kEntryCharacterLimit = 1'000'000;

// Plain text, at most kEntryCharacterLimit characters however they come in:
// typed, pasted, dropped or composed. A paste or drop that does not fit goes in
// up to the limit, as one step to undo, and the writer is told how much was
// left out; a key that does not fit is told too. Nothing already in the field
// is ever cut: a text the program puts in (a screenplay edited elsewhere) is
// shown whole, and then takes no more until it is shorter. Characters no
// stored text may carry (control characters and the like) never go in, and a
// paste that held some says so.
class EntryEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit EntryEdit(QWidget *parent = nullptr);

    // How many characters may still go in, in place of the selection.
    qsizetype Room() const;

protected:
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // The text, then its spelling marks over it.
    void paintEvent(QPaintEvent *event) override;
};

// What the writer is told when `count` characters of a paste could not be kept.
QString LeftOutCharactersMessage(qsizetype count);

// What the writer is told when only `kept` of the `offered` characters of a paste went in.
QString PasteCutMessage(qsizetype offered, qsizetype kept);
// What the writer is told when a key or a composed text does not fit.
QString TypedAtLimitMessage();

} // namespace pv
