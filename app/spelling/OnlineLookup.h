#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Looking a misspelt word up on line, for the two places that offer it.
namespace pv {

// The Spelling dialog's "On-line": the service's suggestions for its list;
// none when a web search was opened in the browser instead, or nothing came back.
QStringList LookUpForSpellDialog(const QString &word, QWidget *parent);

// An entry menu's "Find On-line": the spelling the writer picked in the
// On-Line Speller; none when nothing was picked (or a web search was opened).
std::optional<QString> LookUpForEntryMenu(const QString &word, QWidget *parent);

} // namespace pv
