// Spelling as you type in one entry of ordinary English, 100 KB unless given (the
// shipped samples' prose, every 50th word misspelt), over the built spelling library
// and its English dictionary: the time from a key typed at the end and in the
// middle, and from a 5 KB paste, to the end of the repaint it causes, in the
// program's entry field with spelling on against a bare QTextEdit holding the
// same text (and against the entry field with checking as you type off), the
// three typed in turns, round after round; and the time of the first
// whole-entry pass.
//
//   spell_typing_bench [rounds] [keys] [kilobytes]
//
// 11 rounds of 40 keys a field in 100 KB unless given; `11 40 2` gives a short
// entry to compare with.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the offscreen platform
// may hide costs of a real paint, so run it under a display as well, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a spell_typing_bench.
#include "app/document/EntryTable.h"
#include "app/editing/EntryEdit.h"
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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntryKilobytes = 100;
constexpr qsizetype kPasteBytes = 5 * 1024;
constexpr int kMisspeltEvery = 50; // 2 %
constexpr int kPastesARound = 2;
// A key with spelling on against the same key in a bare QTextEdit.
constexpr const char *kKeyGoal = "a key with spelling on at most 1.2x the bare field";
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Counts the paint events of a widget; a paint has ended once the event loop
// that delivered it returns.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget &widget) : QObject(&widget) { widget.installEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

enum class Variant { Bare, SpellingOn, SpellingOff };
constexpr std::array kVariants{Variant::Bare, Variant::SpellingOn, Variant::SpellingOff};

// One field holding the prose in a window of its own, focused while it is typed in.
class Field
{
public:
    Field(Variant variant, const QString &text, const pv::SpellingSession &session)
        : m_variant(variant),
          m_editor(variant == Variant::Bare ? std::make_unique<QTextEdit>() : std::make_unique<pv::EntryEdit>())
    {
        m_editor->setAcceptRichText(false);
        m_editor->resize(640, 400);
        pv::EntrySpelling *spelling = nullptr;
        if (variant != Variant::Bare) {
            spelling = new pv::EntrySpelling(*m_editor, session);
            spelling->SetMarkingActive(false);
        }
        m_editor->setPlainText(text);
        if (spelling) {
            spelling->SetMarkingActive(true);
            spelling->UnderlineMisspellings();
        }
        m_paints = new PaintCounter(*m_editor->viewport());
        m_editor->show();
        m_editor->document()->documentLayout()->documentSize(); // the whole text laid out
        QApplication::processEvents();
    }

    Variant Kind() const { return m_variant; }

    // The caret at the start of the word nearest the middle.
    void CaretToMiddle()
    {
        QTextCursor caret = m_editor->textCursor();
        caret.setPosition(static_cast<int>(m_editor->document()->characterCount() / 2));
        caret.movePosition(QTextCursor::StartOfWord);
        m_editor->setTextCursor(caret);
        QApplication::processEvents();
    }

    void CaretToEnd()
    {
        m_editor->moveCursor(QTextCursor::End);
        QApplication::processEvents();
    }

    // The field as the one the writer types in; false when its window could not be made active.
    bool Focus()
    {
        m_editor->activateWindow();
        m_editor->setFocus();
        const auto start = Clock::now();
        while (QApplication::focusWidget() != m_editor.get() && MillisecondsSince(start) < 2000)
            QApplication::processEvents();
        QApplication::processEvents();
        return QApplication::focusWidget() == m_editor.get();
    }

    // The time from each key, typing on through the sentence, to the end of its repaint.
    std::vector<double> Type(int keys)
    {
        static const QString sentence = QStringLiteral("the quick brown fox jumps over teh lazy dog, again ");
        std::vector<double> times;
        for (int key = 0; key < keys; ++key, ++m_typed) {
            const QChar character = sentence.at(m_typed % sentence.size());
            const int code = character.isLetter() ? Qt::Key_A + (character.unicode() - u'a') : character.unicode();
            times.push_back(ToRepaint([&] {
                QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(character));
                QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(character));
                QCoreApplication::sendEvent(m_editor.get(), &press);
                QCoreApplication::sendEvent(m_editor.get(), &release);
            }));
        }
        return times;
    }

    // The time from each paste to the end of its repaint; each is undone after.
    std::vector<double> Paste(const QString &text, int pastes)
    {
        std::vector<double> times;
        for (int paste = 0; paste < pastes; ++paste) {
            times.push_back(ToRepaint([&] { m_editor->insertPlainText(text); }));
            ToRepaint([&] { m_editor->undo(); });
        }
        return times;
    }

private:
    // The edit, then the event loop until the viewport has been painted.
    double ToRepaint(const std::function<void()> &edit)
    {
        const int paints = m_paints->Count();
        const auto start = Clock::now();
        edit();
        while (m_paints->Count() == paints) {
            QApplication::processEvents();
            if (MillisecondsSince(start) > 5000) {
                std::fprintf(stderr, "spell_typing_bench: an edit caused no repaint\n");
                std::exit(1);
            }
        }
        return MillisecondsSince(start);
    }

    Variant m_variant;
    std::unique_ptr<QTextEdit> m_editor;
    PaintCounter *m_paints = nullptr;
    int m_typed = 0;
};

