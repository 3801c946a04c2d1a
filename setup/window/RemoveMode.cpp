#include "setup/window/RemoveMode.h"

#include "common/qt/QtText.h"
#include "platform/qt/DialogService.h"
#include "setup/InstallEngine.h"
#include "setup/RemoveEngine.h"

namespace pv {
namespace {

// The remover's conversation: its question captioned "Setup" and its final
// message captioned "Dialog", both belonging to no window.
class RemoveDialogs final : public RemoveConversation
{
public:
    bool Ask(std::string_view question) override
    {
        return platform::AskYesNo(QtText(setup_text::kQuestionCaption), QtText(question));
    }
    void Tell(std::string_view message) override
    {
        platform::ShowMessage(platform::DialogKind::Information, QtText(remove_text::kFinalCaption),
                              QtText(message));
    }
};

} // namespace

void RunRemoveMode(const RemoveOptions &options)
{
    RemoveDialogs dialogs;
    RunRemove(dialogs, options);
}

} // namespace pv
