#include "model/Project.h"
#include "script/Code_Check.h"
#include "script/Script_Names.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The first byte picks the entry point (the code check or the expression check), the rest is
// the text as UTF-8. A crash, a sanitizer report, a hang or an error placed outside the text is
// a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  static const model::CProject project;
  static const script::CProjectNames names(project);
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const bool valid = (data[0] & 1) != 0 ? script::CheckExpression(text, names)
                                        : script::CheckCode(text, names);
  if (!valid && (script::ErrorLine() < 1 || script::ErrorColumn() < 0 ||
                 script::ErrorColumn() > text.size() || script::ErrorMessage().isEmpty())) {
    __builtin_trap();
  }
  return 0;
}
