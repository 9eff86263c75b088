#pragma once

#include "script/Script_Names.h"

namespace behaviour {
class CPackageTable;
}

namespace script {

// The code tools' view of the functions and constants of the packages a project uses, answered
// by the package table's index (one hash lookup a name, never a scan).
class CPackageNames final : public IExtensionNames {
 public:
  explicit CPackageNames(const behaviour::CPackageTable& table) : m_table(table) {}

  std::optional<std::int32_t> FindFunction(const QString& name) const override;
  std::int32_t FunctionArgCount(std::int32_t id) const override;
  bool IsConstant(const QString& name) const override;
  QString FunctionHelp(std::int32_t id) const override;
  QStringList HelpLines() const override;
  QStringList ConstantNames() const override;

 private:
  const behaviour::CPackageTable& m_table;
};

// Makes the program's package table the source of extension names for the code tools.
void InstallPackageNames();

}  // namespace script
