// Edit > Find over a screenplay whose 54 entries hold 20 KB each, the only
// match at the very end of the last entry: the whole road of a Find (the
// search through every entry, the move to the entry, the selection) and of the
// Find Next after it that runs to the end, measured in-process on the
// offscreen platform, beside the search of the texts alone.
#include "FirstScreenplayOpen.h"
#include "GeneratedDatabase.h"
#include "app/editing/EntrySearch.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/program/MainWindowFactory.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kEntryBytes = 20 * 1024;
const QString kOnlyMatch = QStringLiteral("Zanzibar");

// The writer at the Find dialog types the text and presses Find; messages
// are answered at once, and questions (whether to save the bench's entries) with No.
class TypingWriter final : public pv::platform::DialogService
{
public:
    pv::platform::DialogAnswer Ask(const pv::platform::DialogRequest &request) override
    {
        if (request.kind == pv::platform::DialogKind::Question)
            return {pv::platform::ModalResult::No};
        ++messages;
        return {pv::platform::ModalResult::Ok};
    }

    int ExecModal(QDialog &dialog) override
    {
        dialog.findChild<QLineEdit *>("edtFind")->setText(kOnlyMatch);
        dialog.done(static_cast<int>(pv::platform::ModalResult::Ok));
        return dialog.result();
    }

    int messages = 0;
};

// Prose of about `bytes` characters in lines of a paragraph each, without the match.
QString Prose(int bytes, int seed)
{
    static const QStringList words{"the", "door", "opens", "onto", "a", "quiet", "street", "where", "nobody",
                                   "waits", "and", "rain", "falls", "on", "every", "roof", "of", "town"};
    QString text;
    text.reserve(bytes + 16);
    for (int i = seed; text.size() < bytes; ++i) {
        text += words[i % words.size()];
        text += (i % 40 == 39) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

template<class Road>
double MedianMilliseconds(Road road, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        road();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path root = fs::temp_directory_path() / ("plotvane-find-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    TypingWriter writer;
    pv::platform::SetDialogServiceForTesting(&writer);

    pv::bench::GenerateDatabaseOfScreenplays(pv::GetPlotvaneFolder(), 1);
    // The Find dialog comes with the program's windows.
    const pv::ProgramWindows windows = pv::CreateProgramWindows();
    auto &window = static_cast<pv::TfWPlotvane &>(*windows.mainWindow);
    pv::bench::ShowWithFirstScreenplayOpen(window);

    std::vector<QString> texts;
    for (int index = 0; index < pv::kEntryCount; ++index) {
        QString text = Prose(kEntryBytes, index);
        if (index == pv::kEntryCount - 1)
            text += kOnlyMatch.toLower();
        window.Entry(index)->setPlainText(text);
        texts.push_back(text);
    }
    const pv::EntryTextSource fromTexts = [&texts](int index) { return texts[static_cast<std::size_t>(index)]; };

    const int runs = 21;
    int found = 0;
    const double find = MedianMilliseconds(
        [&] {
            window.Find1Click();
            found += window.Entry(pv::kEntryCount - 1)->textCursor().selectedText() == kOnlyMatch.toLower();
        },
        runs);
    const int messagesBefore = writer.messages;
    const double toTheEnd = MedianMilliseconds(
        [&] {
            window.Find1Click();
            window.FindNext1Click();
        },
        runs);
    const double textsAlone = MedianMilliseconds(
        [&] {
            if (!pv::FindInEntries(fromTexts, pv::kEntryCount, kOnlyMatch, 0, 0))
                std::abort();
        },
        runs);
    if (found != runs || writer.messages - messagesBefore != runs) {
        std::fprintf(stderr, "the search did not find its match every time (%d of %d)\n", found, runs);
        return 1;
    }

    std::printf("Find over 54 entries of %d KB, the one match at the end of the last entry, medians of %d runs:\n",
                kEntryBytes / 1024, runs);
    std::printf("  Edit > Find to the match (search, move, select)  %8.2f ms (aim: under 50)\n", find);
    std::printf("  the search of the 54 texts alone                  %8.2f ms\n", textsAlone);
    std::printf("  Find, then Find Next to the end of the document   %8.2f ms\n", toTheEnd);
    std::printf("  Find / the search alone                           %8.1f\n", find / textsAlone);
    window.close();
    pv::platform::SetDialogServiceForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
