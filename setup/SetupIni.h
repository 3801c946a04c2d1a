#pragma once

#include "common/upvcReg.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "setup.ini", the settings a release adds to the installed machine: one
// line "REG=<root>,<key>,<name>,<value>" for each text value, in file order.
namespace pv {

inline constexpr char kSetupIniFileName[] = "setup.ini";

// The build of this release, as the update check compares it with the newest
// one; the release's "setup.ini" stores it under this name in the machine's
// settings.
std::string_view ReleaseBuildNumber();

struct SetupIniValue
{
    Hive hive = Hive::LocalMachine;
    std::string key;
    std::string name;  // "" for the key's default value
    std::string value; // the rest of the line, commas and all

    bool operator==(const SetupIniValue &) const = default;
};

// The values of every line that starts with "REG=" exactly. "HKCU," right
// behind it selects the user's settings, any other root the machine's; the
// first five characters behind "REG=" are the root and its comma. Key and name
// each end at the next comma; a line whose key is empty or nothing but "\"
// would write at the top of the hive and is left out. Line breaks may be LF or
// CR LF.
std::vector<SetupIniValue> ParseSetupIni(std::string_view text);

struct SetupIniOutcome
{
    std::size_t written = 0;
    std::vector<SetupIniValue> stored; // what was written, in file order
    std::vector<std::string> failures; // one line each, for the user
};

// Writes every value of the file `iniFile`. A missing file has nothing to
// apply; a file that cannot be read, or a value that cannot be stored, is a
// failure. User values are written by `writeUserValue`, so the installer can
// store them for the user who started it. A value `refusal` names a reason
// for is not written, and the reason is a failure.
// `beforeWriting`, when given, is told every value that is about to be
// written before the first is (so that a record of them is on the disk
// first); when it answers false nothing is written.
using UserValueWriter = std::function<bool(const SetupIniValue &value)>;
using SetupIniRefusal = std::function<std::optional<std::string>(const SetupIniValue &value)>;
using SetupIniAnnouncer = std::function<bool(const std::vector<SetupIniValue> &values)>;
SetupIniOutcome ApplySetupIni(const std::filesystem::path &iniFile, const UserValueWriter &writeUserValue,
                              const SetupIniRefusal &refusal = {}, const SetupIniAnnouncer &beforeWriting = {});

// A stored value named in one line, "<root>,<key>,<name>" with the root
// "HKCU" or "HKLM", as the installer records what it wrote for the remover;
// the record read back, nothing when it names no value.
std::string SetupIniRecord(const SetupIniValue &value);
std::optional<SetupIniValue> SetupIniValueOfRecord(std::string_view record);

} // namespace pv
