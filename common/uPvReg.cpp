/*
 * Reads and writes the product's text settings by handing each name to the user or machine
 * registry-string helpers, always with the one fixed key; the two user read functions give the
 * same answer.
 */
#include "common/uPvReg.h"

#include "common/upvcReg.h"

namespace pv {

std::string ReadUserSetting(std::string_view name)
{
    return ReadUserRegString(kPlotvaneSettingsKey, name);
}

std::string ReadUserSettingValue(std::string_view name)
{
    return ReadUserSetting(name);
}

bool WriteUserSetting(std::string_view name, std::string_view text)
{
    return WriteUserRegString(kPlotvaneSettingsKey, name, text);
}

std::string ReadMachineSetting(std::string_view name)
{
    return ReadMachineRegString(kPlotvaneSettingsKey, name);
}

bool WriteMachineSetting(std::string_view name, std::string_view text)
{
    return WriteMachineRegString(kPlotvaneSettingsKey, name, text);
}

} // namespace pv
