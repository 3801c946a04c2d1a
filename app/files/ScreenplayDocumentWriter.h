#pragma once

#include "platform/AtomicFile.h"
#include "storydb/uWPlotvane_Type.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The screenplay as a readable document (File > Save As): its information and
// its 54 answers under their headings, in the order of the method. The lines
// are built once from the record; a format only decides how a bold label, a
// text and a line break are written. The program never reads these files back.
namespace pv {

inline constexpr std::string_view kSaveAsDialogCaption = "Save As";
inline constexpr std::string_view kDocumentSavedMessage = "The selected file has been saved.";

// The filters of the Save As dialog, counted from 1: HTML, Microsoft Word,
// Rich Text, Text File, All Files.
inline constexpr std::string_view kScreenplayDocumentFilters =
    "HTML|*.html|Microsoft Word|*.doc|Rich Text|*.rtf|Text File|*.txt|All Files (*.*)|*.*";

enum class DocumentFormat {
    Html, // pure ASCII: markup characters escaped, the others as character references
    Rtf,  // pure ASCII: bold labels, paragraph breaks, the others as \uN with "?" for older readers
    Text, // UTF-8 without a byte-order mark
};

// The format a filter of the Save As dialog writes: 1 HTML; 2 (Microsoft Word)
// and 3 RTF; 4, 5 and anything else text.
DocumentFormat DocumentFormatOfFilter(int filterIndex);

struct DocumentItem
{
    enum class Kind { Label, Text, Break };
    Kind kind;
    std::string text; // UTF-8 as stored, its line breaks CR LF, CR or LF; empty for a break
};

// One line of the document. A text's own line breaks stay inside it.
using DocumentLine = std::vector<DocumentItem>;

// The document's lines, the same for every format.
std::vector<DocumentLine> ScreenplayDocumentLines(const TPlotvane_Data &record);

// The whole file: every line, a text's own line breaks included, ends with CR LF.
std::string RenderScreenplayDocument(const TPlotvane_Data &record, DocumentFormat format);

// Writes the document in the format of the filter to `target` through the
// atomic writer: a failed write leaves an older file there as it was.
platform::WriteResult WriteScreenplayDocumentFile(const std::filesystem::path &target, const TPlotvane_Data &record,
                                                  int filterIndex);

// What the user is told when the document could not be written; `error` is the
// reason WriteScreenplayDocumentFile gave.
std::string DocumentFailureMessage(std::string_view error);

} // namespace pv
