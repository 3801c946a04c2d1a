#pragma once

class QWidget;

// The Help menu: the program folder's help documents, the maker's web pages
// and the check for a newer build. What could not be opened or checked is
// told in a message owned by `owner`.
namespace pv {

void OpenHelpDocument(QWidget *owner);
void OpenUserGuide(QWidget *owner);
void OpenSupportPage(QWidget *owner);
void OpenReelwickSite(QWidget *owner);
// Asks for the newest build number (its test variant while Shift is held)
// and offers the download page when it is newer than this build.
void CheckForUpdates(QWidget *owner);

} // namespace pv
