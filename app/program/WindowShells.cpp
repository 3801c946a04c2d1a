/*
 * Gives each shell dialog its form name as object name and its caption as title.
 */
#include "app/program/WindowShells.h"

namespace pv {

ShellDialog::ShellDialog(QWidget *parent, const char *formName, const QString &caption)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
}

} // namespace pv
