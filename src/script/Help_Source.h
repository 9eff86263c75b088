#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace script {

class CBuiltinNames;

// The readable source of the editor's help names (data/fnames-src/functions.txt): one
// built-in function a line as name(arg1,arg2,...) with argument names of our own, no blanks;
// a function taking any number of arguments ends its list with "...". Empty lines and lines
// starting with "#" are skipped.
//
// Returns the whole "fnames" file the editor reads for its completion list and argument help:
// the function lines of the source in their order, then every global and instance variable of
// `names` as "name*", then every constant as "name#". Fails, with one line of `errors` per
// finding ("path:line: message", or "path: message" for the functions missing from the
// source), when the source leaves out a function of the table, names one the table lacks or
// names one twice, gives a wrong number of arguments, or has a malformed line.
std::optional<QString> BuildHelpNames(const QString& path, const QString& text,
                                      const CBuiltinNames& names, QStringList& errors);
// The same against the language's own tables.
std::optional<QString> BuildHelpNames(const QString& path, const QString& text,
                                      QStringList& errors);

// Reads `sourcePath` (UTF-8) and, only when it builds without errors, writes the result to
// `outPath` in UTF-8, replacing the file whole. False with `errors` filled otherwise.
bool WriteHelpNamesFile(const QString& sourcePath, const QString& outPath, QStringList& errors);

}  // namespace script
