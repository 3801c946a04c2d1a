#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace pv {

// What a wait shows: the window's object name and title, the line above the
// busy bar, and the bar's object and accessible names.
struct WaitTexts
{
    QString objectName;
    QString title;
    QString text;
    QString barObjectName;
    QString barAccessibleName;
};

// Set once the writer has cancelled the wait.
using WaitCancelFlag = std::atomic<bool>;

// Runs `work` on a thread of its own while a modal wait with a busy bar and
// Cancel is shown, so that every window keeps painting and answering. `work`
// is handed the flag that Cancel sets and should end soon after it is set.
// True when the work ended by itself; false when the writer cancelled (the
// work has ended then too). What the work throws is thrown here.
bool RunWhileWaiting(const WaitTexts &texts, const std::function<void(const WaitCancelFlag &cancelled)> &work,
                     QWidget *parent);

} // namespace pv
