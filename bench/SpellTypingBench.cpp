// Spelling as you type in one entry of 100 KB of ordinary English (the shipped
// samples' prose, every 50th word misspelt), over the built spelling library
// and its English dictionary: the time the editor takes to handle one key
// typed at the end and in the middle, and one 5 KB paste, with checking as you
// type on and off side by side, and the time of the first whole-entry pass.
//
//   spell_typing_bench [keys]   (200 keys unless given; run offscreen by default)
#include "app/document/EntryTable.h"
#include "app/spelling/EntrySpelling.h"
#include "app/spelling/SpellingSession.h"
#include "common/Settings.h"
#include "common/SpellExports.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "storydb/LegacyStoryFile.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr qsizetype kEntryBytes = 100 * 1024;
constexpr qsizetype kPasteBytes = 5 * 1024;
constexpr int kMisspeltEvery = 50; // 2 %
constexpr int kPastes = 20;
constexpr const char *kKeyGoal = "under 1 ms a key";
constexpr const char *kPasteGoal = "well under a few ms";
constexpr double kPassGoalMs = 150.0;

// The samples' entries, one paragraph each.
QStringList SampleParagraphs()
{
    QStringList paragraphs;
    for (const fs::directory_entry &file : fs::directory_iterator(fs::path(PV_DATA_DIR) / "Samples")) {
        pv::TPlotvane_Data record;
        if (pv::ReadStoryFile(file.path(), record) != pv::StoryFileRead::Read)
            continue;
        for (int index = 0; index < pv::kEntryCount; ++index) {
            const QString text = QString::fromStdString(pv::EntryField(record, index)).simplified();
            if (!text.isEmpty())
                paragraphs.append(text);
        }
    }
    return paragraphs;
}

// Swaps two inner letters of every so many longer words, as fast typing does.
QString WithTypingErrors(const QString &paragraph, int &wordCount)
{
    QStringList words = paragraph.split(u' ');
    for (QString &word : words) {
        if (++wordCount % kMisspeltEvery == 0 && word.size() >= 4 && word.at(1).isLetter() && word.at(2).isLetter()
            && word.at(1) != word.at(2))
            std::swap(word[1], word[2]);
    }
    return words.join(u' ');
}

QString Prose(qsizetype size)
{
    const QStringList paragraphs = SampleParagraphs();
    QString text;
    int wordCount = 0;
    for (qsizetype at = 0; text.size() < size && !paragraphs.isEmpty(); ++at) {
        if (!text.isEmpty())
            text += u'\n';
        text += WithTypingErrors(paragraphs.at(at % paragraphs.size()), wordCount);
    }
    return text.left(size);
}

struct Figures
{
    double median = 0;
    double mean = 0;
};

Figures Summary(std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds[milliseconds.size() / 2],
            std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / static_cast<double>(milliseconds.size())};
}

double MillisecondsOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One entry holding the prose, laid out and shown, with its spelling.
class Entry
{
public:
    Entry(const QString &text, const pv::SpellingSession &session) : m_editor(std::make_unique<QTextEdit>())
    {
        m_editor->setAcceptRichText(false);
        m_editor->resize(640, 400);
        m_spelling = new pv::EntrySpelling(*m_editor, session);
        m_spelling->SetMarkingActive(false);
        m_editor->setPlainText(text);
        m_spelling->SetMarkingActive(true);
        m_editor->show();
        m_editor->setFocus();
        m_editor->document()->documentLayout()->documentSize(); // the whole text laid out
        QApplication::processEvents();
    }

    QTextEdit &Editor() { return *m_editor; }
    pv::EntrySpelling &Spelling() { return *m_spelling; }

    // The caret at the start of the word nearest the middle.
    void CaretToMiddle()
    {
        QTextCursor caret = m_editor->textCursor();
        caret.setPosition(static_cast<int>(m_editor->document()->characterCount() / 2));
        caret.movePosition(QTextCursor::StartOfWord);
        m_editor->setTextCursor(caret);
    }

    void CaretToEnd() { m_editor->moveCursor(QTextCursor::End); }

