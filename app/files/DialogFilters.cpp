/*
 * Converts the program's stored "caption|pattern|..." filter strings into caption and pattern
 * pairs, and those pairs into the ";;"-joined text a Qt file dialog takes. It also checks a stored
 * filter index, adds a filter's single extension to a chosen path, and derives base and proposed
 * file names. Each function is independent and keeps no state.
 */
#include "app/files/DialogFilters.h"

#include "storydb/StoryFolder.h"

#include <filesystem>

namespace pv {

std::vector<DialogFilter> ParseDialogFilters(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" lets empty text, or text ending in '|', add one last empty part. For example,
    // "A|*.a|" gives "A", "*.a" and "".
    while (start <= text.size()) {
        const std::size_t bar = text.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? text.size() : bar;
        parts.emplace_back(text.substr(start, end - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    std::vector<DialogFilter> filters;
    // Parts are paired as caption and pattern. An odd last part has no partner and is ignored, and
    // a pair with an empty pattern is skipped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty())
            filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

std::string DialogFilterText(const std::vector<DialogFilter> &filters)
{
    std::string text;
    for (const DialogFilter &filter : filters) {
        if (!text.empty())
            text += ";;";
        std::string pattern = filter.pattern;
        // Searching again from at + 1 after replacing with "*" also finds a "*.*" that starts
        // right after it.
        for (std::size_t at = pattern.find("*.*"); at != std::string::npos; at = pattern.find("*.*", at + 1))
            pattern.replace(at, 3, "*");
        // Turns ';'-separated patterns into the space-separated list the dialog expects: "*.a;*.b"
        // becomes "*.a *.b".
        for (char &c : pattern)
            if (c == ';')
                c = ' ';
        // A caption that already shows its pattern ("All Files (*.*)") keeps it as it stands.
        std::string caption = filter.caption;
        // "All Files (*.*)" loses " (*.*)" here and is rebuilt below as "All Files (*)". The rfind
        // only succeeds on a non-empty caption, so back() is never read on an empty string.
        const std::size_t shown = caption.rfind(" (");
        if (shown != std::string::npos && caption.back() == ')')
            caption.erase(shown);
        text += caption + " (" + pattern + ")";
    }
    return text;
}

int UsableFilterIndex(int index, std::size_t filterCount)
{
    // With 5 filters, index 0 or 6 gives 1 and index 3 stays 3.
    return index >= 1 && static_cast<std::size_t>(index) <= filterCount ? index : 1;
}

std::string WithFilterExtension(std::string_view path, const DialogFilter &filter)
{
    std::string result(path);
    const std::filesystem::path name = std::filesystem::path(result).filename();
    // A path ending in a folder separator has an empty file name and is returned unchanged, as is
    // a name that already has an extension.
    if (name.empty() || name.has_extension())
        return result;
    const std::string_view patterns = filter.pattern;
    // Only the first of several ';'-separated patterns decides the extension.
    const std::string_view pattern = patterns.substr(0, patterns.find(';'));
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*.")
        return result;
    const std::string_view extension = pattern.substr(1);
    // Wildcards after the dot add nothing: "*.*" leaves ".*", which is refused here.
    if (extension.find_first_of("*?") != std::string_view::npos)
        return result;
    return result + std::string(extension);
}

std::string BaseFileName(std::string_view path)
{
    return std::filesystem::path(path).stem().string();
}

std::string ProposedFileName(std::string fileName, std::string_view screenplayName)
{
    // A file name that is present wins, whatever the screenplay is called.
    return fileName.empty() ? MakeSafeFileName(screenplayName) : fileName;
}

} // namespace pv
