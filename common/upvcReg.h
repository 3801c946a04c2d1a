#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text values of any registry key, in the user's or the machine's hive.
// Every call reads or writes the hive's file afresh and keeps nothing open.
namespace pv {

enum class Hive { CurrentUser, LocalMachine };

// `value`, or `fallback` when `value` is empty.
std::string DefaultIfEmpty(std::string_view value, std::string_view fallback);

// The text value; "" when the key or the value is missing or the value is not
// text (a number or a list typed in by hand), so callers fall back to their
// defaults instead of failing.
std::string ReadUserRegString(std::string_view key, std::string_view name);
std::string ReadMachineRegString(std::string_view key, std::string_view name);

// Write the text, creating the key and its missing parents. False when it
// could not be saved; callers that promise the user something check it.
bool WriteUserRegString(std::string_view key, std::string_view name, std::string_view text);
bool WriteRegString(Hive hive, std::string_view key, std::string_view name, std::string_view text);
bool WriteRegInteger(Hive hive, std::string_view key, std::string_view name, std::uint32_t number);

// The installer's machine-wide writes. Whether the text was stored; without
// root rights the machine's hive refuses, and callers that can go on may.
bool WriteMachineRegString(std::string_view key, std::string_view name, std::string_view text);
// Deletes the key with all its subkeys and values. A missing key counts as
// deleted and leaves the hive's file alone; false when the change was not saved.
bool DeleteRegKey(Hive hive, std::string_view key);
// As DeleteRegKey, and then each parent key the deletion left empty.
bool DeleteRegKeyAndEmptyParents(Hive hive, std::string_view key);
// Deletes the value; a missing one counts as deleted.
bool DeleteRegValue(Hive hive, std::string_view key, std::string_view name);
// Once the hive holds nothing, its file, its lock file and its emptied folder
// go; "" when that is done or there is something left to keep it, else why not.
std::string RemoveHiveFilesWhenEmpty(Hive hive);

} // namespace pv
