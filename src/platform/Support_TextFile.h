#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Files a user picks to read (code, constants, pages) larger than this are refused rather than
// read.
inline constexpr qint64 kMaxUserFile = qint64{64} * 1024 * 1024;

// The program's one rule for text files. Reading: a UTF-16 byte-order mark reads the file as
// UTF-16; otherwise UTF-8 (its mark dropped) when the bytes are valid UTF-8, else Windows-1252,
// the code page older files are written in. Lines end at CR LF, LF or a lone CR, and a final
// line break starts no empty line. Writing: UTF-8 without a mark, every line ending in CR LF.
QString DecodeTextFile(QByteArray bytes);
QStringList TextLines(const QString& text);
QByteArray EncodeTextLines(const QStringList& lines);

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
