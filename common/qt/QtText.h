#pragma once

#include <QString>

#include <string>
#include <string_view>

// Where the program's texts cross into Qt and back: the core keeps UTF-8 in
// std::string, Qt shows QStrings. Every such crossing goes through these two.
namespace pv {

inline QString QtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string Utf8Text(const QString &text)
{
    return text.toStdString();
}

// Takes out every character XML cannot hold (control characters but tab, line
// feed and carriage return; U+FFFE, U+FFFF; a surrogate without its other
// half), which no stored text may carry; how many went.
qsizetype DropNonXmlCharacters(QString &text);

} // namespace pv
