#include "tests/app/MainWindowFixture.h"

#include "app/files/FileMessages.h"
#include "app/files/ScreenplayDocumentWriter.h"
#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramNames.h"
#include "storydb/StoryFolder.h"
#include "tests/support/StoryFixtures.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogAnswer;
using platform::DialogKind;
using platform::ModalResult;
using test::TextMatch;

constexpr std::string_view kCrLf = "\r\n";

// A screenplay whose texts all differ, with markup characters, letters beyond
// ASCII (one beyond the 16-bit range), an answer over four lines broken by
// CR LF, CR and LF, and RTF's own characters.
TPlotvane_Data MixedScreenplay()
{
    TPlotvane_Data r;
    r.sFileName = "/home/writer/Fish & Chips.plotvane";
    r.sName = "Fish & Chips <Director's Cut>";
    r.sAuthor = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m";
    r.sStartDate = "06/15/2026";
    r.sGenre = "Comedy";
    r.sSource = "\"Le Caf\xC3\xA9\" from \xE6\x97\xA5\xE6\x9C\xAC Press";
    r.sMainCharacter = "Ren\xC3\xA9" "e, a cook";
    r.sAccomplish = "Open her own caf\xC3\xA9\r\nWin the \"Golden Fork\"\rKeep her friends\nAll three";
    r.sStopHim = "Her rival <Marco> & his bank";
    r.sFails = "She loses everything \xF0\x9F\x98\x80";
    r.sOrphan = "Her mother sold the \xE6\x97\xA5\xE6\x9C\xAC bistro";
    r.sWanderer = "She cooks on a ferry";
    r.sWarrior = "She challenges Marco";
    r.sMartyr = "She gives the recipe away";
    r.sCentralQuestion = "Will she open the caf\xC3\xA9?";
    r.sFormula = "Cook + rival = {feud} \\ fun";
    for (int n = 1; n <= kActIPlotPoints; ++n)
        r.aActI[static_cast<std::size_t>(n - 1)] = "Act I point " + std::to_string(n);
    for (int n = 1; n <= kActIIBeats; ++n) {
        r.aActIIY[static_cast<std::size_t>(n - 1)] = "Yes beat " + std::to_string(n);
        r.aActIIN[static_cast<std::size_t>(n - 1)] = "No beat " + std::to_string(n);
    }
    r.sBigYes = "The critic loves her";
    r.sNo = "Marco buys the street";
    r.sBigNo = "The ferry sinks";
    r.sFinalYes = "Fish & chips for everyone";
    return r;
}

// Every text of the screenplay on one line, none empty.
TPlotvane_Data SingleLineScreenplay()
{
    TPlotvane_Data r = MixedScreenplay();
    r.sAccomplish = "Open her own caf\xC3\xA9";
    return r;
}

std::string Render(const TPlotvane_Data &record, DocumentFormat format)
{
    return RenderScreenplayDocument(record, format);
}

// The lines of a file whose every line ends with CR LF; a CR or LF elsewhere
// fails the test.
std::vector<std::string> CrLfLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find(kCrLf, begin);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the file does not end with CR LF";
            break;
        }
        const std::string line = bytes.substr(begin, end - begin);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << line;
        lines.push_back(line);
        begin = end + kCrLf.size();
    }
    return lines;
}

bool IsAscii(const std::string &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ---- The documents' texts ---------------------------------------------------

TEST(ScreenplayDocumentText, HtmlAndTextMatchTheirGoldenFiles)
{
    const TPlotvane_Data screenplay = MixedScreenplay();
    EXPECT_EQ(Render(screenplay, DocumentFormat::Html), test::ReadFixture("saveas/screenplay.html"));
    EXPECT_EQ(Render(screenplay, DocumentFormat::Text), test::ReadFixture("saveas/screenplay.txt"));
}

// With one-line answers every document line is one line of the file: 240 in
// the text, two more (the first and the last) in HTML.
TEST(ScreenplayDocumentText, OneLineAnswersGiveTheDocumentsLineCounts)
{
    const TPlotvane_Data screenplay = SingleLineScreenplay();
    const std::vector<std::string> text = CrLfLines(Render(screenplay, DocumentFormat::Text));
    ASSERT_EQ(text.size(), 240u);
    EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + 5),
              (std::vector<std::string>{"Plotvane for Windows", "", "", "", "Project Name: " + screenplay.sName}));
    EXPECT_EQ(text.back(), screenplay.sFinalYes);

    const std::vector<std::string> html = CrLfLines(Render(screenplay, DocumentFormat::Html));
    ASSERT_EQ(html.size(), 242u);
    EXPECT_EQ(html.front(),
              "<HTML><HEAD><TITLE>Fish &amp; Chips &lt;Director's Cut&gt;</TITLE></HEAD><BODY>");
    EXPECT_EQ(html[1], "<STRONG>Plotvane for Windows</STRONG>");
    EXPECT_EQ(html.back(), "</BODY></HTML>");
}

