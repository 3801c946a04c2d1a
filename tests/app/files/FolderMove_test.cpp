/*
 * Drives the main window's move of the story folder from start to end through scripted dialogs:
 * the folder picker, the prompt that proposes the picked folder plus "My Plotvane/", the questions
 * about an existing destination, the save question, and the closing message. FolderMoveTest fills
 * the old folder with a hidden file, an empty folder, an archive and samples, adds a symlink to
 * the folder that holds it, and counts restartRequested. Its Expect* helpers queue answers that
 * must be in place before MoveStoryFolder triggers the action, because MoveStoryFolder then
 * requires every queued dialog to have been shown. The parameterised cases set up what stands
 * under Root()/Work, snapshot the old folder, Work and the new place as Tree maps, and compare the
 * snapshots afterwards. The old folder must never change; a successful move restarts on the new
 * folder, and any other outcome leaves the setting, the window and autosave as they were.
 */
#include "tests/app/MainWindowFixture.h"

#include "tests/app/FailingWrite.h"
#include "app/files/StoryFolderMove.h"
#include "common/uPvReg.h"
#include "platform/ProgramNames.h"
#include "storydb/StoryDbFormat.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pv {
namespace {

namespace fs = std::filesystem;
using platform::DialogKind;
using platform::ModalResult;
using test::ReadWholeFile;
using test::WriteWholeFile;

QString Text(std::string_view text)
{
    // The length is passed explicitly, so the view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every folder and file below a place, by relative path: a file's bytes, a
// folder as "<folder>". A place that is a file is the one entry "".
using Tree = std::map<std::string, std::string>;
const std::string kFolderMark = "<folder>";

// A missing place gives an empty tree, so comparing snapshots also catches a place that appears or
// vanishes. symlink_status looks at the place itself rather than at what a link there points to.
Tree Snapshot(const fs::path &place)
{
    Tree tree;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(place, error);
    if (!fs::exists(status))
        return tree;
    if (!fs::is_directory(status)) {
        tree[""] = ReadWholeFile(place);
        return tree;
    }
    // With default options the iterator does not descend into symlinked folders, so the link to
    // the old folder's parent made in SetUp is not walked.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(place)) {
        const std::string relative = entry.path().lexically_relative(place).string();
        tree[relative] = entry.is_directory() ? kFolderMark : ReadWholeFile(entry.path());
    }
    return tree;
}

// The names of a story database and its backups, as they stand in a story folder.
std::set<std::string> DatabaseFileNames()
{
    // Backups are numbered 0 to kBackupCount-1. StoryBackupPath is called with an empty folder
    // only to take the file name it builds.
    std::set<std::string> names{std::string(kStoryDatabaseFileName)};
    for (int generation = 0; generation < kBackupCount; ++generation)
        names.insert(StoryBackupPath("", generation).filename().string());
    return names;
}

bool SamePlace(const std::string &first, const std::string &second)
{
    std::error_code error;
    // The error_code overload returns false instead of throwing when either path does not exist.
    return fs::equivalent(first, second, error);
}

// What the destination holds after a copy: its own files, its database files
// kept aside under new names, and over them the story folder's files.
Tree AfterCopy(const Tree &destination, const Tree &storyFolder)
{
    // For example, take a destination holding "outline.txt" and the database file, and a story
    // folder holding the database and "Empty". The result holds outline.txt, their database under
    // its name plus kKeptAsideSuffix, our database under the plain name, and "Empty".
    Tree expected;
    for (const auto &[relative, bytes] : destination) {
        // The match is against the whole relative path, so only database files at the top of the
        // destination are expected to be renamed; one inside a subfolder keeps its name.
        const bool database = DatabaseFileNames().count(relative) > 0;
        expected[database ? relative + std::string(folder_move::kKeptAsideSuffix) : relative] = bytes;
    }
    for (const auto &[relative, bytes] : storyFolder)
        expected[relative] = bytes;
    return expected;
}

class FolderMoveTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        // The spy is made after the base SetUp because the window must already exist; TearDown
        // drops the spy before that window goes away.
        m_restarts = std::make_unique<QSignalSpy>(&Window(), &TfWPlotvane::restartRequested);
        m_old = GetPlotvaneFolder();
        // These are remembered so that ExpectNothingSwitched can require the folder and the
        // setting to be exactly as they were before the move.
        m_settingBefore = ReadUserSetting(kStoryFolderSetting);
        // What a story folder holds besides the database.
        WriteWholeFile(fs::path(m_old) / ".spelling-words", "hidden file");
        fs::create_directories(fs::path(m_old) / "Empty");
        WriteWholeFile(fs::path(m_old) / kArchiveFolderName / "First Draft.pvs", "archived draft");
        WriteWholeFile(fs::path(m_old) / kSamplesFolderName / "Sample.pvs", "sample screenplay");
        // m_old ends in "/", so the first parent_path only drops that empty last component and the
        // second reaches the folder that holds the story folder. "$ROOT/Link/My Plotvane" is
        // therefore the old folder under another name.
        fs::create_directory_symlink(fs::path(m_old).parent_path().parent_path(), Root() / "Link");
    }

    void TearDown() override
    {
        m_restarts.reset();
        test::MainWindowFixture::TearDown();
    }

    const std::string &Old() const { return m_old; }
    // For example, "/r/My Plotvane/" becomes "/r/My Plotvane": parent_path removes only the empty
    // part after the trailing slash.
    std::string OldWithoutSlash() const { return fs::path(m_old).parent_path().string(); }
    fs::path Work() const { return Root() / "Work"; }
    // Where the cases move the story folder to.
    std::string NewPlace() const { return (Work() / "My Plotvane").string() + "/"; }
    const std::string &SettingBefore() const { return m_settingBefore; }

    // "$ROOT" and "$OLD" (without its "/") in a case's texts.
    QString Expand(std::string text) const
    {
        // Each mark is replaced at every place it occurs, searching again from the start after
        // each replacement; "$ROOT" is done before "$OLD".
        for (const auto &[mark, value] : {std::pair<std::string, std::string>{"$ROOT", Root().string()},
                                          {"$OLD", OldWithoutSlash()}}) {
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), value);
        }
        return QString::fromStdString(text);
    }

    void ExpectPicker(const QString &chosen)
    {
        // The picker answers Ok with the chosen folder. Its starting folder is not checked here
        // but later, through Dialogs().Asked().
        Dialogs().Expect(DialogKind::Folder, Text(folder_move::kPickerCaption), {}, {ModalResult::Ok, chosen});
    }

    // The prompt with the proposal; `typed` replaces it when given.
    void ExpectPrompt(const QString &proposal, const std::optional<QString> &typed)
    {
        // The callback runs while the modal prompt is open; it finds its label, field and button
        // by object name and clicks OK to close the prompt.
        Dialogs().ExpectModal(Text(folder_move::kInputCaption), [=](QDialog &dialog) {
            EXPECT_EQ(dialog.findChild<QLabel *>("lblPrompt")->text(), Text(folder_move::kInputPrompt));
            auto *field = dialog.findChild<QLineEdit *>("edtResult");
            EXPECT_EQ(field->text(), proposal);
            if (typed)
                field->setText(*typed);
            dialog.findChild<QPushButton *>("btnOK")->click();
        });
    }

    // A question about the destination; Cancel stands for Escape or its close box.
    void ExpectAnswer(const QString &question, ModalResult answer)
    {
        Dialogs().ExpectQuestion(Text(folder_move::kQuestionCaption), question, answer);
        // The question text is recorded so that only questions about the destination, and not the
        // save question, are required to open on No.
        m_destinationQuestions.push_back(question);
    }

    // The questions about the destination open on No: Enter copies nothing over it.
    void ExpectDestinationQuestionsOpenOnNo()
    {
        // Asked() holds every dialog request made so far, in order, with the answer it opened on.
        for (const platform::DialogRequest &asked : Dialogs().Asked())
            if (std::find(m_destinationQuestions.begin(), m_destinationQuestions.end(), asked.text)
                != m_destinationQuestions.end()) {
                EXPECT_EQ(asked.openOn, ModalResult::No) << asked.text.toStdString();
            }
    }

    // A message captioned "Dialog": exactly `text`, or starting with it.
    void ExpectTold(const QString &text, bool whole, QString *shown = nullptr)
    {
        // The message is matched whole or by its start, because some messages continue with
        // details such as the file that failed; shown hands the full text to the caller.
        Dialogs().ExpectModal(QStringLiteral("Dialog"), [=](QDialog &dialog) {
            const QString message = dialog.findChild<QLabel *>("lblMessage")->text();
            if (whole)
                EXPECT_EQ(message, text);
            else
                EXPECT_TRUE(message.startsWith(text)) << message.toStdString();
            if (shown)
                *shown = message;
            dialog.findChild<QPushButton *>("btnOK")->click();
        });
    }

    void ExpectSaveQuestion(bool yes)
    {
        Dialogs().ExpectQuestion(QLatin1String(platform::kProductCaption), test::kSaveQuestion,
                                 yes ? ModalResult::Yes : ModalResult::No);
    }

    void MoveStoryFolder()
    {
        Window().findChild<QAction *>("SetPlotvaneFolder1")->trigger();
        // Every dialog queued beforehand must have been shown by the time the action returns.
        EXPECT_TRUE(Dialogs().AllAnswered());
    }

    // The timer named "Timer1" drives autosaving; its being active tells whether the window still
    // works on the old folder.
    bool Autosaving() { return Window().findChild<QTimer *>("Timer1")->isActive(); }

    // The window closed for the restart on the new folder.
    void ExpectRestartOn(const std::string &folder)
    {
        // Exactly one restart must have been requested. The folder in use is compared by identity,
        // since its spelling may differ from the stored setting.
        EXPECT_EQ(m_restarts->count(), 1);
        EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), folder);
        EXPECT_TRUE(SamePlace(GetPlotvaneFolder(), folder)) << GetPlotvaneFolder();
        EXPECT_EQ(Window().windowTitle(), Text(folder_move::kRestartingCaption));
        EXPECT_FALSE(Window().isVisible());
        EXPECT_FALSE(Autosaving());
    }

    // The window open as before, on the old folder.
    void ExpectNothingSwitched()
    {
        EXPECT_EQ(m_restarts->count(), 0);
        EXPECT_EQ(ReadUserSetting(kStoryFolderSetting), SettingBefore());
        // Unlike ExpectRestartOn, this compares the strings exactly: nothing may have rewritten
        // the folder's spelling.
        EXPECT_EQ(GetPlotvaneFolder(), Old());
        EXPECT_EQ(Window().windowTitle(), QLatin1String(platform::kMainWindowCaption));
        EXPECT_TRUE(Window().isVisible());
        EXPECT_TRUE(Autosaving());
    }

