#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

typedef struct _AtspiAccessible AtspiAccessible;

// A program's windows and controls as its accessibility tree (AT-SPI) shows
// them to a screen reader: roles, accessible names, texts, states and places
// on the screen. Road tests find what they drive through it, by role and name.
namespace pv::test {

// What to look for: a role as AT-SPI names it ("push button", "text",
// "menu item", "dialog"), and the accessible name when given. Only what is
// on screen counts unless `showingOnly` is false.
struct UiQuery
{
    std::string role;
    std::optional<std::string> name = std::nullopt;
    bool showingOnly = true;
};

struct ScreenBox
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class UiElement
{
public:
    UiElement() = default;
    // Takes over one reference of `object` (may be null).
    explicit UiElement(AtspiAccessible *object);
    UiElement(const UiElement &other);
    UiElement &operator=(const UiElement &other);
    UiElement(UiElement &&other) noexcept;
    UiElement &operator=(UiElement &&other) noexcept;
    ~UiElement();

    explicit operator bool() const { return m_object != nullptr; }

    std::string Role() const;
    std::string Name() const;
    // A text field's whole text; empty for anything else.
    std::string Text() const;
    bool Showing() const;
    bool Enabled() const;
    bool Focused() const;
    bool Checked() const;
    std::optional<ScreenBox> Extents() const;
    pid_t ProcessId() const;
    // For an application's root: its tree changes under the test, so nothing
    // of it is taken from the library's cache.
    void ReadEverythingAfresh() const;

    std::vector<UiElement> Children() const;
    // The first element at or below this one, in tree order, that matches;
    // an empty element when none does.
    UiElement Find(const UiQuery &query) const;
    std::vector<UiElement> FindAll(const UiQuery &query) const;
    // One line per element below this one: role, name, states (for a failure's message).
    std::string Describe(int depth = 12) const;

private:
    bool Matches(const UiQuery &query) const;
    void Collect(const UiQuery &query, std::vector<UiElement> &found, bool firstOnly) const;

    AtspiAccessible *m_object = nullptr;
};

// Connects this process to the accessibility bus of the test desktop (once).
bool ConnectToAccessibilityBus();

// The accessibility tree's root of the program running as `pid`, once it has
// published one; empty after `limit`.
UiElement WaitForApplication(pid_t pid, std::chrono::milliseconds limit);

// The processes of every program named `name` that shows an accessibility tree.
std::vector<pid_t> ApplicationProcesses(const std::string &name);

// Asks `probe` again and again, handling the bus's messages in between, until
// it gives something that converts to true or `limit` has passed; gives the
// last answer.
template<class Probe>
auto WaitFor(Probe probe, std::chrono::milliseconds limit) -> decltype(probe());

// Handles what arrived on the buses and pauses briefly: the step of a wait.
void PauseForEvents();

template<class Probe>
auto WaitFor(Probe probe, std::chrono::milliseconds limit) -> decltype(probe())
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto answer = probe();
        if (static_cast<bool>(answer) || std::chrono::steady_clock::now() >= deadline)
            return answer;
        PauseForEvents();
    }
}

} // namespace pv::test
