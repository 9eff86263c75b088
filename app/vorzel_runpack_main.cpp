// Packs the stripped runner into the program's "rundata" and "dxdata" while building, and writes
// the header that tells the writer the packed data's checksum. Not installed.
//
//   vorzel-runpack RUNNER_ELF RUNDATA DXDATA HEADER

#include "build/Runner_Image.h"
#include "model/Settings_Class.h"
#include "platform/Support_TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

int Fail(const QString& message) {
  QTextStream(stderr) << "vorzel-runpack: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    return Fail(QStringLiteral("usage: vorzel-runpack RUNNER_ELF RUNDATA DXDATA HEADER"));
  }
  QFile elfFile(args[1]);
  if (!elfFile.open(QIODevice::ReadOnly)) {
    return Fail(QStringLiteral("cannot read ") + args[1]);
  }
  const QByteArray elf = elfFile.readAll();
  const build::RRunnerLayout layout = build::BuiltRunnerLayout();
  QString error;
  const std::optional<std::int32_t> checkSum = build::PackRunnerFiles(
      elf, model::CGameSettings::DefaultGameIcon(), layout, args[2], args[3], error);
  if (!checkSum) {
    return Fail(error);
  }
  const QByteArray header =
      QStringLiteral(
          "#pragma once\n\n// Written by vorzel-runpack: the checksum of the \"rundata\" it "
          "packed.\n"
          "#include <cstdint>\n\nnamespace build {\ninline constexpr std::int32_t "
          "kRunnerDataCheckSum = %1;\n}  // namespace build\n")
          .arg(*checkSum)
          .toUtf8();
  // The same header is left alone, so the writer is not compiled again for nothing.
  QFile existing(args[4]);
  const bool same = existing.open(QIODevice::ReadOnly) && existing.readAll() == header;
  if (!same && !platform::WriteWholeFile(args[4], header)) {
    return Fail(QStringLiteral("cannot write ") + args[4]);
  }
  QTextStream(stdout) << "runner " << elf.size() << " bytes of " << layout.AreaStart()
                      << "; rundata checksum " << *checkSum << '\n';
  return 0;
}