TEST(ScreenplayDocumentText, AnEmptyScreenplayStillHasEveryHeading)
{
    const std::string text = Render(TPlotvane_Data{}, DocumentFormat::Text);
    EXPECT_EQ(CrLfLines(text).size(), 240u);
    for (const char *heading : {"Project Source: \r\n", "What is the Central Question?", "Plot Point 12:",
                                "No Plot Point 14:", "Final Yes.\r\n\r\n"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
}

// Whatever a writer types, the HTML file is plain ASCII and holds no markup
// of theirs: a script in the name stays text, in the title as in the heading.
TEST(ScreenplayDocumentText, HtmlEscapesEveryValueAndStaysAscii)
{
    TPlotvane_Data screenplay = SingleLineScreenplay();
    screenplay.sName = "<script>alert(\"x\")</script>";
    screenplay.sGenre = "Bad \xFF byte, tab\there, bell\a";
    const std::string html = Render(screenplay, DocumentFormat::Html);
    EXPECT_TRUE(IsAscii(html));
    EXPECT_EQ(html.find("<script"), std::string::npos);
    const std::string escapedName = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;";
    EXPECT_NE(html.find("<TITLE>" + escapedName + "</TITLE>"), std::string::npos);
    EXPECT_NE(html.find("<STRONG>Project Name: </STRONG>" + escapedName + "<BR>"), std::string::npos);
    EXPECT_NE(html.find("Bad &#65533; byte, tab\there, bell<BR>"), std::string::npos)
        << "a byte that is not UTF-8 is the replacement character; control characters but the tab are left out";
}

// A writer's line breaks stay line breaks in every format, whichever of CR LF,
// CR or LF the entry gave.
TEST(ScreenplayDocumentText, AnswersKeepTheirLineBreaksInEveryFormat)
{
    const TPlotvane_Data screenplay = MixedScreenplay();
    const struct
    {
        DocumentFormat format;
        std::string expected;
    } cases[] = {
        {DocumentFormat::Text, "Open her own caf\xC3\xA9\r\nWin the \"Golden Fork\"\r\nKeep her friends\r\nAll three\r\n"},
        {DocumentFormat::Html,
         "Open her own caf&#233;<BR>\r\nWin the &quot;Golden Fork&quot;<BR>\r\nKeep her friends<BR>\r\nAll three\r\n"},
        {DocumentFormat::Rtf,
         "Open her own caf\\u233\\'3f\\par \r\nWin the \"Golden Fork\"\\par \r\nKeep her friends\\par \r\nAll three\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_NE(Render(screenplay, c.format).find(c.expected), std::string::npos) << static_cast<int>(c.format);
}

// RTF's own characters are escaped, letters beyond ASCII are signed 16-bit
// UTF-16 units with "?" (as \'3f) for readers without Unicode.
TEST(ScreenplayDocumentText, RtfEscapesItsCharactersAndWritesUnicodeAsSigned16BitUnits)
{
    const struct
    {
        std::string stored;
        std::string rtf;
    } cases[] = {
        {"C:\\drafts\\new", "C:\\\\drafts\\\\new"},
        {"{braces}", "\\{braces\\}"},
        {"caf\xC3\xA9s", "caf\\u233\\'3fs"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\\u26085\\'3f\\u26412\\'3f"},
        {"\xEF\xBC\xA1", "\\u-223\\'3f"},                 // U+FF21, above 32767
        {"\xF0\x9F\x98\x80", "\\u-10179\\'3f\\u-8704\\'3f"}, // U+1F600 as a surrogate pair
        {"a\tb", "a\\tab b"},
    };
    for (const auto &c : cases) {
        TPlotvane_Data screenplay;
        screenplay.sMartyr = c.stored;
        EXPECT_NE(Render(screenplay, DocumentFormat::Rtf).find("{\\b How is the main character a martyr in Act III?}"
                                                               "\r\n\\par \r\n" + c.rtf + "\r\n"),
                  std::string::npos)
            << c.rtf;
    }
}

// The RTF file is one group opened by the RTF header and closed at its end,
// in plain ASCII, with bold labels and paragraph breaks.
TEST(ScreenplayDocumentText, RtfIsOneBalancedGroupOfAscii)
{
    TPlotvane_Data screenplay = test::EveryFieldFilled();
    screenplay.sFormula = "}{ unbalanced \\{ on purpose \\";
    const std::string rtf = Render(screenplay, DocumentFormat::Rtf);
    EXPECT_TRUE(IsAscii(rtf));
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0", 0), 0u);
    EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i; // an escaped character or the first letter of a control word
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}') {
            --depth;
            ASSERT_TRUE(depth > 0 || i == rtf.size() - 3) << "the outer group closes early at " << i;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_NE(rtf.find("{\\b Plotvane for Windows}\r\n\\par \r\n"), std::string::npos);
}

// ---- File > Save As through the main window ---------------------------------

class SaveAsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        m_folder = Root() / "Documents out";
        fs::create_directories(m_folder);
    }

    void SaveAs() { Window().findChild<QAction *>("SaveAs1")->trigger(); }

    // The Save As dialog answered with `name` in the output folder and the filter.
    void ExpectSaveDialog(const std::string &name, int filterIndex)
    {
        DialogAnswer answer{ModalResult::Ok, QString::fromStdString((m_folder / name).string())};
        answer.filterIndex = filterIndex;
        Dialogs().Expect(DialogKind::SaveFile, QString::fromUtf8(kSaveAsDialogCaption), {}, answer);
    }

    void ExpectSaved()
    {
        Dialogs().ExpectMessage(DialogKind::Information, kInfoMessageCaption,
                                QString::fromUtf8(kDocumentSavedMessage));
    }

    void ExpectOverwriteQuestion(ModalResult answer)
    {
        Dialogs().ExpectQuestion(platform::kProductCaption, files::OverwriteFileQuestion(), answer);
    }

    // The last request of the Save As dialog.
    const platform::DialogRequest &LastSaveDialog()
    {
        const auto &asked = Dialogs().Asked();
        const auto found = std::find_if(asked.rbegin(), asked.rend(), [](const platform::DialogRequest &request) {
            return request.kind == DialogKind::SaveFile;
        });
        EXPECT_NE(found, asked.rend());
        return *found;
    }

    void ExpectNothingUnexpected()
    {
        EXPECT_TRUE(Dialogs().AllAnswered());
        EXPECT_TRUE(Dialogs().Unexpected().isEmpty()) << Dialogs().Unexpected().join('\n').toStdString();
    }

    fs::path Out(const std::string &name) const { return m_folder / name; }

private:
    fs::path m_folder;
};

TEST_F(SaveAsTest, NothingSelectedAsksNothingAndWritesNothing)
{
    List()->clearSelection();
    SaveAs();
    EXPECT_TRUE(Dialogs().Asked().empty());
    EXPECT_TRUE(fs::is_empty(Out("")));
}

// Each filter writes its format of the screen as it is, edits not yet stored
// included, under the typed name with the filter's extension; "All Files"
// writes text under the name as typed. The filter is remembered at once.
TEST_F(SaveAsTest, EachFilterWritesItsFormatOfTheScreenUnderTheChosenName)
{
    Open("Verbatim");
    EntryNamed("rtb_QuestionOne")->setPlainText(QStringLiteral("Typed, not stored: Ren\u00E9e <&>"));
    const TPlotvane_Data screen = Window().ScreenToRecord();
    ASSERT_NE(screen.sMainCharacter, Stored("Verbatim").sMainCharacter);
    const struct
    {
        int filter;
        std::string file;
        DocumentFormat format;
    } cases[] = {
        {1, "Verbatim.html", DocumentFormat::Html}, {2, "Verbatim.doc", DocumentFormat::Rtf},
        {3, "Verbatim.rtf", DocumentFormat::Rtf},   {4, "Verbatim.txt", DocumentFormat::Text},
        {5, "Verbatim", DocumentFormat::Text},
    };
    int previousFilter = settings::kLastSaveas.fallback;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ExpectSaveDialog("Verbatim", c.filter);
        ExpectSaved();
        SaveAs();
        ExpectNothingUnexpected();
        EXPECT_EQ(LastSaveDialog().filterIndex, previousFilter);
        EXPECT_EQ(test::ReadWholeFile(Out(c.file)), Render(screen, c.format));
        EXPECT_EQ(ReadSetting(settings::kLastSaveas), c.filter);
        previousFilter = c.filter;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Out("")), fs::directory_iterator()), 5);
}

