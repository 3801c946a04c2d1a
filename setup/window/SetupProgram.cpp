/*
 * Runs Setup from start to end. It keeps the arguments, makes the QApplication, and refuses while
 * the main program's window is open. It then branches to the remove mode, or styles the
 * application and may hand over to an elevated copy before showing the window. The remove mode
 * returns before the style and the elevation offer, so it gets neither. Every path returns the
 * same exit code, whether it installed, removed, refused or handed over.
 */
#include "setup/window/SetupProgram.h"

#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "platform/ElevatedStart.h"
#include "platform/Launcher.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DesktopOpener.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"
#include "platform/qt/WindowRegistry.h"
#include "setup/InstallEngine.h"
#include "setup/InstallFiles.h"
#include "setup/window/RemoveMode.h"
#include "setup/window/SetupModes.h"
#include "setup/window/SetupWindowTexts.h"
#include "setup/window/uSetup.h"

#include <QApplication>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace pv {
namespace {

// One exit code for every outcome: failures are told in dialogs, not through it.
constexpr int kExitCode = 0;

// Setup with root's rights for a user looks where that user's program shows
// its window, as that user: looking makes nothing, and what it reads is theirs.
bool MainProgramRuns()
{
    const InstallUserScope user(InvokingUser());
    return platform::FindWindow(QLatin1String(platform::kMainWindowClass),
                                QLatin1String(platform::kMainWindowCaption))
        .has_value();
}

} // namespace

std::string OwnProgramPath()
{
    std::error_code error;
    // The kernel's link to the running executable; with an error code read_symlink does not throw,
    // and any failure gives the empty string.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

bool RefuseWhileMainProgramRuns()
{
    if (!MainProgramRuns())
        return false;
    ShowInfoMessage(QtText(setup_text::kExitMainProgram));
    return true;
}

bool OfferElevatedRestart(const std::string &ownProgram, const std::vector<std::string> &arguments,
                          const std::string &installFolder, bool runningAsRoot)
{
    // As root, or with a folder the user can write, nothing is offered and the caller goes on in
    // this process.
    if (!NeedsElevation(installFolder, runningAsRoot))
        return false;
    const QString caption = QtText(setup_text::kQuestionCaption);
    // %1 in the offer becomes the folder; a No answer returns false and Setup goes on in this
    // process.
    if (!platform::AskYesNo(caption, QtText(setup_window_text::kOfferElevation)
                                         .arg(QString::fromStdString(installFolder))))
        return false;
    // The new copy's command line: this program's path first, then the arguments as they were
    // before QApplication removed any.
    std::vector<std::string> call{ownProgram};
    call.insert(call.end(), arguments.begin(), arguments.end());
    const platform::LaunchResult started =
        platform::StartElevatedAndHandOver(call, platform::CurrentElevationSituation());
    // A LaunchResult tests true on success; only then has the copy taken over.
    if (started)
        return true;
    // The helper's reason follows the fixed text, and false lets this copy go on to show the
    // window.
    platform::ShowMessage(platform::DialogKind::Error, caption,
                          QtText(setup_window_text::kElevationFailed)
                              + QString::fromStdString(started.error));
    return false;
}

int RunSetup(int argc, char **argv)
{
    // Taken before QApplication, which removes the arguments it knows.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // QApplication takes argc by reference and may remove the arguments it knows from argv.
    QApplication application(argc, argv);

    // Checked first, so neither the remove mode nor the install runs while the main program is
    // open.
    if (RefuseWhileMainProgramRuns())
        return kExitCode;
    const std::string ownProgram = OwnProgramPath();
    // The remove mode runs with default options and skips the window, the style and the elevation
    // offer.
    if (IsRemoveMode(arguments, ownProgram)) {
        RunRemoveMode();
        return kExitCode;
    }

    // Without that style in the theme table the window keeps the plain look.
    platform::ApplyStyle(QtText(setup_window_text::kStyleName));
    QApplication::setApplicationName(QLatin1String(platform::kSetupProgramName));
    platform::InstallQtDesktopFallback();
    // The offer is judged on DefaultInstallFolder, the folder the window first shows, not on one
    // the user may type later; geteuid tests effective root.
    if (OfferElevatedRestart(ownProgram, arguments, DefaultInstallFolder(), geteuid() == 0))
        return kExitCode;

    // The program ends with its window, however that was closed.
    TfSetup window;
    // Queued, so quit is delivered through the running event loop after the finished handlers
    // return.
    QObject::connect(&window, &QDialog::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    // exec's own return value is not used; the exit code stays fixed.
    application.exec();
    return kExitCode;
}

} // namespace pv
