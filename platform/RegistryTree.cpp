/*
 * Holds a hive's keys and values in memory as nested vectors in insertion order and looks names up
 * one by one with ASCII-only case folding. SplitKeyPath turns a path into a list of names, and the
 * Find, Create and Remove methods walk that list one level at a time. A name keeps the spelling it
 * was first stored with, and later writes in another case reach the same entry.
 */
#include "platform/RegistryTree.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <utility>

namespace pv::platform {
namespace {

char FoldAscii(char c)
{
    // Only A to Z fold. Bytes of UTF-8 sequences compare exactly, so "Ä" and "ä" are different
    // names.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename Items>
auto FindNamed(Items &items, std::string_view name, auto nameOf)
{
    return std::find_if(items.begin(), items.end(), [&](const auto &item) {
        return SameNameIgnoringCase(nameOf(item), name);
    });
}

const std::string &KeyName(const RegistryKey &key)
{
    return key.Name();
}

const std::string &ValueName(const NamedValue &value)
{
    return value.name;
}

} // namespace

ValueKind KindOf(const RegistryValue &value)
{
    // Holds only while the variant's alternatives follow ValueKind's order: index 0 is Text, 1
    // Number, 2 MultiText.
    return static_cast<ValueKind>(value.index());
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // The four-iterator equal gives false for different lengths, so "ab" and "abc" differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path)
{
    const auto isControl = [](char c) { return IsControlByte(static_cast<unsigned char>(c)); };
    if (std::any_of(path.begin(), path.end(), isControl) || !IsValidUtf8(path))
        return std::nullopt;
    std::vector<std::string> names;
    while (!path.empty()) {
        const std::size_t separator = path.find('\\');
        const std::string_view name = path.substr(0, separator);
        if (!name.empty())
            names.emplace_back(name);
        // Example: "\A\\B\" yields an empty name (skipped), A, an empty name (skipped), then B.
        // When no separator is left, npos consumes the rest.
        path.remove_prefix(separator == std::string_view::npos ? path.size() : separator + 1);
    }
    return names;
}

RegistryKey::RegistryKey(std::string name)
    : m_name(std::move(name))
{}

const RegistryKey *RegistryKey::Find(const std::vector<std::string> &path) const
{
    const RegistryKey *key = this;
    for (const std::string &name : path) {
        const auto sub = FindNamed(key->m_subKeys, name, KeyName);
        if (sub == key->m_subKeys.end())
            return nullptr;
        key = &*sub;
    }
    return key;
}

RegistryKey *RegistryKey::Find(const std::vector<std::string> &path)
{
    // Reuses the const walk; the pointer it returns points into this object's own tree.
    return const_cast<RegistryKey *>(std::as_const(*this).Find(path));
}

RegistryKey &RegistryKey::Create(const std::vector<std::string> &path)
{
    RegistryKey *key = this;
    for (const std::string &name : path) {
        auto sub = FindNamed(key->m_subKeys, name, KeyName);
        // emplace_back may reallocate the vector and move its keys. key then points at the new
        // element, but earlier pointers into that vector no longer hold.
        key = sub != key->m_subKeys.end() ? &*sub : &key->m_subKeys.emplace_back(name);
    }
    return *key;
}

bool RegistryKey::RemoveSubKey(std::string_view name)
{
    const auto sub = FindNamed(m_subKeys, name, KeyName);
    if (sub == m_subKeys.end())
        return false;
    m_subKeys.erase(sub);
    return true;
}

const RegistryValue *RegistryKey::FindValue(std::string_view name) const
{
    const auto found = FindNamed(m_values, name, ValueName);
    return found == m_values.end() ? nullptr : &found->value;
}

void RegistryKey::SetValue(std::string_view name, RegistryValue value)
{
    const auto found = FindNamed(m_values, name, ValueName);
    if (found != m_values.end())
        found->value = std::move(value);
    else
        m_values.push_back({std::string(name), std::move(value)});
}

bool RegistryKey::RemoveValue(std::string_view name)
{
    const auto found = FindNamed(m_values, name, ValueName);
    if (found == m_values.end())
        return false;
    m_values.erase(found);
    return true;
}

} // namespace pv::platform
