/*
 * Names a tool's picture file: the program folder (which must end with a separator) plus the set's
 * folder, then "3.png" or "3d.png" for id 103.
 */
#include "app/toolbar/ToolIconFile.h"

#include "app/toolbar/ToolTable.h"
#include "common/uPvcDir.h"

namespace pv {

std::string ToolIconFolder(std::string_view programFolder, int toolbarStyle)
{
    const std::string modern = std::string(programFolder) + "Toolbar/";
    if (toolbarStyle == kModernToolbarStyle)
        return modern;
    const std::string classic = std::string(programFolder) + "Toolbar_classic/";
    return FolderExists(classic) ? classic : modern;
}

std::string ToolIconFileName(int id, bool darkStyle)
{
    return std::to_string(id - kFirstToolId) + (darkStyle ? ".png" : "d.png");
}

} // namespace pv
