#include "app/files/HelpCommands.h"

#include "app/dialogs/WaitWithCancel.h"
#include "app/files/HelpDocuments.h"
#include "app/files/UpdateCheck.h"

#include "common/qt/uPvcSys.h"
#include "common/uPvcDir.h"
#include "common/uPvcUrl.h"
#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/KeyState.h"

#include <filesystem>

namespace pv {
namespace {

QString MainWindowCaption()
{
    return QString::fromLatin1(platform::kMainWindowCaption);
}

// Opens a web address or document; tells the writer when nothing opened it.
void OpenForTheWriter(const std::string &target, QWidget *owner)
{
    const platform::LaunchResult opened = OpenDocument(target);
    if (!opened)
        platform::ShowMessage(platform::DialogKind::Warning, QString::fromLatin1(platform::kProductCaption),
                              QString::fromStdString(opened.error), owner);
}

// A document of the program folder, by its full path; a missing one is told
// rather than left to a desktop opener that may say nothing.
void OpenProgramDocument(const char *name, QWidget *owner)
{
    const std::string path = GetProgramFolder() + name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        platform::ShowMessage(platform::DialogKind::Warning, QString::fromLatin1(platform::kProductCaption),
                              QString::fromLatin1(kMissingDocumentMessage).arg(QString::fromStdString(path)), owner);
        return;
    }
    OpenForTheWriter(path, owner);
}

QString CouldNotCheckText(const UpdateCheckResult &result)
{
    QString text = QString::fromLatin1(kCouldNotCheckMessage);
    if (!result.failure.empty())
        text += QStringLiteral("\n\nReason: ") + QString::fromStdString(result.failure) + QLatin1Char('.');
    return text;
}

} // namespace

void OpenHelpDocument(QWidget *owner)
{
    OpenProgramDocument(platform::kHelpDocumentName, owner);
}

void OpenUserGuide(QWidget *owner)
{
    OpenProgramDocument(platform::kUserGuideDocumentName, owner);
}

void OpenSupportPage(QWidget *owner)
{
    OpenForTheWriter(kSupportPageAddress, owner);
}

void CheckForUpdates(QWidget *owner)
{
    // With Shift held the test variant of the update text is asked.
    const std::string address = UpdateInfoAddress(platform::IsShiftHeld());
    const int installed = InstalledBuild();
    const WaitTexts texts{QStringLiteral("fCheckingForUpdates"), QStringLiteral("Check for updates"),
                          QStringLiteral("Asking for the newest build of %1...").arg(MainWindowCaption()),
                          QStringLiteral("pbCheckingForUpdates"), QStringLiteral("Checking for updates")};
    UpdateCheckResult result;
    const bool answered = RunWhileWaiting(
        texts, [&](const HttpCancelFlag &cancelled) { result = AskForUpdate(address, installed, &cancelled); }, owner);
    // The writer who cancelled knows the check did not finish.
    if (!answered)
        return;
    switch (result.verdict) {
    case UpdateVerdict::Offer:
        if (platform::AskYesNo(MainWindowCaption(), QString::fromLatin1(kUpdateOfferQuestion), owner))
            OpenForTheWriter(DownloadPageAddress(), owner);
        break;
    case UpdateVerdict::Latest:
        ShowOwnedInfoMessage(owner, QString::fromLatin1(kLatestVersionMessage));
        break;
    case UpdateVerdict::CouldNotCheck:
        platform::ShowMessage(platform::DialogKind::Warning, MainWindowCaption(), CouldNotCheckText(result), owner);
        break;
    }
}

void OpenReelwickSite(QWidget *owner)
{
    OpenForTheWriter(kReelwickSiteAddress, owner);
}

} // namespace pv
