#include "script/Help_Source.h"

#include <QString>
#include <QStringList>

#include <cstdio>

// Builds the editor's help names from their readable source at build time. Every broken rule
// is printed as "file:line: message" and fails the build, so that a wrong argument list never
// reaches the completion list.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vorzel-fnamesbuild OUTFILE SOURCE\n", stderr);
    return 2;
  }
  QStringList errors;
  if (script::WriteHelpNamesFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]),
                                 errors)) {
    return 0;
  }
  for (const QString& error : errors) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  }
  return 1;
}
