/*
 * Tests the on-line spelling lookup at three levels: reading a service answer page into
 * suggestions, building the lookup address, and telling the service's host from other hosts. It
 * then runs the whole lookup against a loopback HTTP server with a desktop opener that only
 * records its launches, and finally drives Find On-line from an entry's context menu through to
 * the On-Line Speller dialog. The service's site is process-wide state that
 * SetSpellServiceForTesting swaps in, so every test or fixture that sets it resets it to
 * std::nullopt afterwards. Each modal dialog a lookup shows must have its answer queued before the
 * call that shows it.
 */
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakePrograms.h"
#include "tests/support/FakeSpellLibrary.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RecordingLauncher.h"

#include "app/spelling/OnlineLookup.h"
#include "app/spelling/SpellServiceAnswer.h"
#include "common/Settings.h"
#include "platform/qt/KeyState.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <chrono>
#include <string>
#include <vector>

namespace pv {
namespace {

using platform::DialogKind;
using test::LoopbackHttpServer;
using test::TextMatch;
using Call = test::RecordingLauncher::Call;

// A page in the service's shape: the suggestions phrase, then a BLOCKQUOTE whose lines are split
// by BR tags in both letter cases, with CRLF line ends and an &amp; entity. The parse must
// therefore ignore tag case and line breaks and decode the entity, giving "tea & cake".
const std::string kSuggestionsPage =
    "<HTML><BODY><P>The word <B>teh</B> was not found. Here are some suggestions:</P>\r\n"
    "<BLOCKQUOTE>The<BR>\r\nten<br>\r\ntea &amp; cake<BR>\r\n</BLOCKQUOTE>\r\n<P>Search again</P></BODY></HTML>\r\n";
// A page saying the word is spelt right; for it the parse returns the looked-up word itself as the
// only suggestion.
const std::string kCorrectPage = "<P>The word <B>plot</B> is spelled correctly.</P>";
// A page in neither shape; it gives no suggestions, and the full lookup then hands the address to
// the browser instead.
const std::string kOtherPage = "<html><body><h1>Welcome</h1><p>Nothing here.</p></body></html>";

// Every case parses for the word "teh". A suggestions page needs the phrase followed by a quoted
// block, and an empty, other or phrase-less page yields nothing. A block that only comes before
// the phrase yields nothing too. In the "markup hidden in entities" case, a line that decodes to a
// tag is dropped whole rather than kept as text. The hex entity is expected back as its UTF-8
// bytes.
TEST(SpellServiceAnswerTest, OnlyAPageOfTheServicesShapeGivesSuggestions)
{
    const struct
    {
        const char *situation;
        std::string page;
        std::vector<std::string> suggestions;
    } cases[] = {
        {"spelt correctly", kCorrectPage, {"teh"}},
        {"suggestions between breaks", kSuggestionsPage, {"The", "ten", "tea & cake"}},
        {"the first right after the tag", "Here are some suggestions:<blockquote>word<br/>wood</blockquote>",
         {"word", "wood"}},
        {"tags dropped, entities decoded",
         "Here are some suggestions:<BLOCKQUOTE><i>it&#39;s</i><BR>caf&#xE9;</BLOCKQUOTE>", {"it's", "caf\xC3\xA9"}},
        {"markup hidden in entities",
         "Here are some suggestions:<BLOCKQUOTE>&lt;script&gt;<BR>ok</BLOCKQUOTE>", {"ok"}},
        {"blank lines dropped", "Here are some suggestions:<BLOCKQUOTE>\r\n \r\n<BR><BR>one</BLOCKQUOTE>", {"one"}},
        {"no quoted block", "Here are some suggestions: none today.", {}},
        {"a block before the phrase only", "<BLOCKQUOTE>x</BLOCKQUOTE>Here are some suggestions:", {}},
        {"some other page", kOtherPage, {}},
        {"nothing", "", {}},
    };
    for (const auto &each : cases) {
        // The loop body is the same for every case, so the trace tags any failure with the case's
        // situation.
        SCOPED_TRACE(each.situation);
        EXPECT_EQ(SuggestionsFromServicePage(each.page, "teh"), each.suggestions);
    }
}

// LookupAddress puts the word in place of the <WORD> placeholder, in any letter case and at every
// place it appears, as UTF-8 percent-encoded. Characters such as blank, &, #, /, ? and = are
// therefore encoded and cannot reshape the address; for example "a b&c" becomes "a%20b%26c".
TEST(LookupAddressTest, TheWordGoesInPercentEncodedAsUtf8)
{
    const struct
    {
        QString pattern;
        QString word;
        QString address;
    } cases[] = {
        {"https://s.example/?q=<WORD>", QStringLiteral("caf\u00E9"), "https://s.example/?q=caf%C3%A9"},
        {"https://s.example/?q=<WORD>", "a b&c", "https://s.example/?q=a%20b%26c"},
        {"https://s.example/?q=<word>&again=<Word>", "x#y", "https://s.example/?q=x%23y&again=x%23y"},
        {"https://s.example/<WORD>", "../?a=1", "https://s.example/..%2F%3Fa%3D1"},
    };
    // The word is streamed into the failure message to show which case failed.
    for (const auto &each : cases)
        EXPECT_EQ(LookupAddress(each.pattern, each.word), each.address) << each.word.toStdString();
}

// Only the host decides, compared without letter case or port. A missing scheme still reads as
// that host. The host appearing in a query or path, inside a longer or suffixed host, as user-info
// before @, or in a file URL does not count.
TEST(LookupAddressTest, TheServiceIsKnownByItsHost)
{
    // Before any override, the built-in service's address is recognised.
    EXPECT_TRUE(IsSpellServiceAddress("https://www.plotvane.example/cgi-bin/spell.exe?string=x"));
    // The override is process-wide, which is why it is reset at the end of this test.
    SetSpellServiceForTesting(SpellServiceSite{"https://spell.test", "spell.test"});
    const struct
    {
        const char *address;
        bool service;
    } cases[] = {
        {"https://spell.test/cgi-bin/spell.exe", true},
        {"http://WWW.Spell.Test:8080/x", true},
        {"spell.test/x", true},
        {"https://evil.example/?x=spell.test", false},
        {"https://evil.example/spell.test", false},
        {"https://notspell.test/", false},
        {"https://spell.test.evil.example/", false},
        {"https://spell.test@evil.example/", false},
        {"file:///spell.test", false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(IsSpellServiceAddress(each.address), each.service) << each.address;
    // Restores the built-in service for the tests that follow; the EXPECTs above do not return
    // early, so this line runs even after a failed case.
    SetSpellServiceForTesting(std::nullopt);
}

// The on-line lookup against a spelling service of the test's own, with a
// desktop opener that only records what it was given.
class OnlineLookupTest : public test::FakeOpenerRoot
{
protected:
    void SetUp() override
    {
        test::FakeOpenerRoot::SetUp();
        SetProgramFolderForTesting((Root() / "program").string() + "/");
        SetSpellServiceForTesting(SpellServiceSite{QString::fromStdString(server.Origin()), "127.0.0.1"});
    }

    // Undoes every override, including the held modifiers some tests fake, so that none leaks into
    // the next test.
    void TearDown() override
    {
        platform::SetHeldModifiersForTesting(std::nullopt);
        SetSpellServiceForTesting(std::nullopt);
        SetProgramFolderForTesting(std::nullopt);
        test::FakeOpenerRoot::TearDown();
    }

    // Queues the answer to the next modal "fLookingUp" wait dialog: it waits up to 20 seconds for
    // the dialog to hide itself and fails with a message if it never does. Each lookup shows this
    // dialog once, so this must be called before every lookup that reaches the server.
    void ExpectTheWaitUntilAnswered()
    {
        dialogs.ExpectModal("fLookingUp", [](QDialog &wait) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !wait.isVisible(); }, 20000)) << "the answer never came";
        });
    }

