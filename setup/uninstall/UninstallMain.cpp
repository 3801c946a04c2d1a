#include "setup/uninstall/UninstallLauncher.h"
#include "setup/uninstall/UninstallMessage.h"

// Uninstall reads no arguments: started with "/REMOVE" or without, it starts
// the remover the same way. No window is made unless the start fails.
int main(int argc, char **argv)
{
    return pv::uninstall::RunUninstall([&argc, argv](const std::string &message) {
        pv::uninstall::TellStartFailure(argc, argv, message);
    });
}
