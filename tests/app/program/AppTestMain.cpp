#include "app/program/PlotvaneApplication.h"

#include <gtest/gtest.h>

// The main of the main program's test programs: they run on the program's own
// application object, so an error escaping an event handler is handled as in
// the program.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest sets the offscreen platform on the tests but not on the run that
    // lists them, and a test must never open windows on a developer's screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pv::PlotvaneApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
