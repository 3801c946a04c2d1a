/*
 * Runs a caller's work on a worker thread while a modal busy window with a Cancel button is shown.
 * When the work ends, the worker posts an accept to the window, and Cancel rejects it; the
 * window's result decides the return value. A guard object raises the cancel flag and joins the
 * worker before any local the work uses goes away, and an exception from the work is carried
 * across the thread and rethrown here.
 */
#include "app/dialogs/WaitWithCancel.h"

#include "platform/qt/DialogService.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <thread>

namespace pv {
namespace {

class WaitWindow final : public QDialog
{
public:
    WaitWindow(const WaitTexts &texts, QWidget *parent) : QDialog(parent)
    {
        setObjectName(texts.objectName);
        setWindowTitle(texts.title);
        auto *label = new QLabel(texts.text, this);
        auto *busy = new QProgressBar(this);
        busy->setObjectName(texts.barObjectName);
        busy->setAccessibleName(texts.barAccessibleName);
        // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(busy);
        layout->addLayout(buttons);
        setMinimumWidth(320);
    }
};

} // namespace

bool RunWhileWaiting(const WaitTexts &texts, const std::function<void(const WaitCancelFlag &cancelled)> &work,
                     QWidget *parent)
{
    WaitWindow wait(texts, parent);
    WaitCancelFlag cancelled{false};
    std::exception_ptr thrown;
    std::thread worker([&] {
        try {
            work(cancelled);
        } catch (...) {
            thrown = std::current_exception();
        }
        // Queued, so accept runs from the window's own event loop and not on the worker thread.
        QMetaObject::invokeMethod(&wait, [&wait] { wait.accept(); }, Qt::QueuedConnection);
    });
    // The work uses what lives here: it ends before any of it goes, however
    // the wait ends.
    struct EndOfWork
    {
        std::thread &worker;
        WaitCancelFlag &cancelled;
        ~EndOfWork()
        {
            // Raised before the join so that work still running after Cancel sees it and can end;
            // after a normal end it changes nothing.
            cancelled = true;
            worker.join();
        }
    };
    int ended = QDialog::Rejected;
    {
        const EndOfWork end{worker, cancelled};
        ended = platform::Dialogs().ExecModal(wait);
    }
    if (thrown)
        std::rethrow_exception(thrown);
    return ended == QDialog::Accepted;
}

} // namespace pv
