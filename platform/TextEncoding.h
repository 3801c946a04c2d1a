#pragma once

#include <string>
#include <string_view>

// Text read from files is UTF-8 everywhere; a file that is not valid UTF-8 was
// written by an 8-bit Windows editor and is read as Windows-1252.
namespace pv::platform {

bool IsValidUtf8(std::string_view bytes);

std::string Windows1252ToUtf8(std::string_view bytes);

// The bytes unchanged when they are valid UTF-8, else converted from Windows-1252.
std::string TextFromFileBytes(std::string_view bytes);

} // namespace pv::platform
