/*
 * Looks up a misspelt word on line. LookUp puts the word, percent-encoded, into an address pattern
 * and reports addresses that ParseHttpAddress refuses. For the spelling service's own host, it
 * fetches the page behind a wait the writer can cancel and reads it with
 * SuggestionsFromServicePage. Any other address, or a service page that gives no suggestions, is
 * opened in the browser. The two public lookups differ in which pattern they pick and in what they
 * do with the suggestions. SpellService consults a test override on every call.
 */
#include "app/spelling/OnlineLookup.h"
#include "app/spelling/SpellServiceAnswer.h"
#include "app/spelling/uWOnLine.h"

#include "app/dialogs/WaitWithCancel.h"

#include "common/Settings.h"
#include "common/uPvcHttp.h"
#include "common/uPvcUrl.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/KeyState.h"

#include <QUrl>

namespace pv {
namespace {

const SpellServiceSite kSpellService{QStringLiteral("https://www.plotvane.example"),
                                     QStringLiteral("plotvane.example")};
constexpr char kSpellServicePath[] = "/cgi-bin/spell.exe?action=CHECKWORD&string=<WORD>";
constexpr char kWebSearchAddress[] = "https://www.google.com/search?hl=en&q=<WORD>";
constexpr char kPlaceholder[] = "<WORD>";

// A function-local static, so the override exists from its first use and every lookup in the
// process sees the same one.
std::optional<SpellServiceSite> &ServiceOverride()
{
    static std::optional<SpellServiceSite> site;
    return site;
}

const SpellServiceSite &SpellService()
{
    return ServiceOverride() ? *ServiceOverride() : kSpellService;
}

QString SpellServiceAddress()
{
    return SpellService().root + QLatin1String(kSpellServicePath);
}

QString UrlSearchSetting()
{
    return QString::fromStdString(ReadSetting(settings::kUrlSearch));
}

void TellTheWriter(const QString &text, QWidget *parent)
{
    platform::ShowMessage(platform::DialogKind::Warning, QLatin1String(platform::kProductCaption), text, parent);
}

// The service's page for the address, asked beside the window with a busy bar
// and Cancel; none when the writer cancelled.
std::optional<HttpTextResponse> FetchWhileWaiting(const std::string &url, const QString &word, QWidget *parent)
{
    HttpTextResponse answer;
    const std::string referer = SpellService().root.toStdString();
    const WaitTexts texts{QStringLiteral("fLookingUp"), QStringLiteral("Looking up..."),
                          QStringLiteral("Looking up \"%1\" on line...").arg(word), QStringLiteral("pbLookingUp"),
                          QStringLiteral("Looking up")};
    // RunWhileWaiting hands the request the wait's cancel flag; when it reports no answer the
    // writer cancelled, and whatever the request produced is thrown away.
    const bool answered = RunWhileWaiting(
        texts,
        [&](const HttpCancelFlag &cancelled) {
            // A request that throws becomes a status carrying the exception's text, rather than
            // the exception escaping the wait.
            try {
                answer = HttpRequestText("GET", referer, url, &cancelled);
            } catch (const std::exception &error) {
                answer.status.error = error.what();
            }
        },
        parent);
    if (!answered)
        return std::nullopt;
    return answer;
}

// The service's suggestions, or the address opened in the browser; none either
// way, and none when the address is refused or the writer cancelled.
QStringList LookUp(const QString &pattern, const QString &word, QWidget *parent)
{
    const QString address = LookupAddress(pattern, word);
    const HttpAddress parsed = ParseHttpAddress(address.toStdString());
    // A refused address is reported to the writer and is neither fetched nor opened.
    if (parsed.Refused()) {
        TellTheWriter(QStringLiteral("The on-line lookup's address \"%1\" was not opened: %2.")
                          .arg(address, QString::fromStdString(parsed.refusal)),
                      parent);
        return {};
    }
    if (IsSpellServiceAddress(address)) {
        const std::optional<HttpTextResponse> answer = FetchWhileWaiting(parsed.url, word, parent);
        // The writer cancelled, so nothing is opened in the browser either.
        if (!answer)
            return {};
        if (answer->status.Succeeded()) {
            QStringList suggestions;
            for (const std::string &line : SuggestionsFromServicePage(answer->text, word.toStdString()))
                suggestions.append(QString::fromStdString(line));
            // An empty suggestion list, like an unsuccessful fetch, falls through to opening the
            // same address in the browser.
            if (!suggestions.isEmpty())
                return suggestions;
        }
    }
    // The browser shows the page, or its own word on why there is none.
    const platform::LaunchResult opened = OpenDocument(parsed.url);
    if (!opened)
        TellTheWriter(QString::fromStdString(opened.error), parent);
    return {};
}

bool StartsInLowerCase(const QString &word)
{
    // Compares the first character with its lower-case form, so a character without case, such as
    // a digit or an apostrophe, counts as lower case: "teh" and "'tis" give true, "Teh" false, and
    // an empty word false.
    return !word.isEmpty() && word.at(0) == word.at(0).toLower();
}

} // namespace

QString LookupAddress(const QString &pattern, const QString &word)
{
    QString address = pattern;
    // Replaces in any letter case; the word goes in as its UTF-8 percent-encoding, so "two words"
    // becomes "two%20words".
    return address.replace(QLatin1String(kPlaceholder), QString::fromLatin1(QUrl::toPercentEncoding(word)),
                           Qt::CaseInsensitive);
}

bool IsSpellServiceAddress(const QString &address)
{
    const HttpAddress parsed = ParseHttpAddress(address.toStdString());
    const std::string domain = SpellService().domain.toLower().toStdString();
    return !parsed.Refused() && (parsed.host == domain || parsed.host.ends_with("." + domain));
}

void SetSpellServiceForTesting(std::optional<SpellServiceSite> site)
{
    // Passing nullopt puts the built-in site back.
    ServiceOverride() = std::move(site);
}

QStringList LookUpForSpellDialog(const QString &word, QWidget *parent)
{
    // Shift forces the web search; otherwise the search setting is used, and the spelling
    // service's own address when that setting is empty.
    QString pattern = UrlSearchSetting();
    if (pattern.isEmpty())
        pattern = SpellServiceAddress();
    if (platform::IsShiftHeld())
        pattern = QLatin1String(kWebSearchAddress);
    return LookUp(pattern, word, parent);
}

std::optional<QString> LookUpForEntryMenu(const QString &word, QWidget *parent)
{
    // Unlike the Spelling dialog, an empty setting means the web search here, so the service is
    // reached only when the setting points at it.
    QString pattern = UrlSearchSetting();
    if (pattern.isEmpty() || platform::IsShiftHeld())
        pattern = QLatin1String(kWebSearchAddress);
    const QStringList suggestions = LookUp(pattern, word, parent);
    if (suggestions.isEmpty())
        return std::nullopt;
    // This is the program's On-Line Speller when there is one; otherwise it is one made for this
    // call, owned by ownSpeller and destroyed on return.
    std::optional<TfOnLine> ownSpeller;
    TfOnLine *programSpeller = ProgramOnLineDialog();
    TfOnLine &speller = programSpeller ? *programSpeller : ownSpeller.emplace(parent);
    speller.SetSuggestions(suggestions);
    if (platform::Dialogs().ExecModal(speller) != static_cast<int>(platform::ModalResult::Ok))
        return std::nullopt;
    const std::optional<QString> chosen = speller.Chosen();
    // Case follows the clicked word only downward: a word starting in lower case lowers the whole
    // choice, and any other word returns the choice as picked.
    if (!chosen || !StartsInLowerCase(word))
        return chosen;
    return chosen->toLower();
}

} // namespace pv
