// The floor the start-up bench holds the main program to: a Qt main window with
// a text field, in a program that links Qt Widgets and nothing of Plotvane.
#include "StartWatch.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QTextEdit(&window));
    window.resize(1280, 800);
    pv::bench::ReportStart(&window, [] { return true; });
    window.show();
    return QApplication::exec();
}