    // The single launch expected of the opener: the fake opener program with the address as its
    // only argument.
    std::vector<Call> Opened(const std::string &address) const { return {{Opener().string(), {address}}}; }
    // The address a service lookup builds for `word`; the caller passes the word already encoded.
    std::string ServiceAddress(const std::string &word) const
    {
        return server.Origin() + "/cgi-bin/spell.exe?action=CHECKWORD&string=" + word;
    }

    // The page the server answers with; a test assigns it before a lookup to choose the answer's
    // shape.
    std::string page = kSuggestionsPage;
    // A request whose request line contains "silent" gets no answer at all, which keeps the lookup
    // waiting. Every other request gets a 200 HTML answer carrying the current page.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request &request) -> std::optional<std::string> {
        if (request.requestLine.find("silent") != std::string::npos)
            return std::nullopt;
        return LoopbackHttpServer::Answer(200, "OK", page, {"Content-Type: text/html"});
    }};
    // A dialog shown without a queued answer fails the test with the dialog's message.
    test::ScriptedDialogs dialogs{[](const QString &message) { ADD_FAILURE() << message.toStdString(); }};
    // Records what the opener would launch instead of starting a browser.
    test::RecordingLauncher launcher;
};

// With no setting written, the lookup goes to the service's default path. The word is sent
// percent-encoded as UTF-8 with the server's origin as Referer, and the parsed suggestions are
// returned without anything being opened.
TEST_F(OnlineLookupTest, TheSpellingDialogAsksTheServiceForTheEncodedWord)
{
    ExpectTheWaitUntilAnswered();
    EXPECT_EQ(LookUpForSpellDialog(QStringLiteral("caf\u00E9"), nullptr), (QStringList{"The", "ten", "tea & cake"}));
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /cgi-bin/spell.exe?action=CHECKWORD&string=caf%C3%A9 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Referer"), server.Origin());
    EXPECT_TRUE(launcher.calls.empty());

    // A correct-spelling page returns the word itself. The server keeps every request, so this
    // lookup is the second one, at index 1.
    page = kCorrectPage;
    ExpectTheWaitUntilAnswered();
    EXPECT_EQ(LookUpForSpellDialog("a b&c", nullptr), QStringList{"a b&c"});
    EXPECT_EQ(server.Requests().at(1).requestLine,
              "GET /cgi-bin/spell.exe?action=CHECKWORD&string=a%20b%26c HTTP/1.1");
}