private:
    // Holds the text of each destination question queued by ExpectAnswer, for
    // ExpectDestinationQuestionsOpenOnNo.
    QStringList m_destinationQuestions;
    std::string m_old;
    std::string m_settingBefore;
    std::unique_ptr<QSignalSpy> m_restarts;
};

// What stands at "$ROOT/Work" before the move.
enum class Destination { EmptyFolder, PlaceWithFiles, PlaceWithDatabase, FileInTheWay };
// Which message closes the move; Nothing means that no closing message is expected at all.
enum class Told { Nothing, AlreadyThere, InsideOld, NotCreated, NotMoved, Moved };

// One scripted move: picked, proposal and typed may hold the "$ROOT" and "$OLD" marks that Expand
// resolves.
struct MoveCase
{
    const char *name;
    Destination destination;
    const char *picked;
    const char *proposal;
    const char *typed;           // nullptr: the proposal is kept
    // The answers to "Destination already exists" and to the question about
    // the database there; not asked when none. Cancel: Escape or the close box.
    std::optional<ModalResult> copy;
    std::optional<ModalResult> replace;
    bool failDatabaseCopy;       // the write of Plotvane.xml at the new place fails
    Told told;
};

// Lets gtest print a case by its name in failure messages.
std::ostream &operator<<(std::ostream &out, const MoveCase &each)
{
    return out << each.name;
}

