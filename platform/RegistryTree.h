#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The content of one registry hive in memory: keys holding typed values and
// subkeys. Key and value names are found without regard to ASCII case and keep
// the case they were first written with.
namespace pv::platform {

enum class ValueKind { Text, Number, MultiText };

// The alternatives are in the order of ValueKind.
using RegistryValue = std::variant<std::string, std::uint64_t, std::vector<std::string>>;

ValueKind KindOf(const RegistryValue &value);

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The key names of a path written with "\": "\A\\B\" and "a\b" both give {A, B}
// (the names as written); the empty path and "\" give the root, {}.
// Nothing when a name holds a control character or is not UTF-8 text, which
// no key name may: the store's file holds key paths as they are written.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

struct NamedValue
{
    std::string name;
    RegistryValue value;
    bool operator==(const NamedValue &other) const = default;
};

class RegistryKey
{
public:
    RegistryKey() = default;
    explicit RegistryKey(std::string name);

    const std::string &Name() const { return m_name; }
    const std::vector<RegistryKey> &SubKeys() const { return m_subKeys; }
    const std::vector<NamedValue> &Values() const { return m_values; }

    const RegistryKey *Find(const std::vector<std::string> &path) const;
    RegistryKey *Find(const std::vector<std::string> &path);
    // Finds the key, creating it and its missing parents.
    RegistryKey &Create(const std::vector<std::string> &path);
    bool RemoveSubKey(std::string_view name);

    const RegistryValue *FindValue(std::string_view name) const;
    // Replaces the value of that name, keeping the name's first spelling.
    void SetValue(std::string_view name, RegistryValue value);
    bool RemoveValue(std::string_view name);

    bool operator==(const RegistryKey &other) const = default;

private:
    std::string m_name;
    std::vector<RegistryKey> m_subKeys;
    std::vector<NamedValue> m_values;
};

} // namespace pv::platform
