#include "setup/uninstall/UninstallMessage.h"

#include "common/qt/QtText.h"
#include "platform/qt/DialogService.h"
#include "setup/InstallEngine.h"

#include <QApplication>
#include <QString>

#include <cstdio>

namespace pv::uninstall {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ShowStartFailure(const std::string &message)
{
    platform::ShowMessage(platform::DialogKind::Error, QtText(setup_text::kDisplayName),
                          QString::fromStdString(message));
}

void TellStartFailure(int &argc, char **argv, const std::string &message)
{
    // First on the error stream: a display that cannot be reached ends the
    // program inside QApplication.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (!HasDisplay())
        return;
    QApplication application(argc, argv);
    ShowStartFailure(message);
}

} // namespace pv::uninstall