// A page in another shape returns no suggestions, and the same service address is handed to the
// opener so the browser shows the page.
TEST_F(OnlineLookupTest, AnAnswerOfAnotherShapeIsNoAnswerAndTheBrowserShowsThePage)
{
    page = kOtherPage;
    ExpectTheWaitUntilAnswered();
    EXPECT_EQ(LookUpForSpellDialog("teh", nullptr), QStringList());
    EXPECT_EQ(launcher.calls, Opened(ServiceAddress("teh")));
}

// An address that is not the service's is never fetched: the lookup returns no suggestions and
// hands the address to the opener. A held Shift chooses the web search over any setting. A host
// that appears only in the query is not the service. A setting with no scheme is opened as https.
TEST_F(OnlineLookupTest, AddressesThatAreNotTheServicesOpenInTheBrowserUnfetched)
{
    const struct
    {
        const char *situation;
        std::string setting;
        bool shift;
        std::string opened;
    } cases[] = {
        {"Shift: the web search", "", true, "https://www.google.com/search?hl=en&q=teh%20x"},
        {"Shift beats the setting", ServiceAddress("<WORD>"), true, "https://www.google.com/search?hl=en&q=teh%20x"},
        {"the service's host only in the query",
         "http://evil.example/?x=127.0.0.1&w=<word>", false, "http://evil.example/?x=127.0.0.1&w=teh%20x"},
        {"no scheme: https", "search.example/find?q=<WORD>", false, "https://search.example/find?q=teh%20x"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.situation);
        // Cleared for each case so that the comparison below sees only this case's launch.
        launcher.calls.clear();
        ASSERT_TRUE(WriteSetting(settings::kUrlSearch, each.setting));
        // The lookup reads the held keys itself, so they are faked here; TearDown clears the fake.
        platform::SetHeldModifiersForTesting(each.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(LookUpForSpellDialog("teh x", nullptr), QStringList());
        EXPECT_EQ(launcher.calls, Opened(each.opened));
    }
    // None of the four cases reached the loopback server.
    EXPECT_TRUE(server.Requests().empty());
}

// Settings with a non-http scheme are refused with a warning by both callers, and nothing is
// launched.
TEST_F(OnlineLookupTest, AnAddressThatIsNotHttpIsRefusedWithAMessage)
{
    for (const std::string setting : {"file:///etc/passwd?<WORD>", "javascript:alert('<WORD>')"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(WriteSetting(settings::kUrlSearch, setting));
        // Two warnings are queued per setting, one for each lookup call below.
        for (int caller = 0; caller < 2; ++caller)
            dialogs.ExpectMessage(DialogKind::Warning, "Plotvane", "only http and https addresses are opened",
                                  TextMatch::Contains);
        EXPECT_EQ(LookUpForSpellDialog("teh", nullptr), QStringList());
        // The entry menu's lookup reports a refusal as std::nullopt rather than as an empty list.
        EXPECT_EQ(LookUpForEntryMenu("teh", nullptr), std::nullopt);
    }
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(OnlineLookupTest, CancellingTheWaitStopsTheLookupAtOnce)
{
    // The "silent" path is never answered, so only the Cancel click can end the wait.
    ASSERT_TRUE(WriteSetting(settings::kUrlSearch, server.Origin() + "/silent?w=<WORD>"));
    dialogs.ExpectModal("fLookingUp", [](QDialog &wait) {
        QPushButton *cancel = wait.findChild<QPushButton *>("btnCancel");
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LookUpForSpellDialog("teh", nullptr), QStringList());
    // The two-second bound shows the lookup ends on Cancel rather than on a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(launcher.calls.empty()) << "a cancelled lookup opens nothing";
}

// Find On-line in an entry's menu, with the service's address in the setting.
class FindOnlineMenuTest : public test::MainWindowFixture
{
protected:
    // The fake library's misspelt words are set before the window fixture's own SetUp runs. The
    // setting then points at the loopback service, and a screenplay is opened so the entries can
    // be edited.
    void SetUp() override
    {
        library.misspelt = {"teh", "Teh"};
        test::MainWindowFixture::SetUp();
        SetSpellServiceForTesting(SpellServiceSite{QString::fromStdString(server.Origin()), "127.0.0.1"});
        ASSERT_TRUE(WriteSetting(settings::kUrlSearch,
                                 server.Origin() + "/cgi-bin/spell.exe?action=CHECKWORD&string=<WORD>"));
        Open("Verbatim");
    }

    void TearDown() override
    {
        SetSpellServiceForTesting(std::nullopt);
        test::MainWindowFixture::TearDown();
    }

    // The entry holding `text`, its menu asked for at the word, Find On-line
    // chosen and the On-Line Speller answered by picking `picked` (Cancel when empty).
    QTextEdit *FindOnline(const QString &text, const QString &word, const QString &picked, const QStringList &offered)
    {
        // The entry is shown through the window's guidance before its text is set and the menu is
        // asked for.
        QTextEdit *entry = EntryNamed("rtb_QuestionOne");
        Window().ShowEntryGuidance(entry->property("entryIndex").toInt());
        entry->setPlainText(text);
        QTextCursor at(entry->document());
        // The caret is placed one character into the word so the menu is asked for that word;
        // indexOf finds only its first occurrence.
        at.setPosition(static_cast<int>(text.indexOf(word)) + 1);
        entry->setTextCursor(at);
        const QPoint caret = entry->cursorRect().center();
        // A keyboard context-menu event at the caret, as the Menu key would send, opens the
        // entry's menu.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, caret, entry->viewport()->mapToGlobal(caret));
        QApplication::sendEvent(entry, &event);
        // The popup that was shown is hidden at once, and the Find On-line action is then reached
        // through the "mCurrent" menu.
        Window().findChild<QMenu *>("pmRE")->hide();
        QAction *item = Window().findChild<QMenu *>("mCurrent")->findChild<QAction *>("spellFindOnline");
        EXPECT_TRUE(item && item->isEnabled());
        // Both answers are queued before the trigger because the wait dialog and then the speller
        // are shown modally inside it.
        Dialogs().ExpectModal("fLookingUp", [](QDialog &wait) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !wait.isVisible(); }, 20000));
        });
        ExpectSpeller(picked, offered);
        // The action is triggered only when it was found, so a missing action fails through the
        // EXPECT above rather than by a null dereference.
        if (item)
            item->trigger();
        return entry;
    }

    // The On-Line Speller answered by picking `line`, or cancelled when empty.
    void ExpectSpeller(const QString &line, const QStringList &offered)
    {
        // Checks the speller's title, that the list has an accessible name, and the offered lines
        // in order, then picks `line` or clicks Cancel when it is empty.
        Dialogs().ExpectModal("fOnLine", [=](QDialog &speller) {
            EXPECT_EQ(speller.windowTitle(), "On-Line Speller");
            auto *list = speller.findChild<QListWidget *>("lbSpell");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->accessibleName().isEmpty());
            QStringList shown;
            for (int row = 0; row < list->count(); ++row)
                shown.append(list->item(row)->text());
            EXPECT_EQ(shown, offered);
            if (line.isEmpty())
                return speller.findChild<QPushButton *>("btnCancel")->click();
            // value(0) gives nullptr when no line matches exactly, which the ASSERT catches.
            QListWidgetItem *item = list->findItems(line, Qt::MatchExactly).value(0);
            ASSERT_NE(item, nullptr);
            // A double click picks the line as OK does.
            const QPoint centre = list->visualItemRect(item).center();
            // The single click selects the item first, then the double click picks it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        });
    }

    test::FakeSpellLibrary library;
    std::string page = kSuggestionsPage;
    // Answers every request with the current page, sent without a content type.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request &) -> std::optional<std::string> {
        return LoopbackHttpServer::Answer(200, "OK", page);
    }};
};

