#pragma once

#include "setup/InstallEngine.h"

namespace pv {

class TfSetup;

// The install procedure's conversation held with the user through the dialog
// service and the window: questions are Yes/No boxes captioned "Setup" that
// belong to no window (as the procedure's questions always were), messages
// are information boxes owned by the window, and status and progress show in
// the window at once.
class SetupConversation final : public InstallConversation
{
public:
    explicit SetupConversation(TfSetup &window) : m_window(window) {}

    bool Ask(std::string_view question) override;
    void Tell(std::string_view message) override;
    void SetStatus(std::string_view status) override;
    void SetProgress(int position, int maximum) override;

private:
    TfSetup &m_window;
};

} // namespace pv
