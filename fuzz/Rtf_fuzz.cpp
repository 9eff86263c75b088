#include "model/Support_Rtf.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The input is a stored page. A crash, a sanitizer report, a hang, or our own writing of what
// was read not coming back as the same bytes (or with anything lost) is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const model::RRtfDocument read =
      model::ReadRtf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (read.document == nullptr) {
    __builtin_trap();
  }
  const QByteArray written = model::WriteRtf(*read.document);
  const model::RRtfDocument again = model::ReadRtf(written);
  if (!again.lost.isEmpty() || model::WriteRtf(*again.document) != written) {
    __builtin_trap();
  }
  return 0;
}
