#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Looking a misspelt word up on line, for the two places that offer it. The
// address comes from the "url_search" setting or a built-in one. The spelling
// service's page is fetched in the background behind a wait that can be
// cancelled, and read for suggestions; any other address (a web search), or a
// service that gave no usable answer, is opened in the browser. Only http and
// https addresses are fetched or opened.
namespace pv {

// The Spelling dialog's "On-line": the service's suggestions for its list;
// none when a web search was opened in the browser instead, or nothing came back.
QStringList LookUpForSpellDialog(const QString &word, QWidget *parent);

// An entry menu's "Find On-line": the spelling the writer picked in the
// On-Line Speller, in lower case when the word starts with a lower-case
// letter; none when nothing was picked (or a web search was opened).
std::optional<QString> LookUpForEntryMenu(const QString &word, QWidget *parent);

// The address with the word, percent-encoded as UTF-8, in place of every
// "<WORD>" (in any letter case).
QString LookupAddress(const QString &pattern, const QString &word);

// Whether the spelling service answers at the address: its host is the
// service's domain or lies under it. A refused address is not the service's.
bool IsSpellServiceAddress(const QString &address);

// Where the spelling service is: the origin its built-in address and the
// lookups' referer use, and the domain its addresses are recognised by.
struct SpellServiceSite
{
    QString root;
    QString domain;
};
// Puts the service elsewhere (a server of the test's own) until called again
// with nothing.
void SetSpellServiceForTesting(std::optional<SpellServiceSite> site);

} // namespace pv
