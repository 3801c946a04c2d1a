#pragma once

#include "setup/InstallEngine.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace pv {

// What the Install button runs: RunInstall, or a stand-in in tests.
using InstallRunner = std::function<InstallReport(const InstallChoices &choices,
                                                  const std::filesystem::path &setupFolder,
                                                  const InstallUser &user,
                                                  InstallConversation &conversation)>;

// The installer's window: the user confirms the install folder and the
// Start-menu folder and presses Install, which runs the install procedure
// while the window shows its status and progress.
class TfSetup final : public QDialog
{
    Q_OBJECT

public:
    explicit TfSetup(InstallRunner runner = RunInstall, QWidget *parent = nullptr);

    // Shows `text` in the status line and repaints the window at once: the
    // procedure runs inside the click handler, where nothing else would.
    void SetStatus(const QString &text);
    void SetProgress(int position, int maximum);

    void BitBtn1Click();
    void BitBtn2Click();
    void Label5Click();
    void BrowseForInstallFolder();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildBanner();
    void BuildFolderFields();
    void BuildStatusRow();
    void BuildButtons();
    void SetTabOrder();
    void FormCreate();

    InstallChoices TypedChoices() const;
    bool ShowRefusal(const InstallChoices &choices);
    InstallReport RunDisabled(const InstallChoices &choices, const InstallUser &user);
    void ShowFailures(const InstallReport &report);
    void StartInstalledProgram(const InstallReport &report, const InstallUser &user);

    InstallRunner m_runner;
    bool m_installing = false;

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edtDirectory = nullptr;
    QToolButton *btnBrowseDirectory = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *edtStartMenu = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    QProgressBar *pb1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};

} // namespace pv
