/*
 * Routes every event through a guard that turns an escaping exception into an error report. The
 * event then counts as unhandled. The report keeps at most one error box open at a time.
 */
#include "app/program/PlotvaneApplication.h"

#include "platform/qt/DialogService.h"

#include <cstdio>
#include <exception>

namespace pv {

PlotvaneApplication::PlotvaneApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool PlotvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ReportProgramError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportProgramError(tr("An unexpected program error occurred."));
    }
    return false;
}

void ReportProgramError(const QString &text)
{
    // Set only while the box is up, so a report made under it reaches just the error stream.
    static bool boxOpen = false;
    std::fprintf(stderr, "Plotvane: %s\n", qUtf8Printable(text));
    if (boxOpen)
        return;
    boxOpen = true;
    try {
        platform::ShowMessage(platform::DialogKind::Error, QStringLiteral("Plotvane"), text);
    } catch (...) {
        // The box itself failed; the error stream already has the text.
    }
    boxOpen = false;
}

} // namespace pv
