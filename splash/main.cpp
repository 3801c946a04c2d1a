#include "splash/uPvSplash.h"

#include "platform/ProgramNames.h"

#include <QApplication>

#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], pv::platform::kSplashArgument) != 0)
        return 0;
    // Seen before anything slow, so a starter that ends soon after is not
    // already gone by the time the window asks.
    const std::int64_t starter = pv::splash::CurrentParentProcessId();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QLatin1String(pv::splash::kApplicationTitle));
    TForm1 form(starter);
    // A main window that showed before the picture could needs none over it.
    if (form.ShowWhileStarting())
        QApplication::exec();
    return 0;
}