// The picked suggestion replaces the word at the caret in that word's case: "The" for "teh" goes
// in as "the", while for "Teh" it stays "The". Cancel leaves the text as it was. The second
// request shows the word sent as it was written, "Teh".
TEST_F(FindOnlineMenuTest, APickedSuggestionReplacesTheWordInTheWordsCase)
{
    const struct
    {
        QString text;
        QString word;
        QString picked;
        QString result;
    } cases[] = {
        {"Fix teh cat.", "teh", "The", "Fix the cat."},
        {"Teh cat.", "Teh", "The", "The cat."},
        {"Fix teh cat.", "teh", "", "Fix teh cat."},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.text.toStdString() + " / " + each.picked.toStdString());
        QTextEdit *entry = FindOnline(each.text, each.word, each.picked, {"The", "ten", "tea & cake"});
        EXPECT_EQ(entry->toPlainText(), each.result);
        EXPECT_TRUE(Dialogs().AllAnswered());
    }
    EXPECT_EQ(server.Requests().at(1).requestLine, "GET /cgi-bin/spell.exe?action=CHECKWORD&string=Teh HTTP/1.1");
}

// For a correct-spelling page the speller offers only the word itself. Picking it changes nothing,
// and the undo stack stays empty.
TEST_F(FindOnlineMenuTest, AWordTheServiceCallsCorrectStaysAsItIs)
{
    page = kCorrectPage;
    QTextEdit *entry = FindOnline("Fix teh cat.", "teh", "teh", {"teh"});
    EXPECT_EQ(entry->toPlainText(), "Fix teh cat.");
    EXPECT_FALSE(entry->document()->isUndoAvailable()) << "nothing was put in";
}

} // namespace
} // namespace pv
