#pragma once

#include <QDialog>

// The program's other windows. Each is created once at start, in the order the
// program entry gives, and lives until the program ends; those whose work is
// still to come are plain windows with their class and form names.
namespace pv {

class ShellDialog : public QDialog
{
public:
    ShellDialog(QWidget *parent, const char *formName, const QString &caption);
};

#define PV_SHELL_WINDOW(ClassName, formName, caption)                                        \
    class ClassName final : public ShellDialog                                              \
    {                                                                                       \
    public:                                                                                 \
        explicit ClassName(QWidget *parent) : ShellDialog(parent, formName, caption) {}      \
    };

PV_SHELL_WINDOW(TfSPellCheck, "fSPellCheck", QStringLiteral("Check Spelling"))

#undef PV_SHELL_WINDOW

} // namespace pv
