/*
 * Routes the install procedure's questions to Yes/No boxes that belong to no window, its messages
 * to information boxes owned by the window, and its status and progress to the window's label and
 * bar.
 */
#include "setup/window/SetupConversation.h"

#include "common/qt/QtText.h"
#include "common/qt/uPvcSys.h"
#include "platform/qt/DialogService.h"
#include "setup/window/uSetup.h"

namespace pv {

bool SetupConversation::Ask(std::string_view question)
{
    return platform::AskYesNo(QtText(setup_text::kQuestionCaption), QtText(question));
}

void SetupConversation::Tell(std::string_view message)
{
    ShowOwnedInfoMessage(&m_window, QtText(message));
}

void SetupConversation::SetStatus(std::string_view status)
{
    m_window.SetStatus(QtText(status));
}

void SetupConversation::SetProgress(int position, int maximum)
{
    m_window.SetProgress(position, maximum);
}

} // namespace pv
