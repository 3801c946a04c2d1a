#pragma once

#include <string>
#include <string_view>
#include <vector>

// The filters of the program's file dialogs, written as the program keeps
// them: "Plotvane Files|*.plotvane|XML Files|*.xml|All Files (*.*)|*.*".
namespace pv {

struct DialogFilter
{
    std::string caption; // "Plotvane Files"
    std::string pattern; // "*.plotvane"
    bool operator==(const DialogFilter &) const = default;
};

// The caption and pattern pairs; a caption without a pattern is dropped.
std::vector<DialogFilter> ParseDialogFilters(std::string_view text);

// The filters as a file dialog takes them:
// "Plotvane Files (*.plotvane);;XML Files (*.xml);;All Files (*)" ("*.*" is every file).
std::string DialogFilterText(const std::vector<DialogFilter> &filters);

// A stored filter index as the dialog may use it: 1 to the number of filters,
// anything else 1.
int UsableFilterIndex(int index, std::size_t filterCount);

// The chosen path with the filter's extension added when the file name has
// none and the filter names one ("*.plotvane" adds ".plotvane"; "*.*" adds nothing).
std::string WithFilterExtension(std::string_view path, const DialogFilter &filter);

// The file name without its folder and extension: "/a/b/My Movie.plotvane" -> "My Movie".
std::string BaseFileName(std::string_view path);

// The name a save dialog proposes for a screenplay: `fileName` when the
// screenplay came from a file, else the screenplay's name made fit for a file
// name ("Untitled" for none).
std::string ProposedFileName(std::string fileName, std::string_view screenplayName);

} // namespace pv
