#pragma once

#include <QApplication>

namespace pv {

// The main program's application object. A program error that escapes an
// event handler would end a Qt program on the spot and lose the writer's
// unsaved text; here it is shown in the standard error box and the program
// goes on, as the writer expects of a desktop program.
class PlotvaneApplication final : public QApplication
{
    Q_OBJECT
public:
    PlotvaneApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The standard error box: caption "Plotvane" and the error's own text, through
// the dialog service. While one such box is open a further error (a paint
// handler failing again under the box) goes to the error stream instead of
// stacking boxes without end.
void ReportProgramError(const QString &text);

} // namespace pv
