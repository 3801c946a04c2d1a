#include "app/toolbar/WindowToolbar.h"

#include "app/toolbar/QmToolbar.h"
#include "app/toolbar/ToolTable.h"
#include "app/toolbar/uSkin.h"
#include "app/toolbar/uToolCfg.h"

#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"

#include <string>

namespace pv {
namespace {

QString SystemLook()
{
    return QString::fromLatin1(platform::kSystemStyleName);
}

} // namespace

WindowToolbar::WindowToolbar(QFrame &band, QWidget &window)
    // The entries come with the first arrangement, once the look of the
    // stored style is in force.
    : m_window(window), m_canvas(new QmToolbar(&band))
{
}

void WindowToolbar::Rebuild()
{
    m_canvas->Rebuild();
}

void WindowToolbar::Customize(TfToolCfg &dialog)
{
    const int result = platform::Dialogs().ExecModal(dialog);
    std::string layout;
    if (result == TfToolCfg::kResetResult) {
        if (!platform::AskYesNo(QStringLiteral("Question"),
                                QStringLiteral("Are you sure you want to reset the toolbar to it's default button set?"),
                                &m_window))
            return;
        layout = settings::kToolbar.fallback;
    } else if (result == static_cast<int>(platform::ModalResult::Ok)) {
        layout = dialog.LayoutText();
    } else {
        return;
    }
    bool stored = WriteSetting(settings::kToolbarSmallIcons, dialog.SmallIcons());
    stored = WriteSetting(settings::kToolbarShowText, dialog.ShowIconText()) && stored;
    stored = SaveToolbarLayout(layout) && stored;
    if (!stored)
        ShowOwnedInfoMessage(&m_window, QStringLiteral("The toolbar settings could not all be stored."));
    Rebuild();
}

void WindowToolbar::ChooseTheme(TfSkin &dialog)
{
    // What Cancel returns to is the look on screen, which is not always the
    // stored choice (a stored style that could not be applied at start).
    const QString onScreen = platform::CurrentStyleName();
    const QStringList choices = SkinChoices(platform::StyleNames());
    dialog.Prepare(choices, SkinToSelect(ReadSetting(settings::kUseSkins),
                                         QString::fromStdString(ReadSetting(settings::kVisualStyle)), choices));
    if (platform::Dialogs().ExecModal(dialog) == static_cast<int>(platform::ModalResult::Ok))
        KeepTheme(dialog.ChosenSkin());
    else if (!platform::ApplyStyle(onScreen))
        platform::ApplyStyle(SystemLook());
    // Its pictures follow the dark or light character of the look now drawn.
    Rebuild();
}

void WindowToolbar::KeepTheme(const QString &chosen)
{
    bool stored = true;
    if (chosen == QLatin1String(platform::kPlainStyleName)) {
        stored = WriteSetting(settings::kUseSkins, false);
        platform::ApplyStyle(chosen);
    } else {
        stored = WriteSetting(settings::kUseSkins, true);
        // A style that cannot be drawn is never stored; the system look takes its place.
        if (platform::ApplyStyle(chosen))
            stored = WriteSetting(settings::kVisualStyle, chosen.toStdString()) && stored;
        else
            platform::ApplyStyle(SystemLook());
    }
    if (!stored)
        ShowOwnedInfoMessage(&m_window, QStringLiteral("The theme could not be stored. It is in use until the "
                                                       "program ends."));
}

} // namespace pv