TEST_F(SaveAsTest, TheDialogProposesTheScreenplaysNameInTheDocumentsFolder)
{
    Open("Verbatim"); // a screenplay of the database, from no file of its own
    Dialogs().Expect(DialogKind::SaveFile, QString::fromUtf8(kSaveAsDialogCaption), {}, {ModalResult::Cancel});
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_EQ(QDir::cleanPath(LastSaveDialog().initialValue),
              QDir::cleanPath(QDir(QString::fromStdString(GetDocumentsFolder())).filePath("Verbatim")));
    EXPECT_FALSE(SettingIsStored(settings::kLastSaveas.name)) << "a cancelled dialog stores no filter";
}

TEST_F(SaveAsTest, TheChosenFilterIsProposedAfterARestart)
{
    Open("Verbatim");
    ExpectSaveDialog("Verbatim", 4);
    ExpectSaved();
    SaveAs();
    ExpectNothingUnexpected();

    RestartWindow();
    Open("Verbatim");
    Dialogs().Expect(DialogKind::SaveFile, QString::fromUtf8(kSaveAsDialogCaption), {}, {ModalResult::Cancel});
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_EQ(LastSaveDialog().filterIndex, 4);
}

TEST_F(SaveAsTest, NoToTheOverwriteQuestionKeepsTheFileAndTheSetting)
{
    Open("Verbatim");
    test::WriteWholeFile(Out("Verbatim.rtf"), "the writer's own file");
    ExpectSaveDialog("Verbatim", 3);
    ExpectOverwriteQuestion(ModalResult::No);
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_EQ(test::ReadWholeFile(Out("Verbatim.rtf")), "the writer's own file");
    EXPECT_FALSE(SettingIsStored(settings::kLastSaveas.name));

    ExpectSaveDialog("Verbatim", 3);
    ExpectOverwriteQuestion(ModalResult::Yes);
    ExpectSaved();
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_EQ(test::ReadWholeFile(Out("Verbatim.rtf")), Render(Window().ScreenToRecord(), DocumentFormat::Rtf));
}

