// "setup.ini" lies beside Setup, where anyone who hands the installer out may
// change it, and the installer stores what it says in the machine's settings
// with administrator rights, so any bytes may reach its reader.
//
// Every value read must come from one "REG=" line of the text, field for
// field, and every such line with a key must give one; a key always names a
// key below the top of the hive, and no field holds a line break. Written back
// as lines of the same form, the values read as themselves. Applied, every
// value is either stored, where it then reads back as written, or reported as
// a failure; the user's values go to the user's writer and nowhere else.

#include "FuzzSupport.h"
#include "common/uPvcStr.h"
#include "common/upvcReg.h"
#include "platform/PlatformRoot.h"
#include "setup/SetupIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pv::fuzz::Visible;
using pv::SetupIniValue;

constexpr std::string_view kLinePrefix = "REG=";
constexpr std::string_view kUserRoot = "HKCU,";
constexpr std::string_view kMachineRoot = "HKLM,";
constexpr std::size_t kRootFieldLength = kUserRoot.size();
// Applying writes the hive's file once a value; inputs with more values are
// only parsed, so that fuzzing keeps its pace.
constexpr std::size_t kMostValuesApplied = 8;

std::string_view RootOf(pv::Hive hive)
{
    return hive == pv::Hive::CurrentUser ? kUserRoot : kMachineRoot;
}

std::string Describe(const SetupIniValue &value)
{
    return std::string(RootOf(value.hive)) + " key " + Visible(value.key)
           + " name " + Visible(value.name) + " value " + Visible(value.value);
}

// The line a value is written as, with `root` ("HKLM," and the like) as its
// first field.
std::string ValueLine(const SetupIniValue &value, std::string_view root)
{
    return std::string(kLinePrefix) + std::string(root) + value.key + "," + value.name + "," + value.value;
}

// Whether `line` gives exactly `value`: the same fields, with the trailing
// empty ones and their commas left off or not.
bool LineGives(std::string_view line, const SetupIniValue &value)
{
    if (!line.starts_with(kLinePrefix) || line.size() < kLinePrefix.size() + kRootFieldLength)
        return false;
    const std::string_view root = line.substr(kLinePrefix.size(), kRootFieldLength);
    if ((value.hive == pv::Hive::CurrentUser) != (root == kUserRoot))
        return false;
    const std::string whole = ValueLine(value, root);
    if (line == whole)
        return true;
    if (!value.value.empty())
        return false;
    const std::string withoutValue = whole.substr(0, whole.size() - 1);
    return line == withoutValue || (value.name.empty() && line == withoutValue.substr(0, withoutValue.size() - 1));
}

// A line the reader must take: "REG=", a root field and a key field with
// something besides "\" before the next comma.
bool LineNamesAKey(std::string_view line)
{
    const std::size_t keyAt = kLinePrefix.size() + kRootFieldLength;
    if (!line.starts_with(kLinePrefix) || line.size() <= keyAt)
        return false;
    const std::string_view key = line.substr(keyAt, line.find(',', keyAt) - keyAt);
    return key.find_first_not_of('\\') != std::string_view::npos;
}

void CheckEachValue(const SetupIniValue &value)
{
    const auto noBreak = [](const std::string &field) { return field.find_first_of("\r\n") == std::string::npos; };
    PV_FUZZ_CHECK(value.key.find_first_not_of('\\') != std::string::npos,
                  "a key at the top of the hive: " + Describe(value));
    PV_FUZZ_CHECK(value.key.find(',') == std::string::npos && value.name.find(',') == std::string::npos,
                  "a key or name ran over its comma: " + Describe(value));
    PV_FUZZ_CHECK(noBreak(value.key) && noBreak(value.name) && noBreak(value.value),
                  "a field holds a line break: " + Describe(value));
}

// The values come from the lines in order, one line each; every line with a
// key is among them.
void CheckValuesMatchLines(std::string_view text, const std::vector<SetupIniValue> &values)
{
    std::size_t next = 0;
    pv::ForEachLine(text, [&](const pv::TextLine &line) {
        if (next < values.size() && LineGives(line.text, values[next]))
            ++next;
        else
            PV_FUZZ_CHECK(!LineNamesAKey(line.text), "the line " + Visible(line.text) + " was left out");
    });
    PV_FUZZ_CHECK(next == values.size(), "not read from its line: " + Describe(values[next]));
}

void CheckWrittenBackReadsTheSame(const std::vector<SetupIniValue> &values)
{
    std::string text;
    for (const SetupIniValue &value : values)
        text += ValueLine(value, RootOf(value.hive)) + "\r\n";
    const std::vector<SetupIniValue> reread = pv::ParseSetupIni(text);
    PV_FUZZ_CHECK(reread == values, "written back as " + Visible(text, 2000) + " it reads otherwise");
}

// ---- Applying ----------------------------------------------------------------------------

fs::path &Folder()
{
    static fs::path folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}

// Whether the machine's settings hold `values[i]` as read, or as a later value
// written to the same place left it.
bool StoredAsWritten(const std::vector<SetupIniValue> &values, std::size_t i)
{
    const std::string stored = pv::ReadMachineRegString(values[i].key, values[i].name);
    for (std::size_t later = i; later < values.size(); ++later)
        if (values[later].hive == pv::Hive::LocalMachine && values[later].value == stored)
            return true;
    return false;
}

void CheckApplying(std::string_view text, const std::vector<SetupIniValue> &values)
{
    std::error_code ignored;
    fs::remove_all(pv::platform::MachineHiveFolder(), ignored);
    const fs::path file = Folder() / pv::kSetupIniFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    std::vector<SetupIniValue> forTheUser;
    const pv::SetupIniOutcome outcome = pv::ApplySetupIni(file, [&](const SetupIniValue &value) {
        forTheUser.push_back(value);
        return true;
    });
    PV_FUZZ_CHECK(outcome.written + outcome.failures.size() == values.size(),
                  std::to_string(outcome.written) + " stored and " + std::to_string(outcome.failures.size())
                      + " failed of " + std::to_string(values.size()));
    for (const std::string &failure : outcome.failures)
        PV_FUZZ_CHECK(!failure.empty(), "a failure without a message");

    std::vector<SetupIniValue> expectedForTheUser;
    for (const SetupIniValue &value : values)
        if (value.hive == pv::Hive::CurrentUser)
            expectedForTheUser.push_back(value);
    PV_FUZZ_CHECK(forTheUser == expectedForTheUser, "the user's values went astray");

    if (!outcome.failures.empty())
        return; // which value failed is not told apart here
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].hive == pv::Hive::LocalMachine)
            PV_FUZZ_CHECK(StoredAsWritten(values, i), "stored otherwise: " + Describe(values[i]) + " read as "
                                                          + Visible(pv::ReadMachineRegString(values[i].key,
                                                                                             values[i].name)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (fs::temp_directory_path() / "pv-fuzz-setup-ini-XXXXXX").string();
    PV_FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no work folder");
    Folder() = pattern;
    std::atexit(RemoveFolder);
    // Every setting the runs store lands below the work folder.
    setenv("PLOTVANE_PLATFORM_ROOT", pattern.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<SetupIniValue> values = pv::ParseSetupIni(text);
    for (const SetupIniValue &value : values)
        CheckEachValue(value);
    CheckValuesMatchLines(text, values);
    CheckWrittenBackReadsTheSame(values);
    if (values.size() <= kMostValuesApplied)
        CheckApplying(text, values);
    return 0;
}
