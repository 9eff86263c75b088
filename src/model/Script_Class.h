#pragma once

#include "model/Support_Record.h"

#include <QString>

#include <memory>

namespace model {

// A script: a named piece of code in the scripting language, kept in the scripts resource list.
class CScript final : public CRecord {
 public:
  QString s_text;

  const QString& Text() const { return s_text; }
  void SetText(const QString& text) { s_text = text; }

  void Clear() override;
  void Assign(const CScript& obj);
  // Versions 400 and 800, which share one layout.
  bool LoadFromStream(CStream& str) override;
  // The same in executable form.
  bool SaveToStream(CStream& str, bool exemode) override;
  std::unique_ptr<CRecord> Clone() const override;
};

}  // namespace model