// Makes the write of one file fail as a full disk would, however many other
// files (the settings) are written before it.
class FailingWriteOf final : public platform::FileStepObserver
{
public:
    FailingWriteOf(const fs::path &target, std::string reason)
        : m_temp(platform::SavingPathFor(target)), m_reason(std::move(reason))
    {
        platform::SetFileStepObserverForTesting(this);
    }
    ~FailingWriteOf() override
    {
        platform::SetFileStepObserverForTesting(nullptr);
        platform::ResetWriteFailures();
    }
    FailingWriteOf(const FailingWriteOf &) = delete;
    FailingWriteOf &operator=(const FailingWriteOf &) = delete;

    void Observe(const platform::FileStepRecord &record) override
    {
        if (record.step == platform::FileStep::SyncFile && record.path == m_temp)
            platform::FailNextWrites(1, m_reason);
    }

private:
    fs::path m_temp;
    std::string m_reason;
};

// A write that fails is told with its reason and never called saved; the file
// the writer agreed to replace is still there as it was. The filter was
// chosen, so it is remembered all the same.
TEST_F(SaveAsTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    Open("Verbatim");
    test::WriteWholeFile(Out("Verbatim.html"), "<p>the old document</p>");
    const std::string reason = "no space left on the test disk";
    const FailingWriteOf failing(Out("Verbatim.html"), reason);
    ExpectSaveDialog("Verbatim", 1);
    ExpectOverwriteQuestion(ModalResult::Yes);
    Dialogs().ExpectMessage(DialogKind::Error, platform::kProductCaption,
                            QString::fromStdString(DocumentFailureMessage("")), TextMatch::Contains);
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_TRUE(Dialogs().Asked().back().text.contains(QString::fromStdString(reason)));
    EXPECT_EQ(test::ReadWholeFile(Out("Verbatim.html")), "<p>the old document</p>");
    EXPECT_FALSE(fs::exists(platform::SavingPathFor(Out("Verbatim.html"))));
    EXPECT_EQ(ReadSetting(settings::kLastSaveas), 1);
}

