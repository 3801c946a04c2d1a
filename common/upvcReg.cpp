/*
 * Turns the platform registry store into plain helpers: HiveOf maps the enum to the user or
 * machine hive object, reads give back only the value text, and writes and deletions give back
 * only the store's ok flag. Deletions first check that the key or value exists and report success
 * without touching the store when it does not.
 */
#include "common/upvcReg.h"

#include "platform/RegistryStore.h"

namespace pv {
namespace {

platform::RegistryHive &HiveOf(Hive hive)
{
    // Every value other than LocalMachine goes to the user hive.
    return hive == Hive::LocalMachine ? platform::DefaultMachineHive()
                                      : platform::DefaultUserHive();
}

std::string ReadText(Hive hive, std::string_view key, std::string_view name)
{
    return HiveOf(hive).ReadText(key, name).value;
}

} // namespace

std::string DefaultIfEmpty(std::string_view value, std::string_view fallback)
{
    return std::string(value.empty() ? fallback : value);
}

std::string ReadUserRegString(std::string_view key, std::string_view name)
{
    return ReadText(Hive::CurrentUser, key, name);
}

std::string ReadMachineRegString(std::string_view key, std::string_view name)
{
    return ReadText(Hive::LocalMachine, key, name);
}

bool WriteUserRegString(std::string_view key, std::string_view name, std::string_view text)
{
    return WriteRegString(Hive::CurrentUser, key, name, text);
}

bool WriteRegString(Hive hive, std::string_view key, std::string_view name, std::string_view text)
{
    return HiveOf(hive).WriteText(key, name, text).ok;
}

bool WriteRegInteger(Hive hive, std::string_view key, std::string_view name, std::uint32_t number)
{
    return HiveOf(hive).WriteNumber(key, name, number).ok;
}

bool WriteMachineRegString(std::string_view key, std::string_view name, std::string_view text)
{
    return WriteRegString(Hive::LocalMachine, key, name, text);
}

bool DeleteRegKey(Hive hive, std::string_view key)
{
    platform::RegistryHive &store = HiveOf(hive);
    // Answering true here without calling DeleteKeyTree is what lets a missing key leave the
    // hive's file alone.
    if (!store.KeyExists(key))
        return true;
    return store.DeleteKeyTree(key).ok;
}

bool DeleteRegKeyAndEmptyParents(Hive hive, std::string_view key)
{
    platform::RegistryHive &store = HiveOf(hive);
    if (!store.KeyExists(key))
        return true;
    return store.DeleteKeyTreeAndEmptyParents(key).ok;
}

bool DeleteRegValue(Hive hive, std::string_view key, std::string_view name)
{
    platform::RegistryHive &store = HiveOf(hive);
    // The read's result is tested as a boolean; when it holds nothing the value counts as already
    // deleted.
    if (!store.ReadValue(key, name))
        return true;
    return store.DeleteValue(key, name).ok;
}

std::string RemoveHiveFilesWhenEmpty(Hive hive)
{
    // Only the error text is passed on, so "" stands both for removed files and for a hive still
    // holding something.
    return HiveOf(hive).RemoveFilesWhenEmpty().error;
}

} // namespace pv