class FolderMoveCases : public FolderMoveTest, public ::testing::WithParamInterface<MoveCase>
{
protected:
    // EmptyFolder leaves the new place missing under an existing Work. PlaceWithFiles and
    // PlaceWithDatabase create the new place by writing into it, the latter adding a database and
    // backups 0 and 4. FileInTheWay makes Work a regular file, so nothing can be created beneath
    // it.
    void Arrange(Destination destination)
    {
        switch (destination) {
        case Destination::EmptyFolder:
            fs::create_directories(Work());
            break;
        case Destination::PlaceWithFiles:
            WriteWholeFile(fs::path(NewPlace()) / "outline.txt", "their outline");
            break;
        case Destination::PlaceWithDatabase:
            WriteWholeFile(fs::path(NewPlace()) / "outline.txt", "their outline");
            WriteWholeFile(StoryDatabasePath(NewPlace()), "their database");
            WriteWholeFile(StoryBackupPath(NewPlace(), 0), "their newest backup");
            WriteWholeFile(StoryBackupPath(NewPlace(), 4), "their fifth backup");
            break;
        case Destination::FileInTheWay:
            WriteWholeFile(Work(), "a file where the folder must be");
            break;
        }
    }

    // NotCreated and NotMoved are matched by their start only, because the text after them names
    // the failing place or file.
    void ExpectMessage(Told told)
    {
        switch (told) {
        case Told::Nothing:
            break;
        case Told::AlreadyThere:
            ExpectTold(Text(folder_move::kAlreadyThere), true);
            break;
        case Told::InsideOld:
            ExpectTold(QString::fromStdString(InsideOldFolderMessage(Old())), true);
            break;
        case Told::NotCreated:
            ExpectTold(Text(folder_move::kNotCreated), false);
            break;
        case Told::NotMoved:
            ExpectTold(Text(folder_move::kNotMoved), false);
            break;
        case Told::Moved:
            ExpectTold(Text(folder_move::kMoved), true);
            break;
        }
    }
};

