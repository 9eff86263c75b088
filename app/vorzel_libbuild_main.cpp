#include "behaviour/Library_Builder.h"
#include "script/Builtin_Names.h"

#include <QString>
#include <QStringList>

#include <cstdio>

// Compiles the readable sources of action libraries into ".lib" files at build time. Every
// broken rule is printed as "file:line: message" and fails the build.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: vorzel-libbuild OUTFOLDER SOURCE...\n", stderr);
    return 2;
  }
  QStringList sources;
  for (int i = 2; i < argc; ++i) {
    sources.append(QString::fromLocal8Bit(argv[i]));
  }
  QStringList errors;
  if (behaviour::BuildActionLibraries(sources, QString::fromLocal8Bit(argv[1]),
                                      script::BuiltinArgCount, errors)) {
    return 0;
  }
  for (const QString& error : errors) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  }
  return 1;
}
