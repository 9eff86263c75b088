/*
 * Splits stored file names by position alone. NameStart finds where the name begins, after the
 * last '\' or '/' or else past a drive letter, and ExtensionStart accepts the last dot only from
 * that point on. Every public function except ExtractFileDrive cuts the string at these two
 * positions, so they agree on each input. ExtractFileDrive scans separately for drives and network
 * shares.
 */
#include "platform/Support_FileName.h"

namespace platform {

namespace {

bool IsSeparator(QChar c) {
  return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

bool HasDrive(const QString& fileName) {
  if (fileName.size() < 2 || fileName[1] != QLatin1Char(':')) {
    return false;
  }
  const char16_t letter = fileName[0].unicode();
  return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

// Where the name part begins: after the last separator, else after the drive.
qsizetype NameStart(const QString& fileName) {
  for (qsizetype i = fileName.size(); i > 0; --i) {
    if (IsSeparator(fileName[i - 1])) {
      return i;
    }
  }
  // With no separator a drive still ends the folder part: "C:b.txt" gives 2, so the name is
  // "b.txt" and the path "C:".
  return HasDrive(fileName) ? 2 : 0;
}

// The position of the extension's dot, or -1.
qsizetype ExtensionStart(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot before the name start belongs to a folder: in "a.b\c" the dot is at 1 and the name
  // starts at 4, so there is no extension.
  return dot >= NameStart(fileName) ? dot : -1;
}

}  // namespace

QString ExtractFileName(const QString& fileName) {
  return fileName.mid(NameStart(fileName));
}

QString ExtractFilePath(const QString& fileName) {
  return fileName.left(NameStart(fileName));
}

QString ExtractFileExt(const QString& fileName) {
  const qsizetype dot = ExtensionStart(fileName);
  return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
  const qsizetype dot = ExtensionStart(fileName);
  return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString ExtractFileDrive(const QString& fileName) {
  if (HasDrive(fileName)) {
    return fileName.left(2);
  }
  if (fileName.size() < 2 || !IsSeparator(fileName[0]) || !IsSeparator(fileName[1])) {
    return QString();
  }
  // "\\server\share": up to the separator that follows the share's name.
  int separators = 0;
  // For "\\srv\sh\x" the separators at 5 and 8 are counted, and the second cuts the result to
  // "\\srv\sh"; with fewer than two, the whole name is returned.
  for (qsizetype i = 2; i < fileName.size(); ++i) {
    if (IsSeparator(fileName[i]) && ++separators == 2) {
      return fileName.left(i);
    }
  }
  return fileName;
}

bool SameFileExt(const QString& fileName, const QString& extension) {
  return ExtractFileExt(fileName).compare(extension, Qt::CaseInsensitive) == 0;
}

}  // namespace platform
