#pragma once

#include <string>
#include <string_view>
#include <type_traits>

// A shared library loaded at run time and looked into by name. Only a full
// path is loaded: a relative name would let the loader's search path (or the
// current folder) put another file in its place.
namespace pv::platform {

class DynamicLibrary
{
public:
    // A closed library.
    DynamicLibrary() = default;

    // Loads the file at `fullPath` with all its symbols resolved now and kept
    // out of the global scope (RTLD_NOW | RTLD_LOCAL). The result is closed,
    // with Error() saying why, when the path is empty, not absolute, holds a
    // NUL byte, or the loader refuses the file.
    static DynamicLibrary Open(std::string_view fullPath);

    // Loads a library of the system by its soname ("libcurl.so.4"), found as
    // the loader finds the libraries a program links: in its own search path,
    // never the current folder. A name holding a slash is refused, as are the
    // names Open refuses; otherwise as Open.
    static DynamicLibrary OpenSystemLibrary(std::string_view soname);

    // True while the file at `fullPath` is loaded into this process, by
    // whoever loaded it; loads nothing itself. Same path rules as Open.
    static bool IsLoaded(std::string_view fullPath);

    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    bool IsOpen() const { return m_handle != nullptr; }

    // The address of the symbol of exactly that name; nullptr (and Error() set)
    // when the library is closed or does not export it.
    void *Symbol(const char *exactName);

    // The symbol as a function of the given pointer type, e.g.
    // Function<int (*)(const char *)>("name").
    template <typename FunctionPointer>
    FunctionPointer Function(const char *exactName)
    {
        static_assert(std::is_pointer_v<FunctionPointer> &&
                          std::is_function_v<std::remove_pointer_t<FunctionPointer>>,
                      "Function wants a pointer-to-function type");
        return reinterpret_cast<FunctionPointer>(Symbol(exactName));
    }

    // Lets go of the library (the loader unloads it once nobody else holds
    // it). Does nothing when already closed, so it is safe to call twice.
    void Close();

    // The loader's words for the last failure of this object; "" when none.
    const std::string &Error() const { return m_error; }

private:
    static DynamicLibrary Load(const std::string &name, std::string refusal);

    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace pv::platform