TEST_P(FolderMoveCases, LeavesBothFoldersAndTheSettingAsExpected)
{
    const MoveCase &each = GetParam();
    Arrange(each.destination);
    // Snapshots are taken after Arrange, so each one includes what the case put in place.
    const Tree oldBefore = Snapshot(Old());
    const Tree workBefore = Snapshot(Work());
    const Tree destinationBefore = Snapshot(NewPlace());

    ExpectPicker(Expand(each.picked));
    ExpectPrompt(Expand(each.proposal),
                 each.typed ? std::optional<QString>(Expand(each.typed)) : std::nullopt);
    // A destination question is queued only when the case answers it; if the program asks one that
    // was not queued, the test fails.
    if (each.copy)
        ExpectAnswer(Text(folder_move::kCopyQuestion), *each.copy);
    if (each.replace)
        ExpectAnswer(QString::fromStdString(ReplaceDatabaseQuestion(folder_move::kKeptAsideSuffix)),
                     *each.replace);
    ExpectMessage(each.told);
    // The failing write is armed after all dialogs are queued and stays armed until the test ends;
    // its failed count confirms that the write really happened and failed.
    std::optional<test::FailingWriteOf> failing;
    if (each.failDatabaseCopy)
        failing.emplace(StoryDatabasePath(NewPlace()));

    MoveStoryFolder();

    ASSERT_FALSE(Dialogs().Asked().empty());
    // The picker must open in the current story folder.
    EXPECT_EQ(Dialogs().Asked().front().initialValue.toStdString(), Old()) << "the picker starts in the story folder";
    EXPECT_EQ(Snapshot(Old()), oldBefore) << "the old folder was changed";
    if (failing) {
        EXPECT_EQ(failing->failed, 1);
    }
    const bool moved = each.told == Told::Moved;
    // For example, ExistingPlaceNotCopied answers No to the copy question, so this is false.
    // DatabaseThereNotReplaced answers No to the replace question, so this is false.
    // CopyFailsMidway answers neither question and ends in NotMoved, so this is true. SameFolder
    // ends in AlreadyThere, so this is false.
    const bool copyTried = each.copy.value_or(ModalResult::Yes) == ModalResult::Yes
                           && each.replace.value_or(ModalResult::Yes) == ModalResult::Yes
                           && (moved || each.told == Told::NotMoved);
    ExpectDestinationQuestionsOpenOnNo();
    if (moved)
        ExpectRestartOn(NewPlace());
    else
        ExpectNothingSwitched();

    const Tree destinationAfter = Snapshot(NewPlace());
    // Only a copy that was tried and succeeded must leave exactly the contents AfterCopy predicts.
    // A move made without copying falls to the last branch, where Work is unchanged.
    if (moved && copyTried) {
        EXPECT_EQ(destinationAfter, AfterCopy(destinationBefore, oldBefore));
    } else if (copyTried) {
        // A failed copy may leave files of ours, but the destination's own are as they were.
        for (const auto &[relative, bytes] : destinationBefore)
            EXPECT_EQ(destinationAfter.at(relative), bytes) << relative;
        // After a failed copy, no file may carry the kept-aside suffix, and a database name may
        // appear only where the destination already had one.
        for (const auto &[relative, bytes] : destinationAfter) {
            EXPECT_EQ(relative.find(folder_move::kKeptAsideSuffix), std::string::npos) << relative;
            if (DatabaseFileNames().count(relative) > 0) {
                EXPECT_EQ(destinationBefore.count(relative), 1u) << relative << " of ours stayed";
            }
        }
    } else {
        // Nothing under Work may change, not even the empty folder that Arrange made.
        EXPECT_EQ(Snapshot(Work()), workBefore);
    }
}