bool SetCheckAsYouType(pv::SpellingSession &session, bool on, const std::string &story)
{
    if (session.InPlaceSpelling() == on)
        return true;
    pv::SpellingSession::Choice choice;
    choice.checkAsYouType = on;
    return session.Apply(choice, {}, story).empty() && session.InPlaceSpelling() == on;
}

// Each round's median time per variant.
struct Rounds
{
    std::array<std::vector<double>, kVariants.size()> medians;
};

using Work = std::function<std::vector<double>(Field &)>;

// The work done in each field in turns, the order turning round by round; the
// spelling-off field is worked with checking as you type off.
bool Interleave(std::array<std::unique_ptr<Field>, kVariants.size()> &fields, int rounds, const Work &work,
                pv::SpellingSession &session, const std::string &story, Rounds &measured)
{
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < fields.size(); ++turn) {
            const std::size_t index = (turn + static_cast<std::size_t>(round)) % fields.size();
            Field &field = *fields[index];
            if (!SetCheckAsYouType(session, field.Kind() != Variant::SpellingOff, story) || !field.Focus())
                return false;
            measured.medians[index].push_back(Median(work(field)));
        }
    }
    return true;
}

// The median over the rounds of the round's ratio of a variant to the bare field.
double RatioToBare(const Rounds &rounds, Variant variant)
{
    const auto &bare = rounds.medians[static_cast<std::size_t>(Variant::Bare)];
    const auto &other = rounds.medians[static_cast<std::size_t>(variant)];
    std::vector<double> ratios;
    for (std::size_t round = 0; round < bare.size(); ++round)
        ratios.push_back(bare[round] > 0 ? other[round] / bare[round] : 0.0);
    return Median(ratios);
}

void PrintRow(const char *what, const Rounds &rounds)
{
    const auto ms = [&](Variant variant) { return Median(rounds.medians[static_cast<std::size_t>(variant)]); };
    std::printf("  %-26s %9.3f ms %9.3f ms %6.2fx %9.3f ms %6.2fx\n", what, ms(Variant::Bare),
                ms(Variant::SpellingOn), RatioToBare(rounds, Variant::SpellingOn), ms(Variant::SpellingOff),
                RatioToBare(rounds, Variant::SpellingOff));
}

using Fields = std::array<std::unique_ptr<Field>, kVariants.size()>;

Fields MakeFields(const QString &text, const pv::SpellingSession &session, void (Field::*caret)())
{
    Fields fields;
    for (std::size_t index = 0; index < kVariants.size(); ++index) {
        fields[index] = std::make_unique<Field>(kVariants[index], text, session);
        (fields[index].get()->*caret)();
    }
    return fields;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const int kilobytes = argc > 3 ? std::max(1, std::atoi(argv[3])) : kEntryKilobytes;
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
    if (!SetCheckAsYouType(session, true, story))
        return 1;

    const QString text = Prose(qsizetype{kilobytes} * 1024);
    const QString paste = Prose(kPasteBytes);
    std::printf("an entry of %lld characters in %d paragraphs on %s; %d rounds of %d keys and %d pastes of %lld "
                "characters a field\n",
                static_cast<long long>(text.size()), static_cast<int>(text.count(u'\n')) + 1,
                qPrintable(QGuiApplication::platformName()), rounds, keys, kPastesARound,
                static_cast<long long>(paste.size()));

    // The first pass meets a library that has not been asked about any word yet.
    double pass = 0;
    qsizetype marks = 0;
    {
        pv::EntryEdit editor;
        auto *spelling = new pv::EntrySpelling(editor, session);
        spelling->SetMarkingActive(false);
        editor.setPlainText(text);
        spelling->SetMarkingActive(true);
        editor.resize(640, 400);
        editor.show();
        editor.document()->documentLayout()->documentSize();
        QApplication::processEvents();
        const auto start = Clock::now();
        spelling->UnderlineMisspellings();
        pass = MillisecondsSince(start);
        marks = spelling->MarkedRanges().size();
    }

    Rounds atEnd;
    Rounds inMiddle;
    Rounds pastes;
    {
        Fields fields = MakeFields(text, session, &Field::CaretToEnd);
        if (!Interleave(fields, rounds, [&](Field &field) { return field.Type(keys); }, session, story, atEnd))
            return 1;
    }
    {
        Fields fields = MakeFields(text, session, &Field::CaretToMiddle);
        if (!Interleave(fields, rounds, [&](Field &field) { return field.Type(keys); }, session, story, inMiddle)
            || !Interleave(fields, rounds, [&](Field &field) { return field.Paste(paste, kPastesARound); }, session,
                           story, pastes))
            return 1;
    }

    std::printf("\n  %-26s %12s %21s %21s\n", "key or paste to repaint", "bare QTextEdit", "spelling on  : bare",
                "checking off : bare");
    PrintRow("key at the end, median", atEnd);
    PrintRow("key in the middle, median", inMiddle);
    PrintRow("5 KB paste, median", pastes);
    std::printf("  (times: the median of the rounds' medians; ratios: the median of the rounds' ratios; goal %s)\n",
                kKeyGoal);
    std::printf("\n  first whole-entry pass      %9.1f ms   (goal under %.0f ms), %lld words marked\n", pass,
                kPassGoalMs, static_cast<long long>(marks));

    pv::UnbindSpellLibrary();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
