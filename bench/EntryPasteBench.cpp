// A large paste into an entry of the main window, offscreen, with spelling as
// you type over the spelling library and its English dictionary: how long the
// paste takes until the window is idle again, how long a key typed after it
// takes, how much of the paste the entry keeps, and the program's peak memory.
//
//   entry_paste_bench [megabytes...]   (1 and 50 unless given)
#include "common/SpellExports.h"
#include "FirstScreenplayOpen.h"
#include "GeneratedDatabase.h"
#include "app/mainwindow/uWPlotvane.h"
#include "common/uPvReg.h"
#include "common/uPvcSpellDll.h"
#include "common/upvcReg.h"
#include "platform/MemoryReuse.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "storydb/StoryFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers every message at once, so that a paste that was cut does not wait.
class SilentDialogs final : public pv::platform::DialogService
{
public:
    pv::platform::DialogAnswer Ask(const pv::platform::DialogRequest &request) override
    {
        // Counts each message and keeps the last one's text for the summary line printed at the
        // end.
        ++asked;
        lastText = request.text;
        return {pv::platform::ModalResult::Ok};
    }
    int asked = 0;
    QString lastText;
};

// Prose of ordinary words in paragraphs of about 600 characters.
QString Prose(qsizetype size)
{
    static const QString sentence =
        QStringLiteral("Nora finds the transcript in her father's desk and reads it twice before the train leaves. ");
    QString text;
    text.reserve(size);
    // Each pass adds six copies of the sentence and a newline, so paragraphs are about 600
    // characters long.
    while (text.size() < size) {
        for (int i = 0; i < 6; ++i)
            text += sentence;
        text += u'\n';
    }
    // Cut to exactly size UTF-16 units, so a 1 MB run pastes 1048576 characters, possibly ending
    // mid-sentence.
    text.truncate(size);
    return text;
}

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

long PeakKilobytes()
{
    // Reads Linux's VmHWM, the peak resident size in kilobytes; returns 0 if the line is missing.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void TypeKey(QWidget &widget, char key)
{
    const QString text(QChar::fromLatin1(key));
    // The key code is Key_A plus the letter's offset, which holds for lowercase letters only.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key - 'a'), Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (key - 'a'), Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<double> megabytes;
    for (int i = 1; i < argc; ++i)
        megabytes.push_back(std::atof(argv[i]));
    if (megabytes.empty())
        megabytes = {1, 50};

    // A temporary root per process keeps parallel runs apart; it is removed before main returns.
    const fs::path root = fs::temp_directory_path() / ("plotvane-paste-bench-" + std::to_string(getpid()));
    setenv("PLOTVANE_PLATFORM_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    pv::platform::KeepFreedMemoryForReuse(); // as the program does
    // Points spelling at the dictionary in the distribution folder before the window is built.
    pv::WriteUserRegString(pv::spelling::kEngineFilesKey, pv::spelling::kMainDictionaryValue,
                           (fs::path(PV_DIST_DIR) / pv::spelling::kDictionaryFolder).string()
                               + pv::spelling::kDefaultDictionary + pv::spelling::kDictionaryExtension);
    pv::SetSpellLibraryPathForTesting((fs::path(PV_DIST_DIR) / pv::platform::kSpellLibraryFileName).string());
    SilentDialogs dialogs;
    pv::platform::SetDialogServiceForTesting(&dialogs);

    pv::bench::GenerateDatabase(pv::GetPlotvaneFolder(), 1);
    {
        pv::TfWPlotvane window;
        pv::bench::ShowWithFirstScreenplayOpen(window);

        std::printf("%10s %14s %12s %14s %12s %12s\n", "paste", "kept", "paste ms", "key after ms", "save ms",
                    "peak MB");
        for (const double size : megabytes) {
            QTextEdit *entry = window.Entry(0);
            entry->setFocus();
            entry->clear();
            // Pending events from clearing are handled before the clock starts, so they are not
            // timed.
            QApplication::processEvents();
            const QString text = Prose(static_cast<qsizetype>(size * 1024 * 1024));
            QApplication::clipboard()->setText(text);

            const auto pasteStart = Clock::now();
            entry->paste();
            // The timing includes one pass of the event loop, so work the paste queued counts
            // toward the paste.
            QApplication::processEvents();
            const double pasted = Milliseconds(pasteStart);

            const auto keyStart = Clock::now();
            TypeKey(*entry, 'x');
            QApplication::processEvents();
            const double key = Milliseconds(keyStart);

            const auto saveStart = Clock::now();
            // Saves through the window's own Save1 action, as a menu click would.
            window.findChild<QAction *>("Save1")->trigger();
            QApplication::processEvents();
            const double saved = Milliseconds(saveStart);

            std::printf("%7.1f MB %14lld %12.1f %14.1f %12.1f %12.1f\n", size,
                        static_cast<long long>(entry->document()->characterCount() - 1), pasted, key, saved,
                        static_cast<double>(PeakKilobytes()) / 1024.0);
            std::fflush(stdout);
        }
        std::printf("messages shown: %d%s%s\n", dialogs.asked, dialogs.asked ? "; the last: " : "",
                    dialogs.lastText.toStdString().c_str());
        window.Entry(0)->clear();
    }
    pv::platform::SetDialogServiceForTesting(nullptr);
    // The spelling library is unbound before the temporary root is deleted.
    pv::UnbindSpellLibrary();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