// In SameFolderTypedWithDots, "$ROOT/Work/..//Link/./My Plotvane" resolves to the old folder
// through the link. In NewPlaceTypedWithDots, "$ROOT/Work/x/..//My Plotvane/." resolves to
// NewPlace even though "x" does not exist. A relative or empty text is refused.
const MoveCase kMoveCases[] = {
    {"SameFolder", Destination::EmptyFolder, "$OLD", "$OLD/", nullptr, {}, {}, false, Told::AlreadyThere},
    {"SameFolderThroughLink", Destination::EmptyFolder, "$ROOT/Link", "$ROOT/Link/My Plotvane/", nullptr, {},
     {}, false, Told::AlreadyThere},
    {"SameFolderTypedWithDots", Destination::EmptyFolder, "$ROOT/Work", "$ROOT/Work/My Plotvane/",
     "$ROOT/Work/..//Link/./My Plotvane", {}, {}, false, Told::AlreadyThere},
    {"InsideOldFolder", Destination::EmptyFolder, "$OLD", "$OLD/", "$OLD/Drafts", {}, {}, false,
     Told::InsideOld},
    {"InsideOldFolderThroughLink", Destination::EmptyFolder, "$ROOT/Link", "$ROOT/Link/My Plotvane/",
     "$ROOT/Link/My Plotvane/Archive/My Plotvane/", {}, {}, false, Told::InsideOld},
    {"EmptyText", Destination::EmptyFolder, "$ROOT/Work", "$ROOT/Work/My Plotvane/", "", {}, {}, false,
     Told::NotCreated},
    {"RelativeText", Destination::EmptyFolder, "$ROOT/Work", "$ROOT/Work/My Plotvane/", "Work/My Plotvane",
     {}, {}, false, Told::NotCreated},
    {"UnderRegularFile", Destination::FileInTheWay, "$ROOT", "$ROOT/My Plotvane/", "$ROOT/Work/My Plotvane",
     {}, {}, false, Told::NotCreated},
    {"NewPlace", Destination::EmptyFolder, "$ROOT/Work", "$ROOT/Work/My Plotvane/", nullptr, {}, {}, false,
     Told::Moved},
    {"NewPlaceTypedWithDots", Destination::EmptyFolder, "$ROOT", "$ROOT/My Plotvane/",
     "$ROOT/Work/x/..//My Plotvane/.", {}, {}, false, Told::Moved},
    {"ExistingPlaceCopied", Destination::PlaceWithFiles, "$ROOT/Work", "$ROOT/Work/My Plotvane/", nullptr,
     ModalResult::Yes, {}, false, Told::Moved},
    {"ExistingPlaceNotCopied", Destination::PlaceWithFiles, "$ROOT/Work/My Plotvane",
     "$ROOT/Work/My Plotvane/", nullptr, ModalResult::No, {}, false, Told::Moved},
    {"DatabaseThereReplacedAndKeptAside", Destination::PlaceWithDatabase, "$ROOT/Work",
     "$ROOT/Work/My Plotvane/", nullptr, ModalResult::Yes, ModalResult::Yes, false, Told::Moved},
    {"DatabaseThereNotReplaced", Destination::PlaceWithDatabase, "$ROOT/Work", "$ROOT/Work/My Plotvane/",
     nullptr, ModalResult::Yes, ModalResult::No, false, Told::Nothing},
    {"DatabaseThereNotCopied", Destination::PlaceWithDatabase, "$ROOT/Work", "$ROOT/Work/My Plotvane/",
     nullptr, ModalResult::No, {}, false, Told::Moved},
    {"CopyFailsMidway", Destination::EmptyFolder, "$ROOT/Work", "$ROOT/Work/My Plotvane/", nullptr, {}, {},
     true, Told::NotMoved},
    {"CopyOverDatabaseFailsMidway", Destination::PlaceWithDatabase, "$ROOT/Work", "$ROOT/Work/My Plotvane/",
     nullptr, ModalResult::Yes, ModalResult::Yes, true, Told::NotMoved},
    // Escape or the close box on a question about the destination stops the move.
    {"ExistingPlaceLeftUnanswered", Destination::PlaceWithFiles, "$ROOT/Work", "$ROOT/Work/My Plotvane/", nullptr,
     ModalResult::Cancel, {}, false, Told::Nothing},
    {"DatabaseThereLeftUnanswered", Destination::PlaceWithDatabase, "$ROOT/Work", "$ROOT/Work/My Plotvane/",
     nullptr, ModalResult::Yes, ModalResult::Cancel, false, Told::Nothing},
};

