// Check Spelling and Check All Spelling: the entry in use, or every entry of
// the open screenplay, word by word in the Spelling dialog.
#include "app/mainwindow/NavigationBar.h"
#include "app/mainwindow/uWPlotvane.h"
#include "app/spelling/SpellCheck.h"

#include "platform/ProgramNames.h"
#include "platform/qt/DialogService.h"

#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTextEdit>

#include <vector>

namespace pv {
namespace {

// Disables widgets and menu commands for its lifetime and then gives each the
// state it had. Commands are disabled themselves, not only their menus: a
// disabled command refuses its shortcut and a direct trigger too.
class DisabledForAWhile
{
public:
    DisabledForAWhile() = default;
    DisabledForAWhile(const DisabledForAWhile &) = delete;
    DisabledForAWhile &operator=(const DisabledForAWhile &) = delete;
    ~DisabledForAWhile()
    {
        for (const auto &[widget, enabled] : m_widgets)
            if (widget)
                widget->setEnabled(enabled);
        for (const auto &[action, enabled] : m_actions)
            if (action)
                action->setEnabled(enabled);
    }

    void Disable(QWidget *widget)
    {
        m_widgets.emplace_back(widget, widget->isEnabled());
        widget->setEnabled(false);
    }
    void DisableCommandsOf(QMenuBar *menuBar)
    {
        for (QAction *action : menuBar->findChildren<QAction *>()) {
            m_actions.emplace_back(action, action->isEnabled());
            action->setEnabled(false);
        }
    }

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_actions;
};

} // namespace

void TfWPlotvane::CheckThisEntriesSpelling1Click()
{
    if (!ScreenplayOpen() || m_spellCheckRunning)
        return;
    const int index = FocusedEntry().value_or(NavigatedEntry());
    RunSpellCheck([this, index] { return CheckEditorSpelling(*Entry(index), this).end; });
}

void TfWPlotvane::CheckSpelling2Click()
{
    if (!ScreenplayOpen() || m_spellCheckRunning)
        return;
    if (!SpellingCheckAvailable()) {
        TellSpellCheckEnd(SpellCheckEnd::Unavailable, this);
        return;
    }
    if (!platform::AskYesNo(QLatin1String(platform::kProductCaption),
                            QStringLiteral("Check spelling on all entries in this Screen Play?"), this))
        return;
    RunSpellCheck([this] {
        const int kept = m_panTrack->Track()->value();
        SpellCheckEnd end = SpellCheckEnd::Finished;
        // The window goes only to the entries that hold a word to ask about.
        for (int index = 0; index < kEntryCount && end == SpellCheckEnd::Finished; ++index)
            end = CheckEditorSpelling(*Entry(index), this, [this, index] { ShowEntry(index); }).end;
        ShowEntry(kept);
        return end;
    });
}

// A screenplay opened, added or removed in the middle would receive the
// changes meant for the one being checked.
void TfWPlotvane::RunSpellCheck(const std::function<SpellCheckEnd()> &check)
{
    SpellCheckEnd end = SpellCheckEnd::Finished;
    {
        const QScopedValueRollback<bool> running(m_spellCheckRunning, true);
        DisabledForAWhile disabled;
        // Whole panels (the list's, and the toolbar's with the navigation
        // bar), never the search box or the bar itself: their own switches
        // say that nothing is open, and they would look it.
        disabled.Disable(m_sPanel1);
        disabled.Disable(m_sPanel2);
        disabled.Disable(m_btnGuide);
        disabled.Disable(m_btnIdeas);
        disabled.DisableCommandsOf(menuBar());
        end = check();
    }
    TellSpellCheckEnd(end, this);
}

} // namespace pv