    // The time each key takes to be handled, typing the sentence over and over.
    std::vector<double> Type(int keys)
    {
        static const QString sentence = QStringLiteral("the quick brown fox jumps over teh lazy dog, again ");
        std::vector<double> times;
        for (int key = 0; key < keys; ++key) {
            const QChar character = sentence.at(key % sentence.size());
            const int code = character.isLetter() ? Qt::Key_A + (character.unicode() - u'a') : character.unicode();
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(character));
            times.push_back(MillisecondsOf([&] { QCoreApplication::sendEvent(m_editor.get(), &press); }));
            QCoreApplication::sendEvent(m_editor.get(), &release);
            QApplication::processEvents(); // the repaint, as between a writer's keys
        }
        return times;
    }

    std::vector<double> Paste(const QString &text, int pastes)
    {
        std::vector<double> times;
        for (int paste = 0; paste < pastes; ++paste) {
            times.push_back(MillisecondsOf([&] { m_editor->insertPlainText(text); }));
            QApplication::processEvents();
            m_editor->undo();
            QApplication::processEvents();
        }
        return times;
    }

private:
    std::unique_ptr<QTextEdit> m_editor;
    pv::EntrySpelling *m_spelling = nullptr;
};

struct Measured
{
    Figures atEnd;
    Figures inMiddle;
    Figures paste;
};

Measured Measure(const QString &text, const QString &paste, const pv::SpellingSession &session, int keys)
{
    Measured measured;
    {
        Entry entry(text, session);
        entry.Spelling().UnderlineMisspellings();
        entry.CaretToEnd();
        measured.atEnd = Summary(entry.Type(keys));
    }
    {
        Entry entry(text, session);
        entry.Spelling().UnderlineMisspellings();
        entry.CaretToMiddle();
        measured.inMiddle = Summary(entry.Type(keys));
        entry.CaretToMiddle();
        measured.paste = Summary(entry.Paste(paste, kPastes));
    }
    return measured;
}

void PrintRow(const char *what, double on, double off, const char *goal)
{
    std::printf("  %-28s %9.3f ms %11.3f ms %8.2f   (goal %s)\n", what, on, off, off > 0 ? on / off : 0.0, goal);
}

bool SetCheckAsYouType(pv::SpellingSession &session, bool on, const std::string &story)
{
    pv::SpellingSession::Choice choice;
    choice.checkAsYouType = on;
    return session.Apply(choice, {}, story).empty() && session.InPlaceSpelling() == on;
}

} // namespace

int main(int argc, char **argv)
{
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const fs::path root = fs::temp_directory_path() / ("plotvane-spell-typing-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const std::string story = (root / "story").string() + "/";
    fs::create_directories(story);
    pv::WriteUserRegString(pv::spelling::kEngineFilesKey, pv::spelling::kMainDictionaryValue,
                           (fs::path(PV_DIST_DIR) / "DCT" / "ENGLISH.dct").string());
    pv::SetSpellLibraryPathForTesting((fs::path(PV_DIST_DIR) / "pvSpeller.so").string());
    pv::SpellingSession session;
    if (!session.Start(story)) {
        std::fprintf(stderr, "spell_typing_bench: the spelling library did not start: %s\n",
                     pv::SpellLibraryBindFailure().c_str());
        return 1;
    }

    const QString text = Prose(kEntryBytes);
    const QString paste = Prose(kPasteBytes);
    std::printf("an entry of %lld characters in %d paragraphs; %d keys, %d pastes of %lld characters\n",
                static_cast<long long>(text.size()), static_cast<int>(text.count(u'\n')) + 1, keys, kPastes,
                static_cast<long long>(paste.size()));

    // The first pass meets a library that has not been asked about any word yet.
    Entry first(text, session);
    const double pass = MillisecondsOf([&] { first.Spelling().UnderlineMisspellings(); });
    const qsizetype marks = first.Spelling().MarkedRanges().size();

    if (!SetCheckAsYouType(session, true, story))
        return 1;
    const Measured on = Measure(text, paste, session, keys);
    if (!SetCheckAsYouType(session, false, story))
        return 1;
    const Measured off = Measure(text, paste, session, keys);

    std::printf("\n  %-28s %12s %14s %8s\n", "time a key (a paste)", "checking on", "checking off", "ratio");
    PrintRow("typing at the end, median", on.atEnd.median, off.atEnd.median, kKeyGoal);
    PrintRow("typing at the end, mean", on.atEnd.mean, off.atEnd.mean, kKeyGoal);
    PrintRow("typing in the middle, median", on.inMiddle.median, off.inMiddle.median, kKeyGoal);
    PrintRow("typing in the middle, mean", on.inMiddle.mean, off.inMiddle.mean, kKeyGoal);
    PrintRow("5 KB paste, median", on.paste.median, off.paste.median, kPasteGoal);
    PrintRow("5 KB paste, mean", on.paste.mean, off.paste.mean, kPasteGoal);
    std::printf("\n  first whole-entry pass      %9.1f ms   (goal under %.0f ms), %lld words marked\n", pass,
                kPassGoalMs, static_cast<long long>(marks));

    pv::UnbindSpellLibrary();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
