// Tools > Themes: the writer's choice of the program's look, shown while the
// chooser is open, kept and stored with OK and undone with Cancel.
#include "app/mainwindow/uWPlotvane.h"
#include "app/toolbar/uSkin.h"

#include "common/Settings.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"
#include "platform/qt/Themes.h"

namespace pv {
namespace {

QString SystemLook()
{
    return QString::fromLatin1(platform::kSystemStyleName);
}

} // namespace

void TfWPlotvane::ChooseSkin()
{
    // What Cancel returns to is the look on screen, which is not always the
    // stored choice (a stored style that could not be applied at start).
    const QString onScreen = platform::CurrentStyleName();
    const QStringList choices = SkinChoices(platform::StyleNames());
    TfSkin &dialog = *m_forms.skin;
    dialog.Prepare(choices, SkinToSelect(ReadSetting(settings::kUseSkins),
                                         QString::fromStdString(ReadSetting(settings::kVisualStyle)), choices));
    if (platform::Dialogs().ExecModal(dialog) == static_cast<int>(platform::ModalResult::Ok))
        KeepSkin(dialog.ChosenSkin());
    else if (!platform::ApplyStyle(onScreen))
        platform::ApplyStyle(SystemLook());
    // Its pictures follow the dark or light character of the look now drawn.
    ResetQmToolBar();
}

void TfWPlotvane::KeepSkin(const QString &chosen)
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
        ShowOwnedInfoMessage(this, QStringLiteral("The theme could not be stored. It is in use until the "
                                                  "program ends."));
}

} // namespace pv
