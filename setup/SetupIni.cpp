/*
 * Reads the "REG=" lines of a setup.ini text as registry values, stores them, and turns each
 * stored value into a short record and back. ParseSetupIni is the one parser. ApplySetupIni runs
 * it on the file's bytes and puts each value through the refusal callback. The announcer may then
 * cancel, and otherwise user values are written through the caller's writer and machine values
 * directly. SetupIniRecord drops the value, and SetupIniValueOfRecord parses such a record again
 * by giving it back the prefix and an empty value.
 */
#include "setup/SetupIni.h"

#include "common/uPvcStr.h"
#include "platform/AtomicFile.h"

#include <system_error>

namespace pv {
namespace {

constexpr std::string_view kValueLinePrefix = "REG=";
constexpr std::string_view kUserRoot = "HKCU,";
// Both roots are five characters long, so one cut serves both; a line whose root is not "HKCU," is
// taken as the machine's all the same.
constexpr std::size_t kRootLength = 5; // four letters and the comma

// Whether a key path names a key below the top of the hive: a path of "\"
// alone, like the empty one, would name the top itself.
bool NamesKeyBelowTheTop(std::string_view key)
{
    return key.find_first_not_of('\\') != std::string_view::npos;
}

std::string HiveLabel(Hive hive)
{
    return hive == Hive::CurrentUser ? "HKCU" : "HKLM";
}

} // namespace

std::string_view ReleaseBuildNumber()
{
    return PV_BUILD_NUMBER;
}

std::vector<SetupIniValue> ParseSetupIni(std::string_view text)
{
    std::vector<SetupIniValue> values;
    ForEachLine(text, [&](const TextLine &line) {
        if (!StartsWith(line.text, kValueLinePrefix))
            return;
        const std::string_view rest = line.text.substr(kValueLinePrefix.size());
        SetupIniValue value;
        value.hive = StartsWith(rest, kUserRoot) ? Hive::CurrentUser : Hive::LocalMachine;
        // std::min keeps a line shorter than a root, such as "REG=HK", from cutting past its end;
        // its fields are then empty.
        std::string fields(rest.substr(std::min(kRootLength, rest.size())));
        value.key = SplitAtSeparator(fields, ",");
        value.name = SplitAtSeparator(fields, ",");
        value.value = std::move(fields);
        if (NamesKeyBelowTheTop(value.key))
            values.push_back(std::move(value));
    });
    return values;
}

SetupIniOutcome ApplySetupIni(const std::filesystem::path &iniFile, const UserValueWriter &writeUserValue,
                              const SetupIniRefusal &refusal, const SetupIniAnnouncer &beforeWriting)
{
    SetupIniOutcome outcome;
    std::error_code missing;
    // symlink_status finds a link even when it leads nowhere, so such a link goes on to the read;
    // only no entry at all means there is nothing to apply.
    if (!std::filesystem::exists(std::filesystem::symlink_status(iniFile, missing)))
        return outcome;
    std::string readError;
    const std::optional<std::string> text = platform::ReadFileBytes(iniFile, &readError);
    if (!text) {
        outcome.failures.push_back(readError);
        return outcome;
    }
    const auto named = [&](const SetupIniValue &value) {
        return "The setting " + HiveLabel(value.hive) + "\\" + value.key + " \"" + value.name + "\" of \""
             + iniFile.filename().string() + "\"";
    };
    std::vector<SetupIniValue> accepted;
    for (const SetupIniValue &value : ParseSetupIni(*text)) {
        if (const std::optional<std::string> refused = refusal ? refusal(value) : std::nullopt)
            outcome.failures.push_back(named(value) + " was not stored: " + *refused);
        else
            accepted.push_back(value);
    }
    // Nothing is written when every value was refused or the announcer declines, yet the refusals
    // already gathered are still returned.
    if (accepted.empty() || (beforeWriting && !beforeWriting(accepted)))
        return outcome;
    for (const SetupIniValue &value : accepted) {
        const bool stored = value.hive == Hive::CurrentUser
                              ? writeUserValue(value)
                              : WriteRegString(Hive::LocalMachine, value.key, value.name, value.value);
        if (stored) {
            ++outcome.written;
            outcome.stored.push_back(value);
        } else {
            outcome.failures.push_back(named(value) + " could not be stored.");
        }
    }
    return outcome;
}

std::string SetupIniRecord(const SetupIniValue &value)
{
    return HiveLabel(value.hive) + "," + value.key + "," + value.name;
}

// A record is a value line without its value, and is read as one.
std::optional<SetupIniValue> SetupIniValueOfRecord(std::string_view record)
{
    // The trailing comma supplies an empty value: "HKLM,Software\X,Name" is read as
    // "REG=HKLM,Software\X,Name,", and a record whose key names only the hive's top yields no
    // value.
    const std::vector<SetupIniValue> values = ParseSetupIni(std::string(kValueLinePrefix) + std::string(record) + ",");
    if (values.size() != 1)
        return std::nullopt;
    return values.front();
}

} // namespace pv
