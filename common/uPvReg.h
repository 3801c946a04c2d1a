#pragma once

#include <string>
#include <string_view>

// The product's settings: text values of one key, the same path in the user's
// and the machine's hive.
namespace pv {

inline constexpr std::string_view kPlotvaneSettingsKey = "\\SOFTWARE\\Brennik\\Plotvane";

std::string ReadUserSetting(std::string_view name);
// The same as ReadUserSetting; some callers use this name.
std::string ReadUserSettingValue(std::string_view name);
bool WriteUserSetting(std::string_view name, std::string_view text);
std::string ReadMachineSetting(std::string_view name);
// For the installer; whether the text was stored (see WriteMachineRegString).
bool WriteMachineSetting(std::string_view name, std::string_view text);

} // namespace pv
