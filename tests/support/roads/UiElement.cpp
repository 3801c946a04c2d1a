/*
 * Wraps AT-SPI accessible objects, the accessibility tree that programs publish over D-Bus, in a
 * value type that holds one GObject reference each, and reads roles, names, text, states and
 * screen boxes from them. Every read is a call into the program; AT-SPI errors are dropped and
 * give empty strings, false, -1 or nullopt instead. Find and FindAll search the tree breadth
 * first, and WaitForApplication and ApplicationProcesses look among the desktop's applications.
 * ConnectToAccessibilityBus must succeed before any of this, and it does its set-up once per
 * process.
 */
#include "tests/support/roads/UiElement.h"

#include <atspi/atspi.h>

#include <sstream>
#include <thread>
#include <utility>

namespace pv::test {
namespace {

using namespace std::chrono_literals;

std::string Owned(gchar *text)
{
    // Takes ownership of a string from AT-SPI; null gives "", and g_free of null does nothing.
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

// AT-SPI reports failures through GError; a control that vanished between
// two calls is simply not there any more.
struct Error
{
    GError *error = nullptr;
    ~Error()
    {
        if (error)
            g_error_free(error);
    }
    // Overloading & lets `&error` pass the GError** that AT-SPI expects; the destructor frees
    // whatever error was set.
    GError **operator&() { return &error; }
};

bool HasState(AtspiAccessible *object, AtspiStateType state)
{
    if (!object)
        return false;
    AtspiStateSet *states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

} // namespace

// Takes over the reference it is given without adding one; callers pass pointers fresh from AT-SPI
// getters.
UiElement::UiElement(AtspiAccessible *object) : m_object(object) {}

UiElement::UiElement(const UiElement &other) : m_object(other.m_object)
{
    if (m_object)
        g_object_ref(m_object);
}

UiElement &UiElement::operator=(const UiElement &other)
{
    // Copy and swap: the copy adds the new reference, and the old object is released when the copy
    // is destroyed, so assigning an element to itself leaves the count as it was.
    UiElement copy(other);
    std::swap(m_object, copy.m_object);
    return *this;
}

UiElement::UiElement(UiElement &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}

UiElement &UiElement::operator=(UiElement &&other) noexcept
{
    // The other element ends up with the old object and releases it when it is destroyed.
    std::swap(m_object, other.m_object);
    return *this;
}

UiElement::~UiElement()
{
    if (m_object)
        g_object_unref(m_object);
}

std::string UiElement::Role() const
{
    Error error;
    return m_object ? Owned(atspi_accessible_get_role_name(m_object, &error)) : std::string();
}

std::string UiElement::Name() const
{
    Error error;
    return m_object ? Owned(atspi_accessible_get_name(m_object, &error)) : std::string();
}

std::string UiElement::Text() const
{
    if (!m_object)
        return {};
    AtspiText *text = atspi_accessible_get_text_iface(m_object);
    if (!text)
        return {};
    Error error;
    const gint length = atspi_text_get_character_count(text, &error);
    // A count of zero or less gives an empty string without asking for the text.
    std::string whole = length > 0 ? Owned(atspi_text_get_text(text, 0, length, &error)) : std::string();
    g_object_unref(text);
    return whole;
}

bool UiElement::Showing() const
{
    return HasState(m_object, ATSPI_STATE_SHOWING);
}

bool UiElement::Enabled() const
{
    return HasState(m_object, ATSPI_STATE_ENABLED);
}

bool UiElement::Focused() const
{
    return HasState(m_object, ATSPI_STATE_FOCUSED);
}

bool UiElement::Checked() const
{
    return HasState(m_object, ATSPI_STATE_CHECKED);
}

std::optional<ScreenBox> UiElement::Extents() const
{
    if (!m_object)
        return std::nullopt;
    AtspiComponent *component = atspi_accessible_get_component_iface(m_object);
    if (!component)
        return std::nullopt;
    Error error;
    // Screen coordinates, the ones input clicks are aimed at.
    AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    if (!rect)
        return std::nullopt;
    const ScreenBox box{rect->x, rect->y, rect->width, rect->height};
    g_free(rect);
    // A box with no width or height counts as having no place on screen, so nothing aims a click
    // at it.
    if (box.width <= 0 || box.height <= 0)
        return std::nullopt;
    return box;
}

void UiElement::ReadEverythingAfresh() const
{
    if (m_object)
        atspi_accessible_set_cache_mask(m_object, ATSPI_CACHE_NONE);
}

pid_t UiElement::ProcessId() const
{
    Error error;
    return m_object ? static_cast<pid_t>(atspi_accessible_get_process_id(m_object, &error)) : -1;
}

std::vector<UiElement> UiElement::Children() const
{
    std::vector<UiElement> children;
    if (!m_object)
        return children;
    Error error;
    // A failed count comes back below one, so the loop never runs and there are no children.
    const gint count = atspi_accessible_get_child_count(m_object, &error);
    for (gint index = 0; index < count; ++index) {
        Error childError;
        // A child that vanished between the count and the fetch is skipped.
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(m_object, index, &childError))
            children.emplace_back(child);
    }
    return children;
}

bool UiElement::Matches(const UiQuery &query) const
{
    return Role() == query.role && (!query.name || Name() == *query.name);
}

void UiElement::Collect(const UiQuery &query, std::vector<UiElement> &found, bool firstOnly) const
{
    // Breadth first: windows, menus and buttons lie near the top, and every
    // look at an element is a call into the program.
    std::vector<UiElement> level{*this};
    while (!level.empty()) {
        std::vector<UiElement> next;
        for (const UiElement &element : level) {
            // What is not on screen has nothing on screen below it either.
            if (query.showingOnly && element.m_object != m_object && !element.Showing())
                continue;
            // With firstOnly the match found is the shallowest one, and the first in child order
            // at that depth.
            if (element.Matches(query)) {
                found.push_back(element);
                if (firstOnly)
                    return;
            }
            for (UiElement &child : element.Children())
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
}

UiElement UiElement::Find(const UiQuery &query) const
{
    std::vector<UiElement> found;
    Collect(query, found, true);
    return found.empty() ? UiElement() : found.front();
}

std::vector<UiElement> UiElement::FindAll(const UiQuery &query) const
{
    std::vector<UiElement> found;
    Collect(query, found, false);
    return found;
}

std::string UiElement::Describe(int depth) const
{
    std::ostringstream lines;
    const auto describe = [&lines](const UiElement &element, int level, int left, const auto &self) -> void {
        lines << std::string(static_cast<std::size_t>(level) * 2, ' ') << element.Role() << " \""
              << element.Name() << "\"" << (element.Showing() ? "" : " (hidden)")
              << (element.Enabled() ? "" : " (disabled)") << '\n';
        // Children of a hidden element are not listed; `depth` caps the levels below this one,
        // indented two spaces per level.
        if (left > 0 && element.Showing())
            for (const UiElement &child : element.Children())
                self(child, level + 1, left - 1, self);
    };
    describe(*this, 0, depth, describe);
    return lines.str();
}

bool ConnectToAccessibilityBus()
{
    // The initialiser runs once per process, and later calls reuse its result.
    static const bool connected = [] {
        const int result = atspi_init();
        // Calls into a program busy with a question answer late; a dead one never.
        atspi_set_timeout(5000, 15000);
        // atspi_init gives 0 on first set-up and 1 when it was already set up; both count as
        // connected.
        return result == 0 || result == 1;
    }();
    return connected;
}

UiElement WaitForApplication(pid_t pid, std::chrono::milliseconds limit)
{
    if (!ConnectToAccessibilityBus())
        return {};
    return WaitFor(
        [pid] {
            // The children of desktop 0 are the running applications; each pass reads them again,
            // so a program that publishes late is found on a later pass.
            const UiElement desktop(atspi_get_desktop(0));
            for (const UiElement &application : desktop.Children()) {
                if (application.ProcessId() != pid)
                    continue;
                // Caching is turned off for the found application before it is handed back.
                application.ReadEverythingAfresh();
                return application;
            }
            return UiElement();
        },
        limit);
}

std::vector<pid_t> ApplicationProcesses(const std::string &name)
{
    std::vector<pid_t> found;
    if (!ConnectToAccessibilityBus())
        return found;
    // Looks once, without waiting.
    const UiElement desktop(atspi_get_desktop(0));
    for (const UiElement &application : desktop.Children())
        if (application.Name() == name)
            found.push_back(application.ProcessId());
    return found;
}

void PauseForEvents()
{
    // Runs every GLib event already pending on the default context without blocking, then sleeps
    // briefly so that more events can arrive.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(20ms);
}

} // namespace pv::test
