#include "storydb/LegacyStoryFile.h"

#include "common/uPvcDate.h"
#include "common/uPvcStr.h"
#include "platform/TextEncoding.h"
#include "storydb/RecordFields.h"
#include "storydb/StoryDbFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <system_error>

namespace pv {
namespace {

namespace fs = std::filesystem;
using fields::ActI;
using fields::ActIINo;
using fields::ActIIYes;
using fields::Text;
using D = TPlotvane_Data;

constexpr std::string_view kDateKey = "ProjectDate";
constexpr std::string_view kIdeaKeyPrefix = "Idea-";

// The keys in the order they are written: by key text, but "ProjectFeedback"
// after "ProjectNotes".
constexpr std::array<fields::Field<D>, 63> kKeys{{
    {"Accomplish", &Text<&D::sAccomplish>},
    {"CentralQuestion", &Text<&D::sCentralQuestion>},
    {"Fails", &Text<&D::sFails>},
    {"Formula", &Text<&D::sFormula>},
    {"HowMartyr", &Text<&D::sMartyr>},
    {"HowOrphan", &Text<&D::sOrphan>},
    {"HowWanderer", &Text<&D::sWanderer>},
    {"HowWarrior", &Text<&D::sWarrior>},
    {"IdeaOverview", &Text<&D::sOverview>},
    {"IdeaSource", &Text<&D::sSource>},
    {"MainCharacter", &Text<&D::sMainCharacter>},
    {"Martyr-BigNo", &Text<&D::sBigNo>},
    {"Martyr-BigYes", &Text<&D::sBigYes>},
    {"Martyr-FinalYes", &Text<&D::sFinalYes>},
    {"Martyr-No", &Text<&D::sNo>},
    {"Orphan-1", &ActI<0>},   {"Orphan-10", &ActI<9>},  {"Orphan-11", &ActI<10>},
    {"Orphan-12", &ActI<11>}, {"Orphan-2", &ActI<1>},   {"Orphan-3", &ActI<2>},
    {"Orphan-4", &ActI<3>},   {"Orphan-5", &ActI<4>},   {"Orphan-6", &ActI<5>},
    {"Orphan-7", &ActI<6>},   {"Orphan-8", &ActI<7>},   {"Orphan-9", &ActI<8>},
    {"ProjectAuthor", &Text<&D::sAuthor>},
    {"ProjectDate", &Text<&D::sStartDate>},
    {"ProjectGenre", &Text<&D::sGenre>},
    {"ProjectName", &Text<&D::sName>},
    {"ProjectNotes", &Text<&D::sNotes>},
    {"ProjectFeedback", &Text<&D::sFeedback>},
    {"ProjectStatus", &Text<&D::sStatus>},
    {"Wanderer-no-1", &ActIINo<0>},   {"Wanderer-no-2", &ActIINo<1>},
    {"Wanderer-no-3", &ActIINo<2>},   {"Wanderer-no-4", &ActIINo<3>},
    {"Wanderer-no-5", &ActIINo<4>},   {"Wanderer-no-6", &ActIINo<5>},
    {"Wanderer-no-7", &ActIINo<6>},
    {"Wanderer-yes-1", &ActIIYes<0>}, {"Wanderer-yes-2", &ActIIYes<1>},
    {"Wanderer-yes-3", &ActIIYes<2>}, {"Wanderer-yes-4", &ActIIYes<3>},
    {"Wanderer-yes-5", &ActIIYes<4>}, {"Wanderer-yes-6", &ActIIYes<5>},
    {"Wanderer-yes-7", &ActIIYes<6>},
    {"Warrior-no-10", &ActIINo<9>},   {"Warrior-no-11", &ActIINo<10>},
    {"Warrior-no-12", &ActIINo<11>},  {"Warrior-no-13", &ActIINo<12>},
    {"Warrior-no-14", &ActIINo<13>},  {"Warrior-no-8", &ActIINo<7>},
    {"Warrior-no-9", &ActIINo<8>},
    {"Warrior-yes-10", &ActIIYes<9>}, {"Warrior-yes-11", &ActIIYes<10>},
    {"Warrior-yes-12", &ActIIYes<11>}, {"Warrior-yes-13", &ActIIYes<12>},
    {"Warrior-yes-14", &ActIIYes<13>}, {"Warrior-yes-8", &ActIIYes<7>},
    {"Warrior-yes-9", &ActIIYes<8>},
    {"WhoStops", &Text<&D::sStopHim>},
}};

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
    "<plist version=\"1.0\">\r\n"
    "<dict>\r\n";
constexpr std::string_view kFooter = "</dict>\r\n</plist>";

// A backslash before "n" goes as a character reference, so that it is not taken
// for the line-break marker of old files when it is read back.
std::string EscapeLineBreakMarkers(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool marker = text[i] == '\\' && i + 1 < text.size()
                            && (text[i + 1] == 'n' || text[i + 1] == 'N');
        result += marker ? std::string_view("&#92;") : text.substr(i, 1);
    }
    return result;
}

std::string EscapePlistText(std::string_view text)
{
    // A character XML cannot hold would make the whole file unreadable.
    std::string storable(text);
    platform::DropNonXmlCharacters(storable);
    // Double quotes stand plain in these files.
    return EscapeLineBreakMarkers(ReplaceAll(EscapeXml(storable), "&quot;", "\""));
}

// Every line break of a value becomes CR LF.
std::string WithCrLfBreaks(std::string_view text)
{
    std::string result;
    bool first = true;
    ForEachLine(text, [&](const TextLine &line) {
        if (!first)
            result += "\r\n";
        result.append(line.text);
        first = false;
    });
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        result += "\r\n";
    return result;
}

std::string FormatPlistDate(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, year, month, day);
    int hour = 0;
    int minute = 0;
    int second = 0;
    DecodeTime(value, hour, minute, second);
    const auto two = [](int n) { return PadLeft(std::to_string(n), '0', 2); };
    // Always ":" between the time's parts: a locale's own separator would make
    // a date no reader accepts.
    return PadLeft(std::to_string(year), '0', 4) + "-" + two(month) + "-" + two(day) + "T"
           + two(hour) + ":" + two(minute) + ":" + two(second) + "Z";
}

