#pragma once

#include <QString>

namespace platform {

// Splitting of stored file names, which may be Windows paths: '\' and '/' both separate folders,
// and a leading drive ("C:") ends the folder part as a separator would. A ':' elsewhere is part
// of a name, as it may be on Linux.

// The name after the last separator: "C:\a\b.txt" gives "b.txt".
QString ExtractFileName(const QString& fileName);
// Everything up to and including the last separator: "C:\a\b.txt" gives "C:\a\"; "" when none.
QString ExtractFilePath(const QString& fileName);
// From the last '.' of the name part on, the dot included: "a.b\c.tar.gz" gives ".gz", and
// "a.b\c" gives "". A name that starts with its only dot (".cfg") is all extension.
QString ExtractFileExt(const QString& fileName);
// `fileName` with its extension replaced by `extension` (which brings its own dot), or with
// `extension` appended when there is none; an empty `extension` removes it.
QString ChangeFileExt(const QString& fileName, const QString& extension);
// "C:" for a name on a drive, "\\server\share" for a network name, otherwise "".
QString ExtractFileDrive(const QString& fileName);
// Whether the extension of `fileName` is `extension` ignoring case: "a.PNG" has ".png".
bool SameFileExt(const QString& fileName, const QString& extension);

}  // namespace platform
