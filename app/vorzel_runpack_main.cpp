// Packs the stripped runner into the program's "rundata" and "dxdata" while building, and writes
// the header that tells the writer the packed data's checksum. Not installed.
//
//   vorzel-runpack RUNNER_ELF RUNDATA DXDATA HEADER

#include "build/Runner_Image.h"
#include "model/Settings_Class.h"
#include "model/Support_Stream.h"
#include "platform/Support_TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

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
  const std::optional<QByteArray> image =
      build::BuildRunnerImage(elf, model::CGameSettings::DefaultGameIcon(), layout, error);
  if (!image) {
    return Fail(error);
  }
  model::CStream rundata;
  rundata.WriteStreamC(model::CStream(image->constData(), static_cast<std::size_t>(image->size())));
  if (!rundata.SaveToFile(args[2])) {
    return Fail(QStringLiteral("cannot write ") + args[2]);
  }
  if (!platform::WriteWholeFile(args[3], build::DxDataBlock(elf))) {
    return Fail(QStringLiteral("cannot write ") + args[3]);
  }
  const QString header =
      QStringLiteral(
          "#pragma once\n\n// Written by vorzel-runpack: the checksum of the \"rundata\" it "
          "packed.\n"
          "#include <cstdint>\n\nnamespace build {\ninline constexpr std::int32_t "
          "kRunnerDataCheckSum = %1;\n}  // namespace build\n")
          .arg(rundata.CheckSum());
  if (!platform::WriteWholeFile(args[4], header.toUtf8())) {
    return Fail(QStringLiteral("cannot write ") + args[4]);
  }
  QTextStream(stdout) << "runner " << elf.size() << " bytes of " << layout.AreaStart()
                      << "; rundata checksum " << rundata.CheckSum() << '\n';
  return 0;
}
