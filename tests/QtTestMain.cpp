#include <QApplication>

#include <gtest/gtest.h>

// The main of test programs that need a QApplication: widgets, dialogs,
// palettes and the clipboard all want one before the first test runs.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest sets the offscreen platform on the tests but not on the run that
    // lists them, and a test must never open windows on a developer's screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
