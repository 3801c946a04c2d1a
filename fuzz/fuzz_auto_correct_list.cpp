// The auto-correct list is a file the writer may edit by hand or bring from
// another system, so any bytes may reach its reader. Whatever it reads must
// survive being written back: read, written and read again gives the same
// lines in the same encoding, and writing that again gives the same bytes.
// Every line read is usable as a line of the file, and the lines are sorted
// with no two equal but for letter case.

#include "FuzzSupport.h"
#include "app/spelling/AutoCorrectList.h"
#include "common/TextCase.h"
#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pv::fuzz::Visible;

std::string Listed(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        out += Visible(line, 80) + " ";
    return out;
}

bool IsUsableLine(std::string_view line)
{
    return !pv::TrimView(line).empty() && pv::platform::IsValidUtf8(line)
        && line.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    const pv::AutoCorrectList list = pv::AutoCorrectList::FromBytes(file);
    const std::vector<std::string> lines = list.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PV_FUZZ_CHECK(IsUsableLine(lines[i]), "read the line " + Visible(lines[i]) + " from " + Visible(file));
        PV_FUZZ_CHECK(i == 0 || pv::FoldCaseForCompare(lines[i - 1]) < pv::FoldCaseForCompare(lines[i]),
                      "out of order or twice: " + Visible(lines[i - 1]) + " before " + Visible(lines[i]));
        PV_FUZZ_CHECK(list.Holds(lines[i]), "does not hold its own line " + Visible(lines[i]));
    }

    const std::string written = list.ToBytes();
    const pv::AutoCorrectList reread = pv::AutoCorrectList::FromBytes(written);
    PV_FUZZ_CHECK(reread.Lines() == lines, "read " + Listed(lines) + "\nfrom " + Visible(file) + "\nbut after writing "
                                               + Visible(written) + "\nread " + Listed(reread.Lines()));
    PV_FUZZ_CHECK(reread.Encoding() == list.Encoding(), "writing " + Visible(file) + " changed its encoding");
    PV_FUZZ_CHECK(reread.ToBytes() == written, "writing " + Visible(written) + " again changed it");
    return 0;
}
