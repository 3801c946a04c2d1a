/*
 * Drives the main window's export (Ctrl+Alt+E) and import (Ctrl+Alt+I) commands and checks what
 * ends up on disk, in the story database, in the screenplay list and on screen. Each test queues
 * the dialogs it expects, with their answers, through Dialogs() before pressing the key, then
 * checks Dialogs().AllAnswered(). Files are written with WriteStoryFile into the exchange folder
 * and read back with ReadStoryFile. The exported property list is also read with Python's
 * plistlib. Disk failures are armed with platform::FailNextWrites just before the command runs.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/document/ScreenplayDocument.h"
#include "app/files/FileMessages.h"
#include "app/files/ScreenplayExchange.h"
#include "common/Settings.h"
#include "common/uPvReg.h"
#include "common/uPvcDate.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramNames.h"
#include "platform/qt/KeyState.h"
#include "storydb/LegacyStoryFile.h"
#include "tests/support/StoryFixtures.h"

#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogAnswer;
using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

// kProduct is the caption that each question and message box here is expected to carry; the other
// two captions tell the export save dialog from the import open dialog.
const QString kProduct = QLatin1String(platform::kProductCaption);
const QString kExportCaption = QString::fromUtf8(kExportDialogCaption);
const QString kImportCaption = QString::fromUtf8(kImportDialogCaption);

// fromStdString reads the bytes as UTF-8, so the multibyte names and notes in these tests arrive
// in QString as whole characters.
QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Built from path.string(), the narrow form, for dialog answers and expected message text.
QString QPath(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

// The main window with a folder of files to import and to export into. Dates
// read month first, as the records of the story fixtures are written.
class ExchangeTest : public test::MainWindowFixture
{
protected:
    // The base fixture is set up first, since Root(), and so Files(), belong to it;
    // create_directories also succeeds when the folder already exists.
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        SetShortDateFormat("M/d/yyyy");
        fs::create_directories(Files());
    }

    // Shift held by one test and the month-first format are global, so both are reset before the
    // base teardown lest they leak into the next test.
    void TearDown() override
    {
        platform::SetHeldModifiersForTesting(std::nullopt);
        SetShortDateFormat(std::nullopt);
        test::MainWindowFixture::TearDown();
    }

    fs::path Files() const { return Root() / "exchange"; }

    // A single-screenplay file in the exchange folder.
    fs::path StoryFile(const std::string &fileName, const TPlotvane_Data &record)
    {
        // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned
        // and the test fails later where the file is used.
        const fs::path file = Files() / fileName;
        EXPECT_TRUE(WriteStoryFile(file, record, false));
        return file;
    }

    // Only name, genre and main character are filled; tests tell which copy of a screenplay was
    // stored or shown by its main character.
    static TPlotvane_Data Screenplay(const std::string &name, const std::string &mainCharacter)
    {
        TPlotvane_Data record;
        record.sName = name;
        record.sGenre = "Import Genre";
        record.sMainCharacter = mainCharacter;
        return record;
    }

    // The save dialog answered with `target` and the filter `filterIndex`.
    void ExpectSaveDialog(const fs::path &target, int filterIndex)
    {
        // filterIndex picks the filter the dialog reports as chosen; in these tests 1 goes with
        // .plotvane targets, and 2 appends .xml to a name typed without an extension.
        DialogAnswer answer{ModalResult::Ok, QPath(target)};
        answer.filterIndex = filterIndex;
        Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, answer);
    }

    void ExpectOpenDialog(const std::vector<fs::path> &chosen)
    {
        // The dialog's value is the first chosen file, and files lists every chosen file, the
        // first included; chosen must not be empty, since front() is read.
        DialogAnswer answer{ModalResult::Ok, QPath(chosen.front())};
        for (const fs::path &file : chosen)
            answer.files << QPath(file);
        Dialogs().Expect(DialogKind::OpenFile, kImportCaption, {}, answer);
    }

    // Both commands are reached through their shortcuts on the main window, so the key bindings
    // are tested along with the commands.
    void Export() { QTest::keyClick(&Window(), Qt::Key_E, Qt::ControlModifier | Qt::AltModifier); }
    void Import() { QTest::keyClick(&Window(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier); }

    void ImportFiles(const std::vector<fs::path> &chosen)
    {
        // The expectation is queued first so that it is already waiting when Import() asks for the
        // open dialog.
        ExpectOpenDialog(chosen);
        Import();
    }

    // The last request of a kind the window made, its folder and filter.
    platform::DialogRequest LastAsked(DialogKind kind)
    {
        // Searched from the end, so a test that opens the same dialog several times gets the
        // latest request; if there is none, the test is failed and a default-built request is
        // returned.
        const std::vector<platform::DialogRequest> &asked = Dialogs().Asked();
        for (auto request = asked.rbegin(); request != asked.rend(); ++request)
            if (request->kind == kind)
                return *request;
        ADD_FAILURE() << "no such dialog was asked for";
        return {};
    }

    QStringList ListedNames()
    {
        // Column 0 of each top-level row, in list order.
        QStringList names;
        for (int row = 0; row < List()->topLevelItemCount(); ++row)
            names << List()->topLevelItem(row)->text(0);
        return names;
    }

    QStringList SelectedNames()
    {
        QStringList names;
        for (const QTreeWidgetItem *item : List()->selectedItems())
            names << item->text(0);
        return names;
    }

    // The raw stored text of the setting, so a test can tell a value left alone (such as "3") from
    // one that was never written ("").
    std::string LastExportSetting() { return ReadUserSetting(settings::kLastExport.name); }

    fs::path StoryFolder() { return GetPlotvaneFolder(); }
};

// Every text of a screenplay a single-screenplay file carries, compared field
// by field (the file keeps neither id, nor file name, nor ideas).
void ExpectSameStory(const TPlotvane_Data &actual, const TPlotvane_Data &expected)
{
    // Each entry index is added to the failure message so that a mismatch names the entry.
    for (int index = 0; index < kEntryCount; ++index)
        EXPECT_EQ(EntryField(actual, index), EntryField(expected, index)) << "entry " << index;
    // Only the information fields a single-screenplay file keeps are compared; the id is left out.
    const ScreenplayInformation a = InformationOf(actual);
    const ScreenplayInformation e = InformationOf(expected);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.author, e.author);
    EXPECT_EQ(a.status, e.status);
    EXPECT_EQ(a.genre, e.genre);
    EXPECT_EQ(a.source, e.source);
    EXPECT_EQ(a.overview, e.overview);
    EXPECT_EQ(a.notes, e.notes);
    EXPECT_EQ(a.feedback, e.feedback);
}

// What another property-list reader (Python's plistlib) makes of `keys` of the
// file: their values, one a line of JSON, dates as ISO text.
std::vector<std::string> ValuesReadByPlistlib(const fs::path &file, const std::vector<std::string> &keys)
{
    QProcess python;
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import json, plistlib, sys\n"
                                         "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                         "for key in sys.argv[2:]:\n"
                                         "    v = d[key]\n"
                                         "    print(json.dumps(v if isinstance(v, str) else v.isoformat()))\n"),
                          QPath(file)};
    for (const std::string &key : keys)
        arguments << Q(key);
    python.start(QStringLiteral("python3"), arguments);
    // Waits up to 60 seconds. A timeout, a missing python3 or any Python error gives a single
    // failure with stderr and an empty result, which the caller's comparison then also fails.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read the file as a property list (scripts/install-deps installs "
                         "python3): "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::string> values;
    // Split on LF with empty pieces dropped, so the newline after the last print adds no value; a
    // value that holds line breaks stays on one line because JSON escapes them.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            values.push_back(line.toStdString());
    return values;
}

// A text as a JSON string of pure ASCII, with the line breaks an XML reader
// gives (every CR LF is an LF).
std::string JsonOf(const std::string &text)
{
    const QString lines = Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::string json = "\"";
    for (const QChar c : lines) {
        const char16_t unit = c.unicode();
        // For example a"b becomes a\"b, and a\b becomes a\\b.
        if (unit == '"' || unit == '\\')
            json += std::string("\\") + static_cast<char>(unit);
        else if (unit == '\n')
            json += "\\n";
        else if (unit >= 0x20 && unit < 0x7F)
            json += static_cast<char>(unit);
        else
            json += QStringLiteral("\\u%1").arg(static_cast<int>(unit), 4, 16, QLatin1Char('0')).toStdString();
    }
    // The opening quote was put in before the loop; only the closing one is left.
    return json + "\"";
}

// --- Export and import together ------------------------------------------------

TEST_F(ExchangeTest, AnExportedScreenplayComesBackWholeAndOtherPlistReadersReadIt)
{
    // The notes gain a CR LF, markup characters, both kinds of quote and UTF-8 non-ASCII text, so
    // the export has to escape markup and keep multibyte text intact.
    TPlotvane_Data original = test::EveryFieldFilled();
    original.sNotes += "\r\n<&> \"quoted\" 'single' \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    // Imported first so the screenplay is stored and open; export writes the open screenplay.
    ImportFiles({StoryFile("source.plotvane", original)});
    ASSERT_TRUE(Window().ScreenplayOpen());

    const fs::path exported = Files() / "exported.plotvane";
    ExpectSaveDialog(exported, 1);
    Export();
    EXPECT_TRUE(Dialogs().AllAnswered());

    TPlotvane_Data read;
    // ASSERT, because the field comparisons mean nothing if the file was not read.
    ASSERT_EQ(ReadStoryFile(exported, read), StoryFileRead::Read);
    ExpectSameStory(read, original);

    // Each key is set against the field it should hold: Orphan-1 against the first entry of aActI.
    // ProjectDate must read back as a date whose isoformat has a zero time of day.
    const std::vector<std::string> plist =
        ValuesReadByPlistlib(exported, {"ProjectName", "ProjectNotes", "Orphan-1", "ProjectFeedback", "ProjectDate"});
    const std::vector<std::string> expected{JsonOf(original.sName), JsonOf(original.sNotes),
                                            JsonOf(original.aActI[0]), JsonOf(original.sFeedback),
                                            "\"2024-03-07T00:00:00\""};
    EXPECT_EQ(plist, expected);

    // And back in over the screenplay it came from.
    ExpectOpenDialog({exported});
    // Importing the file over the screenplay it came from asks the replace question; Yes
    // overwrites it.
    Dialogs().ExpectQuestion(kProduct, Q(ReplaceScreenplayQuestion(original.sName)), ModalResult::Yes);
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());
    ExpectSameStory(Stored(original.sName), original);
    // A count of exactly one shows the screenplay was replaced in place, not added as a second
    // row.
    EXPECT_EQ(ListedNames().count(Q(original.sName)), 1);
}

// --- Export ----------------------------------------------------------------------

TEST_F(ExchangeTest, AnExportOntoTheStoryDatabaseOrABackupIsRefused)
{
    // Both the database file and backup number 3 are refused with a warning. Neither target is
    // created or changed, the database bytes stay the same, and no filter is remembered.
    Open("Verbatim");
    const std::string databaseBefore = DatabaseBytes();
    for (const fs::path &target : {StoryDatabasePath(StoryFolder()), StoryBackupPath(StoryFolder(), 3)}) {
        SCOPED_TRACE(target.string());
        const bool existed = fs::exists(target);
        ExpectSaveDialog(target, 2);
        Dialogs().ExpectMessage(DialogKind::Warning, kProduct, files::StoryDatabaseTargetRefusal(QPath(target)));
        Export();
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_EQ(fs::exists(target), existed);
    }
    EXPECT_EQ(DatabaseBytes(), databaseBefore);
    EXPECT_EQ(LastExportSetting(), "");
}

TEST_F(ExchangeTest, AFailedOverwriteKeepsTheOldFileAndSaysWhy)
{
    // An old file stands at the target. Yes to overwrite, then the one armed write failure must
    // surface in an error message containing its text.
    Open("Verbatim");
    const fs::path target = Files() / "Verbatim.plotvane";
    test::WriteWholeFile(target, "the export of last week");
    ExpectSaveDialog(target, 2);
    Dialogs().ExpectQuestion(kProduct, files::OverwriteFileQuestion(), ModalResult::Yes);
    Dialogs().ExpectMessage(DialogKind::Error, kProduct, QStringLiteral("simulated failure"), TextMatch::Contains);
    platform::FailNextWrites(1);
    Export();
    EXPECT_TRUE(Dialogs().AllAnswered());
    // The old content survives, and no file is left at the saving path that SavingPathFor names
    // for the target.
    EXPECT_EQ(test::ReadWholeFile(target), "the export of last week");
    EXPECT_FALSE(fs::exists(platform::SavingPathFor(target)));
    EXPECT_EQ(LastExportSetting(), "") << "nothing was written, so no filter is remembered";
}

TEST_F(ExchangeTest, NoToTheOverwriteQuestionOrCancelLeavesFileAndFilterAlone)
{
    // A stored filter of "3" must survive both a No to the overwrite question and a cancelled
    // dialog.
    WriteUserSetting(settings::kLastExport.name, "3");
    Open("Verbatim");
    const fs::path target = Files() / "Verbatim.plotvane";
    test::WriteWholeFile(target, "keep me");

    ExpectSaveDialog(target, 1);
    Dialogs().ExpectQuestion(kProduct, files::OverwriteFileQuestion(), ModalResult::No);
    Export();
    Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, {ModalResult::Cancel});
    Export();

    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(test::ReadWholeFile(target), "keep me");
    EXPECT_EQ(LastExportSetting(), "3");
}

TEST_F(ExchangeTest, TheSaveDialogStartsOnTheFilterLastWrittenWith)
{
    // Stored setting text against the filter the dialog opens on: "2" and "3" come back as stored,
    // while empty, non-numeric, "0" and "9" all fall back to 1.
    const struct
    {
        const char *stored;
        int shown;
    } cases[] = {{"2", 2}, {"3", 3}, {"", 1}, {"abc", 1}, {"0", 1}, {"9", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case cancels the dialog, so nothing needs to be open and nothing is written.
        WriteUserSetting(settings::kLastExport.name, c.stored);
        Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, {ModalResult::Cancel});
        Export();
        EXPECT_EQ(LastAsked(DialogKind::SaveFile).filterIndex, c.shown);
    }

    // The XML filter gives a typed name its extension and is remembered once the file is written.
    Open("Open House");
    // "house" has no extension; filter 2 makes the file house.xml, and once it is written the
    // setting reads back as the number 2.
    ExpectSaveDialog(Files() / "house", 2);
    Export();
    EXPECT_TRUE(Dialogs().AllAnswered());
    TPlotvane_Data read;
    EXPECT_EQ(ReadStoryFile(Files() / "house.xml", read), StoryFileRead::Read);
    EXPECT_EQ(read.sName, "Open House");
    EXPECT_EQ(ReadSetting(settings::kLastExport), 2);
}

TEST_F(ExchangeTest, TheSaveDialogProposesTheScreenplaysFileNameInTheDocumentsFolder)
{
    // A screenplay from no file of its own proposes its name; the Screenplay
    // Info dialog names the screenplay's file after the screenplay.
    Open("Verbatim");
    // Verbatim is one of the fixture's stored screenplays; its proposal is its bare name in the
    // documents folder, with no extension.
    Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, {ModalResult::Cancel});
    Export();
    EXPECT_EQ(fs::path(LastAsked(DialogKind::SaveFile).initialValue.toStdString()),
              fs::path(GetDocumentsFolder()) / "Verbatim");
    // When the information dialog opens, the lambda types a new name and clicks sBitBtn1;
    // afterwards the export proposes that name with .plotvane.
    Dialogs().ExpectModal("fWScreenPlayInfo", [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("edtName1")->setText("The Proposal");
        QTest::mouseClick(dialog.findChild<QPushButton *>("sBitBtn1"), Qt::LeftButton);
    });
    // The information dialog is opened through its handler directly rather than through a key.
    Window().sbtnEditScreenplayClick();
    Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, {ModalResult::Cancel});
    Export();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(fs::path(LastAsked(DialogKind::SaveFile).initialValue.toStdString()),
              fs::path(GetDocumentsFolder()) / "The Proposal.plotvane");
}

TEST_F(ExchangeTest, WithNothingOpenTheEmptyScreenplayIsExported)
{
    // With nothing open, the export writes a default-built screenplay. sName is preset so that a
    // reader which left the field untouched would not match the empty name.
    ASSERT_FALSE(Window().ScreenplayOpen());
    const fs::path target = Files() / "empty.plotvane";
    ExpectSaveDialog(target, 1);
    Export();
    EXPECT_TRUE(Dialogs().AllAnswered());
    TPlotvane_Data read;
    read.sName = "not read";
    ASSERT_EQ(ReadStoryFile(target, read), StoryFileRead::Read);
    ExpectSameStory(read, TPlotvane_Data());
}

// --- Import ----------------------------------------------------------------------

TEST_F(ExchangeTest, OfThreeFilesTheUnreadableSecondIsReportedAndTheThirdShown)
{
    // Entries are read-only while nothing is open; the check before and after shows the import
    // does not unlock them.
    ASSERT_TRUE(EntryNamed("rtb_QuestionOne")->isReadOnly());
    const fs::path first = StoryFile("first.plotvane", Screenplay("First Import", "the first one"));
    const fs::path broken = Files() / "broken.plotvane";
    // An unclosed property list: readable bytes but no complete document.
    test::WriteWholeFile(broken, "<plist><dict><key>ProjectName</key><string>half");
    const fs::path third = StoryFile("third.plotvane", Screenplay("Third Import", "the third one"));

    ExpectOpenDialog({first, broken, third});
    Dialogs().ExpectMessage(DialogKind::Information, kProduct,
                            QStringLiteral("\"broken.plotvane\" is not a Plotvane file or is damaged."));
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());

    EXPECT_EQ(StoredMainCharacter("First Import"), "the first one");
    EXPECT_EQ(StoredMainCharacter("Third Import"), "the third one");
    // Five rows: the three screenplays the fixture lists plus First Import and Third Import.
    EXPECT_EQ(ListedNames().size(), 5);
    // The last file that was read is the one selected, saved and shown, with nothing left to save.
    EXPECT_EQ(SelectedNames(), QStringList{"Third Import"});
    EXPECT_EQ(Window().SavedScreenplay().sMainCharacter, "the third one");
    EXPECT_EQ(Window().ScreenToRecord().sMainCharacter, "the third one");
    EXPECT_FALSE(Window().ScreenDiffers());
    EXPECT_TRUE(EntryNamed("rtb_QuestionOne")->isReadOnly()) << "nothing was open, so the entries stay locked";
}

TEST_F(ExchangeTest, AVanishedFileIsReportedAndNothingIsStoredForIt)
{
    // gone.plotvane is never created. Only the "failed to open" message appears, and the database
    // and the three rows stay as they were.
    Open("Verbatim");
    const std::string databaseBefore = DatabaseBytes();
    const fs::path gone = Files() / "gone.plotvane";
    ExpectOpenDialog({gone});
    Dialogs().ExpectMessage(DialogKind::Information, kProduct, QStringLiteral("gone file failed to open."));
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(DatabaseBytes(), databaseBefore);
    EXPECT_EQ(ListedNames().size(), 3);
}

// A file cut short, a web page and the story database itself: each is named
// with one plain reason, and neither the database nor the open screenplay changes.
TEST_F(ExchangeTest, FilesThatAreNoScreenplayFilesAreNamedAndChangeNothing)
{
    // The first half of a sample file's bytes, an HTML page and the story database file itself all
    // get the same damaged-file message, each naming its file.
    Open("Verbatim");
    const TPlotvane_Data onScreen = Window().ScreenToRecord();
    const std::string databaseBefore = DatabaseBytes();
    const std::string sample = test::ReadWholeFile(fs::path(PV_DATA_DIR) / "Samples" / "Verbatim.plotvane");
    const fs::path cut = Files() / "cut short.plotvane";
    test::WriteWholeFile(cut, sample.substr(0, sample.size() / 2));
    const fs::path page = Files() / "page.html";
    test::WriteWholeFile(page, "<!DOCTYPE html>\n<html><body><p>Verbatim</p></body></html>\n");
    const fs::path database = StoryDatabasePath(StoryFolder());

    ExpectOpenDialog({cut, page, database});
    for (const char *name : {"cut short.plotvane", "page.html", "Plotvane.xml"})
        Dialogs().ExpectMessage(DialogKind::Information, kProduct,
                                QStringLiteral("\"%1\" is not a Plotvane file or is damaged.").arg(name));
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());

    EXPECT_EQ(DatabaseBytes(), databaseBefore);
    EXPECT_EQ(ListedNames().size(), 3);
    // The screen still holds the open screenplay as it was before the import.
    EXPECT_TRUE(SameStoryRecord(Window().ScreenToRecord(), onScreen));
    EXPECT_FALSE(Window().ScreenDiffers());
}

TEST_F(ExchangeTest, AStoreThatFailsIsReportedNamingTheFile)
{
    // Nothing is open. The one armed write failure hits the store, the error names the file, and
    // nothing is listed or selected.
    const std::string databaseBefore = DatabaseBytes();
    const fs::path file = StoryFile("lost cause.plotvane", Screenplay("Lost Cause", "nobody"));
    ExpectOpenDialog({file});
    Dialogs().ExpectMessage(DialogKind::Error, kProduct,
                            QStringLiteral("The screenplay of \"lost cause.plotvane\" could not be imported."),
                            TextMatch::Contains);
    platform::FailNextWrites(1);
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(DatabaseBytes(), databaseBefore);
    EXPECT_FALSE(ListedNames().contains("Lost Cause"));
    EXPECT_TRUE(List()->selectedItems().isEmpty());
}

TEST_F(ExchangeTest, AScreenplayOfTheSameNameIsReplacedOnlyOnYesAndShownEitherWay)
{
    // Two passes over the same stored Verbatim: No first, which must leave the database untouched,
    // so the Yes pass starts from the same record.
    for (const ModalResult answer : {ModalResult::No, ModalResult::Yes}) {
        SCOPED_TRACE(answer == ModalResult::Yes ? "Yes" : "No");
        const TPlotvane_Data before = Stored("Verbatim");
        const std::string databaseBefore = DatabaseBytes();
        // The file's name and its screenplay's name differ, and the letter case too.
        const fs::path file = StoryFile("draft2.plotvane", Screenplay("VERBATIM", "the imported one"));
        ExpectOpenDialog({file});
        // The question names the stored screenplay, not the file or the name inside it.
        Dialogs().ExpectQuestion(kProduct, QStringLiteral("The screenplay Verbatim already exists, overwrite existing file?"),
                                 answer);
        Import();
        EXPECT_TRUE(Dialogs().AllAnswered());

        // Either way the stored row keeps its id and is selected; only Yes gives it the imported
        // name's letter case.
        const QString shown = answer == ModalResult::Yes ? QStringLiteral("VERBATIM") : QStringLiteral("Verbatim");
        EXPECT_EQ(ListedNames().size(), 3);
        EXPECT_EQ(SelectedNames(), QStringList{shown});
        EXPECT_EQ(Window().SavedScreenplay().sID, before.sID);
        if (answer == ModalResult::No) {
            EXPECT_EQ(DatabaseBytes(), databaseBefore);
            EXPECT_EQ(Window().ScreenToRecord().sMainCharacter, before.sMainCharacter);
        } else {
            const TPlotvane_Data after = Stored("Verbatim");
            EXPECT_EQ(after.sID, before.sID);
            EXPECT_EQ(after.sName, "VERBATIM");
            EXPECT_EQ(after.sMainCharacter, "the imported one");
            EXPECT_EQ(Window().ScreenToRecord().sMainCharacter, "the imported one");
        }
    }
}

TEST_F(ExchangeTest, ACaseFoldedAccentedNameIsAskedAboutAndSelected)
{
    // The second name differs from the first only in letter case, accented letter included. It is
    // still taken as the same screenplay, and No keeps the first.
    ImportFiles({StoryFile("cafe.plotvane", Screenplay("Caf\xC3\xA9 Noir", "first"))});
    ExpectOpenDialog({StoryFile("CAFE.plotvane", Screenplay("CAF\xC3\x89 NOIR", "second"))});
    Dialogs().ExpectQuestion(kProduct, Q(ReplaceScreenplayQuestion("Caf\xC3\xA9 Noir")), ModalResult::No);
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(SelectedNames(), QStringList{Q(std::string("Caf\xC3\xA9 Noir"))});
    EXPECT_EQ(Window().ScreenToRecord().sMainCharacter, "first");
}

TEST_F(ExchangeTest, ReplacingTheOpenScreenplayNeverLeavesItsOldTextOnScreen)
{
    // Three files: one replaces the open screenplay, one is missing, one fails to store. The
    // lambda runs when the missing-file message is answered, so the write failure is armed only
    // for the third file.
    Open("Verbatim");
    const fs::path replacement = StoryFile("verbatim.plotvane", Screenplay("Verbatim", "the new witness"));
    const fs::path gone = Files() / "gone.plotvane";
    const fs::path unstorable = StoryFile("unstorable.plotvane", Screenplay("Never Stored", "nobody"));
    ExpectOpenDialog({replacement, gone, unstorable});
    Dialogs().ExpectQuestion(kProduct, Q(ReplaceScreenplayQuestion("Verbatim")), ModalResult::Yes);
    // The disk fails from here on: the last file's screenplay is not stored and so not listed.
    Dialogs().Expect(DialogKind::Information, kProduct, QStringLiteral("gone file failed to open."),
                     {ModalResult::Ok}, TextMatch::Exact, [] { platform::FailNextWrites(1); });
    Dialogs().ExpectMessage(DialogKind::Error, kProduct, QStringLiteral("\"unstorable.plotvane\""), TextMatch::Contains);
    Import();
    EXPECT_TRUE(Dialogs().AllAnswered());

    // After the failed third file, the screen and the saved record both hold the replacement, with
    // nothing unsaved.
    EXPECT_EQ(Window().ScreenToRecord().sMainCharacter, "the new witness");
    EXPECT_EQ(Window().SavedScreenplay().sMainCharacter, "the new witness");
    EXPECT_FALSE(Window().ScreenDiffers());
    EXPECT_FALSE(ListedNames().contains("Never Stored"));
}

TEST_F(ExchangeTest, TheOpenDialogStartsInTheSamplesAndShiftTakesItBackThere)
{
    // Before any samples folder exists in the story folder, the open dialog starts in the
    // documents folder.
    Dialogs().Expect(DialogKind::OpenFile, kImportCaption, {}, {ModalResult::Cancel});
    Import();
    EXPECT_EQ(LastAsked(DialogKind::OpenFile).initialValue.toStdString(), GetDocumentsFolder())
        << "without samples in the story folder: the documents folder";

    const fs::path samples = StoryFolder() / std::string(kSamplesFolderName);
    fs::create_directories(samples);
    // After an import from the exchange folder, the next open dialog starts there, even though a
    // samples folder now exists.
    ImportFiles({StoryFile("elsewhere.plotvane", Screenplay("Elsewhere", "someone"))});
    Dialogs().Expect(DialogKind::OpenFile, kImportCaption, {}, {ModalResult::Cancel});
    Import();
    EXPECT_EQ(fs::path(LastAsked(DialogKind::OpenFile).initialValue.toStdString()), Files())
        << "the folder of the last choice";

    // With Shift reported as held, the dialog starts in the samples folder again and allows
    // several files to be chosen.
    platform::SetHeldModifiersForTesting(Qt::ShiftModifier);
    Dialogs().Expect(DialogKind::OpenFile, kImportCaption, {}, {ModalResult::Cancel});
    Import();
    EXPECT_EQ(fs::path(LastAsked(DialogKind::OpenFile).initialValue.toStdString()), samples);
    EXPECT_TRUE(LastAsked(DialogKind::OpenFile).multipleFiles);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

TEST_F(ExchangeTest, TheToolbarsExportAndImportRunTheCommands)
{
    // Each expectation is queued before its action item runs; item 101 must raise the export save
    // dialog and item 104 the import open dialog.
    Dialogs().Expect(DialogKind::SaveFile, kExportCaption, {}, {ModalResult::Cancel});
    Window().QmActionItem(101);
    Dialogs().Expect(DialogKind::OpenFile, kImportCaption, {}, {ModalResult::Cancel});
    Window().QmActionItem(104);
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
} // namespace pv
