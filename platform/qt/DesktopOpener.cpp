#include "platform/qt/DesktopOpener.h"

#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace pv::platform {
namespace {

// Gets only what CheckDesktopTarget let through: an address, or an absolute path.
bool OpenThroughQt(const std::string &target)
{
    const QString text = QString::fromStdString(target);
    const QUrl url = text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace

void InstallQtDesktopFallback()
{
    SetDesktopFallback(&OpenThroughQt);
}

} // namespace pv::platform
