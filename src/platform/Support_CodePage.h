#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Texts in Windows code pages, as older files and programs store them. 1252 is the default and
// has its own exact table; 0 means the default and 65001 is UTF-8. Any other code page number n
// goes through the system's converter as "CPn" (1250, 1251, 932, 936, 949, 950, 874, 437...);
// one it does not know is read and written as 1252.
//
// Undecodable bytes become U+FFFD. A character the code page cannot hold becomes one '?', the
// default character Windows writes; there is no best-fit substitution (no 'a' for 'ā').
QString FromCodePage(const QByteArray& bytes, int codePage = 1252);
QByteArray ToCodePage(const QString& text, int codePage = 1252);

// Whether `codePage` is converted as itself rather than as 1252.
bool IsCodePageAvailable(int codePage);

}  // namespace platform