// Each instance takes its case's name, so a failure reads as Moves/FolderMoveCases.<name>.
INSTANTIATE_TEST_SUITE_P(Moves, FolderMoveCases, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase> &info) { return info.param.name; });

TEST_F(FolderMoveTest, CancellingThePickerOrThePromptChangesNothing)
{
    const Tree before = Snapshot(Old());
    // The first run ends at the picker and the second at the prompt's Cancel; neither run may
    // create, copy or switch anything.
    Dialogs().Expect(DialogKind::Folder, Text(folder_move::kPickerCaption), {}, {ModalResult::Cancel, {}});
    MoveStoryFolder();

    ExpectPicker(Expand("$ROOT"));
    Dialogs().ExpectModal(Text(folder_move::kInputCaption),
                          [](QDialog &dialog) { dialog.findChild<QPushButton *>("btnCancel")->click(); });
    MoveStoryFolder();

    EXPECT_EQ(Snapshot(Old()), before);
    // The place that the prompt proposed must not have been created.
    EXPECT_FALSE(fs::exists(Root() / "My Plotvane"));
    ExpectNothingSwitched();
}

// The unsaved edits are saved after the prompt and before the copy, so the new place's database
// matches the old one as it stands after the save.
TEST_F(FolderMoveTest, UnsavedEditsAreSavedFirstAndReachTheNewPlace)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Nora Pell", "a court reporter");
    fs::create_directories(Work());
    ExpectPicker(Expand("$ROOT/Work"));
    ExpectPrompt(QString::fromStdString(NewPlace()), std::nullopt);
    ExpectSaveQuestion(true);
    ExpectTold(Text(folder_move::kMoved), true);

    MoveStoryFolder();

    ExpectRestartOn(NewPlace());
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(NewPlace())), ReadWholeFile(StoryDatabasePath(Old())));
    RestartWindow();
    // The restarted window reads the new place's database, where the two typed lines are stored
    // with "\r\n" between them.
    EXPECT_EQ(StoredMainCharacter("Verbatim"), "Nora Pell\r\na court reporter");
}

