#include "behaviour/Extension_Class.h"
#include "model/Support_Stream.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads arbitrary bytes as an extension package file, as installing one does. A package read
// whole must save as an installed record that loads back with the same bytes. A crash, a
// sanitizer report, a hang or an exception is a finding. Seed it with ".vex" files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  behaviour::RPackageFile file;
  if (behaviour::ReadPackageFile(bytes, file) != behaviour::PackageFileResult::Read) {
    return 0;
  }
  model::CStream saved;
  file.package.SaveToStream(saved);
  saved.SetPosition(0);
  behaviour::CExtensionPackage again;
  std::int32_t funcid = 0;
  if (!again.LoadFromStream(saved, funcid)) {
    std::abort();
  }
  model::CStream resaved;
  again.SaveToStream(resaved);
  if (resaved.Bytes() != saved.Bytes()) {
    std::abort();
  }
  return 0;
}
