#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <string>
#include <utility>

namespace pv::platform {
namespace {

// The loader's message for its last failure. dlerror hands it out only once,
// so it is read right after the call that failed.
std::string LoaderError(std::string_view fallback)
{
    const char *message = dlerror();
    return message ? std::string(message) : std::string(fallback);
}

// Why the name may not be handed to the loader at all; "" when it may.
std::string NameRefusal(const std::string &name)
{
    if (name.empty())
        return "no library file named";
    if (name.find('\0') != std::string::npos)
        return "the library path holds a NUL byte";
    return {};
}

// Why the path may not be handed to the loader; "" when it may.
std::string PathRefusal(const std::string &path)
{
    if (!NameRefusal(path).empty())
        return NameRefusal(path);
    if (path.front() != '/')
        return path + ": not a full path; only a full path is loaded";
    return {};
}

std::string SonameRefusal(const std::string &soname)
{
    if (!NameRefusal(soname).empty())
        return NameRefusal(soname);
    if (soname.find('/') != std::string::npos)
        return soname + ": not a library name; a system library is named without a folder";
    return {};
}

} // namespace

DynamicLibrary DynamicLibrary::Open(std::string_view fullPath)
{
    const std::string path(fullPath);
    return Load(path, PathRefusal(path));
}

DynamicLibrary DynamicLibrary::OpenSystemLibrary(std::string_view soname)
{
    const std::string name(soname);
    return Load(name, SonameRefusal(name));
}

DynamicLibrary DynamicLibrary::Load(const std::string &name, std::string refusal)
{
    DynamicLibrary library;
    library.m_error = std::move(refusal);
    if (!library.m_error.empty())
        return library;
    dlerror();
    library.m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.m_handle)
        library.m_error = LoaderError(name + ": cannot be loaded");
    return library;
}

bool DynamicLibrary::IsLoaded(std::string_view fullPath)
{
    const std::string path(fullPath);
    if (!PathRefusal(path).empty())
        return false;
    // RTLD_NOLOAD hands out a further reference to a loaded library only.
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void *DynamicLibrary::Symbol(const char *exactName)
{
    if (!m_handle) {
        m_error = "the library is not loaded";
        return nullptr;
    }
    dlerror();
    void *address = dlsym(m_handle, exactName);
    if (!address)
        m_error = LoaderError(std::string(exactName) + ": no such symbol");
    return address;
}

void DynamicLibrary::Close()
{
    void *handle = std::exchange(m_handle, nullptr);
    if (!handle)
        return;
    dlerror();
    if (dlclose(handle) != 0)
        m_error = LoaderError("the library could not be unloaded");
}

} // namespace pv::platform