// The destination already has a database and the copy is declined, so it must stay theirs. The
// declined save must not be asked again at the close or written to either folder.
TEST_F(FolderMoveTest, EditsDeclinedBeforeTheMoveAreNotStoredAtTheClose)
{
    WriteWholeFile(StoryDatabasePath(NewPlace()), "their database");
    Open("Verbatim");
    const std::string oldDatabase = ReadWholeFile(StoryDatabasePath(Old()));
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Thrown", "away");
    ExpectPicker(Expand("$ROOT/Work"));
    ExpectPrompt(QString::fromStdString(NewPlace()), std::nullopt);
    ExpectAnswer(Text(folder_move::kCopyQuestion), ModalResult::No);
    ExpectSaveQuestion(false);
    ExpectTold(Text(folder_move::kMoved), true);

    MoveStoryFolder();

    // The close asked nothing (an unexpected question fails the test) and stored nothing anywhere.
    ExpectRestartOn(NewPlace());
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(NewPlace())), "their database");
    EXPECT_EQ(ReadWholeFile(StoryDatabasePath(Old())), oldDatabase);
}

// FailNextWrites(1) makes the save fail. The move must then stop before the new place is made, and
// the edits must still differ from what is stored.
TEST_F(FolderMoveTest, EditsThatCannotBeSavedStopTheMoveBeforeAnythingIsMade)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Nora Pell", "a court reporter");
    const Tree before = Snapshot(Old());
    ExpectPicker(Expand("$ROOT"));
    ExpectPrompt(Expand("$ROOT/My Plotvane/"), std::nullopt);
    ExpectSaveQuestion(true);
    Dialogs().ExpectMessage(DialogKind::Information, "Dialog", "could not be saved", test::TextMatch::Contains);
    ExpectTold(Text(folder_move::kNotMoved), false);
    platform::FailNextWrites(1);

    MoveStoryFolder();

    ExpectNothingSwitched();
    EXPECT_EQ(Snapshot(Old()), before);
    EXPECT_FALSE(fs::exists(Root() / "My Plotvane"));
    EXPECT_TRUE(Window().ScreenDiffers());
}

TEST_F(FolderMoveTest, AFailedMoveTellsWhichFileAndKeepsTheEditsOnScreen)
{
    Open("Verbatim");
    TypeTwoLines(EntryNamed("rtb_QuestionOne"), "Nora Pell", "a court reporter");
    fs::create_directories(Work());
    ExpectPicker(Expand("$ROOT/Work"));
    ExpectPrompt(QString::fromStdString(NewPlace()), std::nullopt);
    ExpectSaveQuestion(false);
    QString told;
    ExpectTold(Text(folder_move::kNotMoved), false, &told);
    // Only the archived draft's write at the new place fails, so the message must name that file
    // and the old folder, which remains in use.
    const test::FailingWriteOf failing(fs::path(NewPlace()) / kArchiveFolderName / "First Draft.pvs");

    MoveStoryFolder();

    ExpectNothingSwitched();
    EXPECT_TRUE(told.contains("First Draft.pvs")) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(Old()))) << told.toStdString();
    EXPECT_TRUE(Window().ScreenDiffers()) << "the declined edits are still the writer's to save";
}

} // namespace
} // namespace pv