std::string BuildPlistEntry(std::string_view key, std::string_view value)
{
    const std::string element = key == kDateKey ? "date" : "string";
    return "\t<key>" + std::string(key) + "</key>\r\n\t<" + element + ">"
           + WithCrLfBreaks(EscapePlistText(value)) + "</" + element + ">\r\n";
}

// ---- reading ----------------------------------------------------------------

// Decodes the entity and character references of raw element text, once.
std::string DecodeCharacterReferences(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> named{{
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'},
    }};
    std::string result;
    result.reserve(text.size());
    // A reference is short: the search for its end stops soon, so a text of
    // ampersands without semicolons costs no more than one pass.
    constexpr std::size_t kLongestReference = 10;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // From the "&" to the ";".
        const std::size_t length = text[i] == '&' ? text.substr(i, kLongestReference + 1).find(';')
                                                  : std::string_view::npos;
        if (length == std::string_view::npos) {
            result.push_back(text[i]);
            continue;
        }
        const std::string_view name = text.substr(i + 1, length - 1);
        bool decoded = false;
        for (const auto &[entity, character] : named) {
            if (name == entity) {
                result.push_back(character);
                decoded = true;
            }
        }
        if (!decoded && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char *end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && *end == '\0' && code > 0 && code <= 0x10FFFF) {
                AppendUtf8(result, static_cast<char32_t>(code));
                decoded = true;
            }
        }
        if (!decoded) {
            result.push_back(text[i]);
            continue;
        }
        i += length;
    }
    return result;
}

// Old files open with a "<?plotvane " instruction (in any letter case) in place
// of the XML declaration. One pass, however many a hostile file holds.
std::string WithXmlDeclarations(std::string_view text)
{
    constexpr std::string_view oldStart = "<?plotvane ";
    constexpr std::string_view newStart = "<?xml ";
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find("<?"); at != std::string_view::npos; at = text.find("<?", at + 2)) {
        if (!EqualsNoCase(text.substr(at, oldStart.size()), oldStart))
            continue;
        result.append(text.substr(copied, at - copied));
        result.append(newStart);
        copied = at + oldStart.size();
    }
    result.append(text.substr(copied));
    return result;
}

// An element's text with its line breaks as CR LF: real breaks and the "\n"
// marker of old files alike.
std::string ElementText(const pugi::xml_node &element)
{
    std::string raw;
    for (const pugi::xml_node &child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            raw += child.value();
    raw = ReplaceAll(ReplaceAll(raw, "\\n", "\n"), "\\N", "\n");
    return UnescapeXml(DecodeCharacterReferences(WithCrLfBreaks(raw)));
}

// The value element that follows a <key> element whose text is `key`, compared
// without regard to ASCII case, wherever it stands in the tree.
class PlistValues
{
public:
    explicit PlistValues(const pugi::xml_node &root) { Collect(root); }

    bool Holds(std::string_view key) const { return m_values.contains(UpperText(key)); }

    std::optional<std::string> Value(std::string_view key) const
    {
        const auto found = m_values.find(UpperText(key));
        if (found == m_values.end())
            return std::nullopt;
        return found->second;
    }

private:
    // Every element in document order, walked without recursion: a hostile file
    // may nest its elements deeper than any stack.
    void Collect(const pugi::xml_node &root)
    {
        pugi::xml_node node = root.first_child();
        while (node) {
            if (node.type() == pugi::node_element && std::string_view(node.name()) == "key")
                Take(node);
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && node != root && !node.next_sibling())
                node = node.parent();
            node = node && node != root ? node.next_sibling() : pugi::xml_node();
        }
    }

    void Take(const pugi::xml_node &keyElement)
    {
        const pugi::xml_node value = keyElement.next_sibling();
        const std::string key = UpperText(ElementText(keyElement));
        if (value && value.type() == pugi::node_element && !m_values.contains(key))
            m_values.emplace(key, ElementText(value));
    }

    std::map<std::string, std::string, std::less<>> m_values;
};

