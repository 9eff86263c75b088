#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Files a user picks to read (code, constants, pages) larger than this are refused rather than
// read.
inline constexpr qint64 kMaxUserFile = qint64{64} * 1024 * 1024;

// The text of bytes from a text file: UTF-8 (a byte-order mark dropped) when they are valid
// UTF-8, else the Windows code page older files are written in.
QString DecodeTextFile(QByteArray bytes);

// Reads a file the user chose whole, with a bound, since a device file reports no size and never
// ends. On failure the user is told ("Cannot read the file X." or "The file X is larger than 64
// MB and is not loaded.") and nothing comes back.
std::optional<QByteArray> ReadUserFile(const QString& fileName);

// Reads and decodes a text file the user chose, as ReadUserFile reads it.
std::optional<QString> ReadUserTextFile(const QString& fileName);

// Writes `bytes` as the whole file: into a temporary file beside it, moved into place only
// when everything was written, so a failure leaves the old file as it was. False on failure.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes);

}  // namespace platform
