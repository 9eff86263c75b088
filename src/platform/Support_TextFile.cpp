/*
 * Reads and writes text files. ReadUserFile loads bytes under a size cap and reports failures
 * through the current Ui. DecodeTextFile chooses the encoding and TextLines splits the result.
 * EncodeTextLines and WriteWholeFile take the opposite path.
 */
#include "platform/Support_TextFile.h"

#include "platform/Platform_Ui.h"
#include "platform/Support_CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {

QString DecodeTextFile(QByteArray bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    auto utf16 = QStringDecoder(
        bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
        QStringDecoder::Flag::Stateless);
    // The mark decides the byte order and is dropped, and UTF-16 text never reaches the 1252
    // fallback below.
    return utf16(bytes.mid(2));
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);
  }
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Stateless decoding judges the whole buffer at once. Any invalid sequence sets hasError(), and
  // then the same bytes, with any UTF-8 mark already removed, are read again as 1252.
  QString text = decoder(bytes);
  if (decoder.hasError()) {
    text = FromCodePage(bytes, 1252);
  }
  return text;
}

QStringList TextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
      continue;
    }
    lines.push_back(text.mid(start, i - start));
    // CR followed by LF is one break: for "a\r\nb" the LF is skipped, so only "a" and "b" come
    // out, with no empty line between them.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      ++i;
    }
    start = i + 1;
  }
  // Text that ends in a break leaves start at the end, so no empty last line is added; empty text
  // gives no lines.
  if (start < text.size()) {
    lines.push_back(text.mid(start));
  }
  return lines;
}

QByteArray EncodeTextLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

std::optional<QByteArray> ReadUserFile(const QString& fileName) {
  Ui& ui = Ui::Current();
  const auto cannotRead = [&] {
    ui.Message(QStringLiteral("Cannot read the file ") + fileName + QLatin1Char('.'),
               Ui::MessageKind::Error);
    return std::nullopt;
  };
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return cannotRead();
  }
  // Reading one byte past the cap tells an oversized file, or a device that never ends, from one
  // exactly at the cap, without relying on size().
  const QByteArray bytes = file.read(kMaxUserFile + 1);
  if (bytes.size() > kMaxUserFile) {
    ui.Message(QStringLiteral("The file ") + fileName +
                   QStringLiteral(" is larger than 64 MB and is not loaded."),
               Ui::MessageKind::Error);
    return std::nullopt;
  }
  // An error during the read counts as unreadable even when some bytes came back.
  if (file.error() != QFileDevice::NoError) {
    return cannotRead();
  }
  return bytes;
}

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  // Short-circuiting runs commit() only after a complete write; QSaveFile discards an uncommitted
  // temporary file when it is destroyed.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QString> ReadUserTextFile(const QString& fileName) {
  std::optional<QByteArray> bytes = ReadUserFile(fileName);
  if (!bytes) {
    return std::nullopt;
  }
  return DecodeTextFile(std::move(*bytes));
}

}  // namespace platform