std::string StartDateText(const std::optional<std::string> &value)
{
    const auto moment = value ? ReadIsoMoment(*value) : std::nullopt;
    return DateTimeToText(moment.value_or(Now()));
}

std::string IdeasText(const PlistValues &values)
{
    std::string ideas;
    for (int number = 1;; ++number) {
        const auto idea = values.Value(std::string(kIdeaKeyPrefix) + std::to_string(number));
        if (!idea || idea->empty())
            break;
        if (!ideas.empty())
            ideas += "\r\n";
        ideas += *idea;
    }
    return ideas;
}

// A file of another kind may be well-formed XML, even a property list, but it
// holds none of the keys every file of a screenplay holds. One key is enough:
// old and hand-written files left out whatever they did not fill.
bool HoldsAScreenplay(const PlistValues &values)
{
    return std::any_of(kKeys.begin(), kKeys.end(),
                       [&](const fields::Field<D> &key) { return values.Holds(key.name); });
}

StoryFileRead Refused(StoryFileRead outcome, const fs::path &fileName, std::string_view reason,
                      TPlotvane_Data &record, std::string *problem)
{
    record.bFailed = true;
    if (problem)
        *problem = "The Plotvane file \"" + fileName.filename().string()
                   + "\" could not load. The error is " + std::string(reason);
    return outcome;
}

} // namespace

std::string StoryFileText(const TPlotvane_Data &source, bool withIdeas)
{
    TPlotvane_Data record = source;
    std::string text(kHeader);
    for (const fields::Field<D> &key : kKeys) {
        std::string value = key.field(record);
        if (key.name == kDateKey)
            value = FormatPlistDate(ReadStoryDate(value).value_or(Today()));
        text += BuildPlistEntry(key.name, value);
    }
    if (withIdeas && !record.sIdeas.empty()) {
        // An empty entry ends the ideas for every reader, so an empty line is left out.
        int number = 0;
        for (std::string_view idea : SplitLines(record.sIdeas))
            if (!idea.empty())
                text += BuildPlistEntry(std::string(kIdeaKeyPrefix) + std::to_string(++number), idea);
    }
    text += kFooter;
    return Trim(text);
}

platform::WriteResult WriteStoryFile(const fs::path &fileName, const TPlotvane_Data &record,
                                     bool withIdeas)
{
    const platform::WriteResult written =
        platform::WriteFileAtomically(fileName, StoryFileText(record, withIdeas));
    if (written && !record.sDeleteOld.empty() && record.sDeleteOld != record.sFileName) {
        std::error_code ignored;
        const fs::path old = record.sDeleteOld;
        if (!fs::equivalent(old, fileName, ignored))
            fs::remove(old, ignored);
    }
    return written;
}

StoryFileRead ReadStoryFile(const fs::path &fileName, TPlotvane_Data &record, std::string *problem)
{
    std::error_code error;
    if (!fs::is_regular_file(fileName, error))
        return StoryFileRead::Missing;
    const platform::BoundedFileBytes read = platform::ReadFileBytesUpTo(fileName, kLargestStoryFileBytes);
    if (read.tooLarge)
        return Refused(StoryFileRead::TooLarge, fileName,
                       "that it is larger than " + std::to_string(kLargestStoryFileMegabytes)
                           + " MB, far larger than any screenplay file",
                       record, problem);
    if (!read.bytes)
        return Refused(StoryFileRead::Failed, fileName, read.error, record, problem);
    return ReadStoryFileText(*read.bytes, fileName, record, problem);
}

StoryFileRead ReadStoryFileText(std::string_view bytes, const fs::path &fileName,
                                TPlotvane_Data &record, std::string *problem)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (StartsWith(bytes, byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    std::string text = WithXmlDeclarations(platform::TextFromFileBytes(bytes));

    pugi::xml_document document;
    // A value of blanks alone is still the value; blanks between elements are not.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        return Refused(StoryFileRead::NotAStoryFile, fileName,
                       std::string(parsed.description()) + " (at character "
                           + std::to_string(parsed.offset) + ")",
                       record, problem);

    const PlistValues values(document);
    if (!HoldsAScreenplay(values))
        return Refused(StoryFileRead::NotAStoryFile, fileName, "that it holds no screenplay", record,
                       problem);
    TPlotvane_Data read = record;
    read.bFailed = false;
    read.sFileName = fileName.string();
    for (const fields::Field<D> &key : kKeys)
        key.field(read) = values.Value(key.name).value_or("");
    read.sStartDate = StartDateText(values.Value(kDateKey));
    read.sIdeas = IdeasText(values);
    record = std::move(read);
    return StoryFileRead::Read;
}

bool IsLegacyStoryFileName(const fs::path &fileName)
{
    return StartsWith(UpperText(fileName.extension().string()), UpperText(kLegacyExtension));
}

} // namespace pv
