/*
 * Builds and runs the installer's dialog: fixed size, centred, with controls at fixed places, each
 * named and given an accessible name. Pressing Install reads the two folders and refuses unusable
 * ones. It then runs the install runner with the window disabled, through a SetupConversation that
 * feeds the status label and progress bar. Afterwards it shows failures, may start the installed
 * program as the invoking user, and may close. m_installing is set during the run and blocks
 * Install, Escape and the close box; the read-me label is made clickable through the window's
 * event filter.
 */
#include "setup/window/uSetup.h"

#include "common/qt/QtText.h"
#include "common/uPvcDir.h"
#include "platform/qt/DialogService.h"
#include "setup/window/SetupConversation.h"
#include "setup/window/SetupWindowTexts.h"
#include "setup/window/UserLaunch.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <exception>
#include <string>

namespace pv {
namespace {

namespace text = setup_window_text;

// setFixedSize keeps this size, so the fixed places below are never stretched.
constexpr QSize kClientSize(401, 350);
// Pixel, not point, sizes keep the text's extent the same on any screen density, so it fits the
// fixed places.
constexpr int kFontPixels = 13;
constexpr int kLinkFontPixels = 11;
// A Qt resource path; a missing image gives a null pixmap, and the banner label shows none.
constexpr char kBannerResource[] = ":/setup/banner.png";

// The controls' places in the window (left, top, width, height). Labels given
// by their top-left corner take the size of their text; a height of 0 is the
// height of one line.
constexpr QRect kImage1(8, 8, 385, 93);
constexpr QRect kLabel1(8, 115, 381, 43);
constexpr QPoint kLabel2(16, 165);
constexpr QRect kDirectoryField(8, 184, 385, 24);
// The browse button takes the right end of kDirectoryField, after a 2-pixel gap.
constexpr int kBrowseButtonWidth = 28;
constexpr QPoint kLabel3(16, 217);
constexpr QRect kEdtStartMenu(8, 236, 385, 24);
constexpr QPoint kLabel5(16, 263);
constexpr QRect kLabel4(8, 285, 215, 0);
constexpr QRect kPb1(8, 311, 183, 22);
constexpr QRect kBitBtn2(231, 299, 75, 34);
constexpr QRect kBitBtn1(312, 299, 75, 34);

// Every control is found by its name and announced by its accessible name.
template <typename Control>
Control *NamedControl(QWidget *window, const char *objectName, const QString &accessibleName)
{
    // Parented to the window, which owns and deletes it.
    auto *control = new Control(window);
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

QLabel *TextLabel(QWidget *window, const char *objectName, std::string_view caption, QPoint place)
{
    // The caption doubles as the accessible name.
    auto *label = NamedControl<QLabel>(window, objectName, QtText(caption));
    label->setText(QtText(caption));
    label->move(place);
    // Sized with the font the window has by then; a later font change needs another adjustSize.
    label->adjustSize();
    return label;
}

// One failure per line, e.g. {"a", "b"} gives "a\nb"; an empty list gives an empty string.
QString JoinedLines(const std::vector<std::string> &lines)
{
    QStringList joined;
    for (const std::string &line : lines)
        joined << QString::fromStdString(line);
    return joined.join(QLatin1Char('\n'));
}

} // namespace

TfSetup::TfSetup(InstallRunner runner, QWidget *parent)
    : QDialog(parent)
    , m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("fSetup"));
    setWindowTitle(QtText(text::kCaption));
    setAccessibleName(QtText(text::kCaption));
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    setFont(font);
    setFixedSize(kClientSize);
    // Centred on the primary screen's free area after setFixedSize, so rect() has the final size;
    // without a screen the window stays where Qt puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The builders run before SetTabOrder and FormCreate, which use the controls they make.
    BuildBanner();
    BuildFolderFields();
    BuildStatusRow();
    BuildButtons();
    SetTabOrder();
    FormCreate();
}