// A folder that cannot exist (it would lie under a file) fails the write the
// same way, with nothing left behind.
TEST_F(SaveAsTest, AFileWhereTheFolderShouldBeIsReported)
{
    Open("Verbatim");
    test::WriteWholeFile(Out("plain file"), "x");
    ExpectSaveDialog("plain file/Verbatim", 4);
    Dialogs().ExpectMessage(DialogKind::Error, platform::kProductCaption,
                            QString::fromStdString(DocumentFailureMessage("")), TextMatch::Contains);
    SaveAs();
    ExpectNothingUnexpected();
    EXPECT_EQ(test::ReadWholeFile(Out("plain file")), "x");
}

TEST_F(SaveAsTest, TheStoryDatabaseAndItsBackupsAreRefused)
{
    Open("Verbatim");
    const fs::path storyFolder = GetPlotvaneFolder();
    const std::string databaseBefore = DatabaseBytes();
    for (const fs::path &target : {StoryDatabasePath(storyFolder), StoryBackupPath(storyFolder, 1)}) {
        SCOPED_TRACE(target.string());
        const bool existed = fs::exists(target);
        const std::string before = test::ReadWholeFile(target);
        DialogAnswer answer{ModalResult::Ok, QString::fromStdString(target.string())};
        answer.filterIndex = 5;
        Dialogs().Expect(DialogKind::SaveFile, QString::fromUtf8(kSaveAsDialogCaption), {}, answer);
        Dialogs().ExpectMessage(DialogKind::Warning, platform::kProductCaption,
                                files::StoryDatabaseTargetRefusal(QString::fromStdString(target.string())));
        SaveAs();
        ExpectNothingUnexpected();
        EXPECT_EQ(fs::exists(target), existed);
        EXPECT_EQ(test::ReadWholeFile(target), before);
    }
    EXPECT_EQ(DatabaseBytes(), databaseBefore);
    EXPECT_FALSE(SettingIsStored(settings::kLastSaveas.name));
}

// ---- The RTF files read by a reader of RTF we did not write -----------------

// unrtf's reading of an RTF file as plain text. Its text output gives every
// letter beyond ASCII as the "?" for readers without Unicode, so the file is
// read through its HTML output, whose character references Qt resolves.
QString ReadWithUnrtf(const fs::path &file)
{
    const QString unrtf = QStringLiteral(PV_UNRTF);
    if (!QFileInfo(unrtf).isExecutable()) {
        ADD_FAILURE() << "unrtf was not found when the build was configured; scripts/install-deps installs it";
        return {};
    }
    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), QString::fromStdString(file.string())});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "unrtf failed on " << file << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(process.readAllStandardOutput()));
    return document.toPlainText();
}

// Every label and every line of every text of the document, in order.
std::vector<QString> DocumentWords(const TPlotvane_Data &record)
{
    std::vector<QString> words;
    for (const DocumentLine &line : ScreenplayDocumentLines(record))
        for (const DocumentItem &item : line)
            for (const QString &textLine : QString::fromStdString(item.text).split(QRegularExpression("\r\n|\r|\n")))
                if (!textLine.trimmed().isEmpty())
                    words.push_back(textLine.trimmed());
    return words;
}

TEST_F(SaveAsTest, TheWordAndRtfFilesReadBackInAnotherRtfReader)
{
    Open("Verbatim");
    Window().RecordToScreen(MixedScreenplay());
    const TPlotvane_Data screen = Window().ScreenToRecord();
    for (const auto &[filter, file] : {std::pair{2, "Verbatim.doc"}, std::pair{3, "Verbatim.rtf"}}) {
        SCOPED_TRACE(file);
        ExpectSaveDialog("Verbatim", filter);
        ExpectSaved();
        SaveAs();
        ExpectNothingUnexpected();
        const QString read = ReadWithUnrtf(Out(file));
        qsizetype at = 0;
        for (const QString &word : DocumentWords(screen)) {
            const qsizetype found = read.indexOf(word, at);
            ASSERT_GE(found, 0) << "missing or out of order: " << word.toStdString() << "\nread:\n"
                                << read.toStdString();
            at = found + word.size();
        }
        for (const char *letters : {"Ren\u00E9e", "caf\u00E9", "\u65E5\u672C", "\U0001F600"})
            EXPECT_TRUE(read.contains(QString::fromUtf8(letters))) << letters;
    }
}

} // namespace
} // namespace pv
