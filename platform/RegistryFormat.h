#pragma once

#include "platform/RegistryTree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text form of a hive, meant to be read and edited by hand:
//
//   ; comment lines start with ";"
//   [\SOFTWARE\Brennik\Plotvane]
//   "pos"=sz:"0,0,1040,1920,"
//   "DCTs"=dword:1
//   "langs"=multi:"en_US","en_GB"
//   ""=sz:"the key's unnamed value"
//
// A "[\path]" line opens a key (and its parents); the value lines below it
// belong to it. "sz" is text, "dword" an unsigned decimal number (up to 64
// bits), "multi" a list of texts, possibly empty ("multi:"). Inside quotes
// \\ \" \n \r \t and \xHH stand for a backslash, a quote, the control
// characters and any other byte; everything else, UTF-8 included, is as is
// (a text that is not UTF-8 has all its high bytes written as \xHH, so the file
// stays UTF-8). Blank lines and blanks around the tokens are ignored. A file
// that is not valid UTF-8, edited by hand in an 8-bit editor, is read as
// Windows-1252.
namespace pv::platform {

// Keys nest at most this deep, as in the Windows registry. Every key line spells
// its whole path, so a deeper tree would grow the written file with the square
// of its depth, and the tree is walked recursively.
inline constexpr std::size_t kMaxKeyDepth = 512;

std::string FormatHive(const RegistryKey &root);

// The hive written in `text`; nothing when the text is malformed, with the
// line and the fault in `problem` ("line 4: a value before any [key] line").
std::optional<RegistryKey> ParseHive(std::string_view text, std::string *problem);

} // namespace pv::platform