void TfSetup::BuildBanner()
{
    Image1 = NamedControl<QLabel>(this, "Image1", QtText(text::kBanner));
    Image1->setGeometry(kImage1);
    Image1->setAlignment(Qt::AlignCenter);
    // Shown at its own size when it fits, else made smaller with its proportions.
    QPixmap banner{QString::fromLatin1(kBannerResource)};
    // Example: a 770×186 image is scaled to 385×93, while a 300×80 one is shown as it is.
    if (banner.width() > kImage1.width() || banner.height() > kImage1.height())
        banner = banner.scaled(kImage1.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(banner);

    Label1 = NamedControl<QLabel>(this, "Label1", QtText(text::kIntroduction));
    Label1->setText(QtText(text::kIntroduction));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Grows downwards when this system's font needs more lines than its place holds.
    Label1->setGeometry(kLabel1.left(), kLabel1.top(), kLabel1.width(),
                        qMax(kLabel1.height(), Label1->heightForWidth(kLabel1.width())));
}

void TfSetup::BuildFolderFields()
{
    Label2 = TextLabel(this, "Label2", text::kInstallDirectory, kLabel2);
    edtDirectory = NamedControl<QLineEdit>(this, "edtDirectory", QtText(text::kInstallDirectory));
    // Shortened by the button's width plus the gap: 385 − 28 − 2 = 355 pixels wide.
    edtDirectory->setGeometry(kDirectoryField.adjusted(0, 0, -kBrowseButtonWidth - 2, 0));
    Label2->setBuddy(edtDirectory);

    btnBrowseDirectory = NamedControl<QToolButton>(this, "btnBrowseDirectory", QtText(text::kBrowseCaption));
    btnBrowseDirectory->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnBrowseDirectory->setToolTip(QtText(text::kBrowseCaption));
    btnBrowseDirectory->setText(QtText(text::kBrowse));
    // right() is left + width − 1 (8 + 385 − 1 = 392), so the button starts at 392 − 28 + 1 = 365
    // and ends at the field's right edge.
    btnBrowseDirectory->setGeometry(kDirectoryField.right() - kBrowseButtonWidth + 1, kDirectoryField.top(),
                                    kBrowseButtonWidth, kDirectoryField.height());
    connect(btnBrowseDirectory, &QToolButton::clicked, this, &TfSetup::BrowseForInstallFolder);

    Label3 = TextLabel(this, "Label3", text::kStartMenuFolder, kLabel3);
    edtStartMenu = NamedControl<QLineEdit>(this, "edtStartMenu", QtText(text::kStartMenuFolder));
    edtStartMenu->setGeometry(kEdtStartMenu);
    Label3->setBuddy(edtStartMenu);
}

void TfSetup::BuildStatusRow()
{
    // The read-me link: small, blue in every state, and opened by a click.
    Label5 = TextLabel(this, "Label5", text::kReadMeLink, kLabel5);
    // Starts from the window's 13-pixel font and shrinks it to 11.
    QFont linkFont = font();
    linkFont.setPixelSize(kLinkFontPixels);
    Label5->setFont(linkFont);
    QPalette linkColours = Label5->palette();
    linkColours.setColor(QPalette::WindowText, Qt::blue);
    Label5->setPalette(linkColours);
    Label5->setCursor(Qt::PointingHandCursor);
    // Sized again, since the smaller font changes the text's extent.
    Label5->adjustSize();
    // A QLabel has no click signal, so its mouse events go through eventFilter.
    Label5->installEventFilter(this);

    Label4 = NamedControl<QLabel>(this, "Label4", QtText(text::kStatus));
    // One line high from its size hint; later status texts do not resize it.
    Label4->setGeometry(kLabel4.left(), kLabel4.top(), kLabel4.width(), Label4->sizeHint().height());

    pb1 = NamedControl<QProgressBar>(this, "pb1", QtText(text::kProgress));
    pb1->setGeometry(kPb1);
    pb1->setTextVisible(false);
    // 0 to 100 until SetProgress sets the procedure's own maximum.
    pb1->setRange(0, 100);
    pb1->setValue(0);
}

void TfSetup::BuildButtons()
{
    BitBtn2 = NamedControl<QPushButton>(this, "BitBtn2", QtText(text::kCancel));
    BitBtn2->setText(QtText(text::kCancel));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn2->setGeometry(kBitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, &TfSetup::BitBtn2Click);

    BitBtn1 = NamedControl<QPushButton>(this, "BitBtn1", QtText(text::kInstall));
    BitBtn1->setText(QtText(text::kInstall));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn1->setGeometry(kBitBtn1);
    // The default button, so Enter presses Install.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TfSetup::BitBtn1Click);
}

void TfSetup::SetTabOrder()
{
    // Tab moves from the folder field to browse, Install, Cancel and the Start Menu field; Install
    // takes the first focus.
    setTabOrder(edtDirectory, btnBrowseDirectory);
    setTabOrder(btnBrowseDirectory, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, edtStartMenu);
    BitBtn1->setFocus();
}

void TfSetup::FormCreate()
{
    // The same default folder RunSetup judged the elevation offer on.
    edtDirectory->setText(QString::fromStdString(DefaultInstallFolder()));
    edtStartMenu->setText(QString::fromStdString(DefaultStartMenuFolder()));
}

void TfSetup::SetStatus(const QString &status)
{
    Label4->setText(status);
    // repaint rather than update: the install runs inside the click handler without returning to
    // the event loop, so a queued update would show only when it ended.
    repaint();
}

void TfSetup::SetProgress(int position, int maximum)
{
    // A negative maximum becomes 0 and the position is clamped, e.g. (150, 100) shows 100, and (5,
    // −1) gives range 0–0, which QProgressBar shows as busy.
    pb1->setRange(0, qMax(maximum, 0));
    pb1->setValue(qBound(0, position, qMax(maximum, 0)));
    repaint();
}

InstallChoices TfSetup::TypedChoices() const
{
    // The typed texts as UTF-8 strings, install folder first.
    return {Utf8Text(edtDirectory->text()), Utf8Text(edtStartMenu->text())};
}

// A folder that cannot be used is named before anything is touched.
bool TfSetup::ShowRefusal(const InstallChoices &choices)
{
    // A refusal is shown as a warning owned by the window, and true tells the caller to stop.
    const std::optional<std::string> refusal = InstallChoicesRefusal(choices);
    if (!refusal)
        return false;
    platform::ShowMessage(platform::DialogKind::Warning, QtText(setup_text::kQuestionCaption),
                          QString::fromStdString(*refusal), this);
    return true;
}

// The window takes no input while the procedure runs, so a second press of
// Install cannot start it again inside the first.
InstallReport TfSetup::RunDisabled(const InstallChoices &choices, const InstallUser &user)
{
    // A guard, so the window is enabled again and m_installing cleared even when the runner
    // throws.
    struct DisabledWhileRunning
    {
        TfSetup &window;
        explicit DisabledWhileRunning(TfSetup &w) : window(w)
        {
            window.m_installing = true;
            window.setEnabled(false);
        }
        ~DisabledWhileRunning()
        {
            window.setEnabled(true);
            window.m_installing = false;
        }
    } disabled(*this);
    SetupConversation conversation(*this);
    // The report is built before the guard's destructor runs, so the window is enabled again only
    // after the runner has returned.
    return m_runner(choices, std::filesystem::path(GetProgramFolder()), user, conversation);
}

void TfSetup::ShowFailures(const InstallReport &report)
{
    // The heading line, then one failure per line.
    platform::ShowMessage(platform::DialogKind::Error, QtText(setup_text::kQuestionCaption),
                          QtText(text::kNotInstalledCompletely) + QLatin1Char('\n')
                              + JoinedLines(report.failures),
                          this);
}

void TfSetup::StartInstalledProgram(const InstallReport &report, const InstallUser &user)
{
    // Started as the invoking user with no arguments; a failure is shown, and the rest of
    // BitBtn1Click goes on.
    const platform::LaunchResult started = StartForUser(user, report.programPath, {});
    if (!started)
        platform::ShowMessage(platform::DialogKind::Error, QtText(setup_text::kQuestionCaption),
                              QtText(text::kProgramNotStarted) + QString::fromStdString(started.error),
                              this);
}

void TfSetup::BitBtn1Click()
{
    // A press that arrives during a run does nothing.
    if (m_installing)
        return;
    const InstallChoices choices = TypedChoices();
    if (ShowRefusal(choices))
        return;
    // Taken once and used for both the install and the program start.
    const InstallUser user = InvokingUser();
    InstallReport report;
    try {
        report = RunDisabled(choices, user);
    } catch (const std::exception &error) {
        // An exception from the runner is shown with its text; no report steps follow and the
        // window stays open.
        platform::ShowMessage(platform::DialogKind::Error, QtText(setup_text::kQuestionCaption),
                              QtText(text::kInstallStopped) + QString::fromStdString(error.what()), this);
        return;
    }
    // Failures are listed only when the report is unfinished and has some.
    if (!report.finished && !report.failures.empty())
        ShowFailures(report);
    if (report.runProgram && !report.programPath.empty())
        StartInstalledProgram(report, user);
    // close comes after any failure box and program start; it goes through closeEvent and reject,
    // whose finished signal ends the program.
    if (report.closeWindow)
        close();
}

void TfSetup::BitBtn2Click()
{
    // While a run is in progress, closeEvent ignores this close.
    close();
}

void TfSetup::Label5Click()
{
    // The file name is joined straight onto the folder text, e.g. "/opt/setup/" gives
    // "/opt/setup/ReadMe.rtf".
    const std::string readMe = GetProgramFolder() + std::string(text::kReadMeFileName);
    const platform::LaunchResult opened = OpenForUser(InvokingUser(), readMe);
    if (!opened)
        platform::ShowMessage(platform::DialogKind::Information, QtText(setup_text::kQuestionCaption),
                              QtText(text::kReadMeNotOpened) + QString::fromStdString(opened.error), this);
}

void TfSetup::BrowseForInstallFolder()
{
    const platform::DialogAnswer chosen = platform::Dialogs().Ask(
        {platform::DialogKind::Folder, QtText(text::kBrowseCaption), {}, edtDirectory->text(), {}, this});
    // A cancelled or empty answer keeps the typed folder.
    if (chosen.result == platform::ModalResult::Ok && !chosen.text.isEmpty())
        edtDirectory->setText(chosen.text);
}

void TfSetup::reject()
{
    // Escape ends in reject; during a run it does nothing, so the dialog cannot finish
    // mid-install.
    if (!m_installing)
        QDialog::reject();
}

void TfSetup::closeEvent(QCloseEvent *event)
{
    // The window manager's close box still works while the window is disabled.
    if (m_installing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool TfSetup::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on the link opens the read-me and is consumed; every other event goes
    // on to QDialog.
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label5Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv
