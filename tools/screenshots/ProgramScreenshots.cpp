// Takes the pictures of the program that the User Guide shows, at build time
// and the same on every build: the real main window on the offscreen platform,
// started for the first time in a temporary platform root that is removed
// afterwards, with the program folder given and a clock that stands still. It
// starts in the look every start of the program begins with, as a first start
// shows it.
//
//   plotvane-screenshots <program folder> <picture folder> <picture.png>...
//
// Only the pictures named are written (PNG, into the picture folder); a name
// this program does not make is an error.
#include "app/document/EntryTable.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/program/MainWindowFactory.h"
#include "app/program/PlotvaneApplication.h"
#include "app/program/ProgramEntry.h"
#include "common/uPvcDir.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/qt/DialogService.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;

constexpr char kMainWindowPicture[] = "main-window.png";
constexpr char kOpenSamplePicture[] = "weigh-off.png";
constexpr char kScreenplayInfoPicture[] = "screenplay-info.png";
constexpr char kGuideWindowPicture[] = "guide-window.png";
constexpr const char *kPictures[] = {kMainWindowPicture, kOpenSamplePicture, kScreenplayInfoPicture,
                                     kGuideWindowPicture};

constexpr char kSampleShown[] = "The Weigh-Off";
constexpr int kSectionShown = 4; // Act I, the orphan: the sample is shown at its first plot point
constexpr QSize kMainWindowSize(1100, 720);
constexpr int kWaitLimitMilliseconds = 20000;
constexpr int kSettleMilliseconds = 50;

void Report(const std::string &text)
{
    std::fprintf(stderr, "plotvane-screenshots: %s\n", text.c_str());
}

// The date the program shows for "today" in every picture.
class StillClock final : public platform::Clock
{
public:
    platform::LocalDateTime Now() const override { return {2026, 6, 15, 10, 0, 0, 0}; }
};

// A fresh folder that PLOTVANE_PLATFORM_ROOT names while this lives: the
// program's first start happens there, away from the real home and /etc.
class TemporaryPlatformRoot
{
public:
    TemporaryPlatformRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "plotvane-screenshots-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        setenv("PLOTVANE_PLATFORM_ROOT", pattern.c_str(), 1);
    }
    ~TemporaryPlatformRoot()
    {
        if (!m_root)
            return;
        unsetenv("PLOTVANE_PLATFORM_ROOT");
        std::error_code ignored;
        fs::remove_all(*m_root, ignored);
    }
    TemporaryPlatformRoot(const TemporaryPlatformRoot &) = delete;
    TemporaryPlatformRoot &operator=(const TemporaryPlatformRoot &) = delete;

    bool Made() const { return m_root.has_value(); }

private:
    std::optional<fs::path> m_root;
};

// Runs the event loop until `done` holds; false when it did not in time.
bool WaitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(kWaitLimitMilliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets pending layout, paint and timer work run before a picture is taken.
void Settle()
{
    QEventLoop loop;
    QTimer::singleShot(kSettleMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Writes the pictures asked for and keeps count of them; any failure is told at once.
class PictureFolder
{
public:
    PictureFolder(fs::path folder, std::set<std::string> wanted)
        : m_folder(std::move(folder)), m_wanted(std::move(wanted))
    {
    }

    bool Wants(const std::string &name) const { return m_wanted.count(name) > 0; }

    void Take(const std::string &name, QWidget &widget)
    {
        if (!Wants(name))
            return;
        Settle();
        // Without alpha: the picture is opaque, and a PDF would carry the alpha as a second image.
        const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.save(&buffer, "PNG")) {
            Fail(name + ": the picture could not be taken");
            return;
        }
        const platform::WriteResult written =
            platform::WriteFileAtomically(m_folder / name, std::string_view(png.constData(), png.size()));
        if (!written.ok) {
            Fail(written.error);
            return;
        }
        m_taken.insert(name);
    }

    void Fail(const std::string &reason)
    {
        Report(reason);
        m_failed = true;
    }

    // Every picture asked for was written; those that were not are told.
    bool Complete() const
    {
        for (const std::string &name : m_wanted)
            if (!m_taken.count(name))
                Report(name + " was not taken");
        return !m_failed && m_taken == m_wanted;
    }

private:
    fs::path m_folder;
    std::set<std::string> m_wanted;
    std::set<std::string> m_taken;
    bool m_failed = false;
};

// Nothing waits for a user here: every question and message is answered
// No or Cancel at once, and a modal window is shown without a loop of its own,
// photographed when a picture of it is due, and cancelled.
class ShutterDialogs final : public platform::DialogService
{
public:
    explicit ShutterDialogs(PictureFolder &pictures) : m_pictures(pictures)
    {
        platform::SetDialogServiceForTesting(this);
    }
    ~ShutterDialogs() override { platform::SetDialogServiceForTesting(nullptr); }

    // The next modal window becomes this picture.
    void PictureNextModal(std::string name) { m_nextModalPicture = std::move(name); }

    platform::DialogAnswer Ask(const platform::DialogRequest &request) override
    {
        Report("answered No or Cancel: " + request.caption.toStdString() + ": " + request.text.toStdString());
        platform::DialogAnswer answer;
        answer.result = request.kind == platform::DialogKind::Question ? platform::ModalResult::No
                                                                       : platform::ModalResult::Cancel;
        answer.text = request.initialValue;
        return answer;
    }

    int ExecModal(QDialog &dialog) override
    {
        const ModalScope open(*this);
        dialog.show();
        if (m_nextModalPicture)
            m_pictures.Take(*m_nextModalPicture, dialog);
        else
            Report("cancelled the window " + dialog.objectName().toStdString());
        m_nextModalPicture.reset();
        dialog.reject();
        dialog.hide();
        return QDialog::Rejected;
    }

private:
    PictureFolder &m_pictures;
    std::optional<std::string> m_nextModalPicture;
};

bool SelectScreenplay(TfWPlotvane &window, const QString &name)
{
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvScreenPlays"));
    const QList<QTreeWidgetItem *> items = list ? list->findItems(name, Qt::MatchExactly, 0) : QList<QTreeWidgetItem *>();
    if (items.size() != 1)
        return false;
    list->setCurrentItem(items.first());
    window.lvScreenPlaysClick();
    return window.ScreenplayOpen();
}

// The scenes in the order a writer meets them: the first start with the
// samples listed, a sample opened at Act I, its information, its Guide.
void TakePictures(PictureFolder &pictures, ShutterDialogs &dialogs)
{
    const ProgramWindows windows = CreateProgramWindows();
    TfWPlotvane &window = static_cast<TfWPlotvane &>(*windows.mainWindow);
    window.resize(kMainWindowSize);
    window.show();
    window.activateWindow();
    if (!WaitUntil([&] { return window.StoryDatabaseOpened(); })) {
        pictures.Fail("the story database was not opened in time");
        return;
    }
    // Opening the database restores the window's layout; the pictures keep their own size.
    window.resize(kMainWindowSize);
    pictures.Take(kMainWindowPicture, window);

    if (!SelectScreenplay(window, QLatin1String(kSampleShown))) {
        pictures.Fail(std::string("the sample \"") + kSampleShown + "\" could not be opened");
        return;
    }
    // Moved to the entry as the writer moves there, on the navigation bar's track.
    auto *track = window.findChild<QSlider *>(QStringLiteral("sTrackBar1"));
    if (!track) {
        pictures.Fail("the navigation bar has no track");
        return;
    }
    track->setValue(Sections()[kSectionShown - 1].firstEntry);
    pictures.Take(kOpenSamplePicture, window);

    // Windows the main window runs modally, opened by the handlers of their buttons.
    const auto takeModal = [&](const char *name, void (TfWPlotvane::*open)()) {
        if (!pictures.Wants(name))
            return;
        dialogs.PictureNextModal(name);
        (window.*open)();
    };
    takeModal(kScreenplayInfoPicture, &TfWPlotvane::sbtnEditScreenplayClick);
    takeModal(kGuideWindowPicture, &TfWPlotvane::btnGuideClick);
}

int Run(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <program folder> <picture folder> <picture.png>...\n", argv[0]);
        return 2;
    }
    std::set<std::string> wanted;
    for (int index = 3; index < argc; ++index) {
        const std::string name = argv[index];
        if (std::find(std::begin(kPictures), std::end(kPictures), name) == std::end(kPictures)) {
            std::string known;
            for (const char *picture : kPictures)
                known += std::string(" ") + picture;
            Report("no picture \"" + name + "\" is made here; the pictures are:" + known);
            return 2;
        }
        wanted.insert(name);
    }
    const fs::path pictureFolder = fs::absolute(argv[2]);
    std::error_code error;
    fs::create_directories(pictureFolder, error);
    if (error) {
        Report(pictureFolder.string() + ": " + error.message());
        return 1;
    }

    const TemporaryPlatformRoot root;
    if (!root.Made()) {
        Report("no temporary folder could be made");
        return 1;
    }
    const StillClock clock;
    platform::SetClockForTesting(&clock);
    SetProgramFolderForTesting(AppendBackslash(fs::absolute(argv[1]).string()));

    // The same pictures whatever display the build runs on, or none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PlotvaneApplication application(argc, argv);
    // A text cursor that blinks would be caught on or off by chance.
    QApplication::setCursorFlashTime(0);

    PictureFolder pictures(pictureFolder, wanted);
    {
        ShutterDialogs dialogs(pictures);
        if (ApplyStartStyle())
            TakePictures(pictures, dialogs);
        else
            pictures.Fail("the start look could not be applied");
    }
    platform::SetClockForTesting(nullptr);
    return pictures.Complete() ? 0 : 1;
}

} // namespace
} // namespace pv

int main(int argc, char **argv)
{
    return pv::Run(argc, argv);
}
