#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Text files a user picks (code, constants) larger than this are refused rather than read.
inline constexpr qint64 kMaxUserTextFile = qint64{64} * 1024 * 1024;

// The text of bytes from a text file: UTF-8 (a byte-order mark dropped) when they are valid
// UTF-8, else the Windows code page older files are written in.
QString DecodeTextFile(QByteArray bytes);

// Reads and decodes a text file the user chose. Reads with a bound, since a device file reports
// no size and never ends. On failure the user is told ("Cannot read the file X." or "The file X
// is larger than 64 MB and is not loaded.") and nothing comes back.
std::optional<QString> ReadUserTextFile(const QString& fileName);

}  // namespace platform
