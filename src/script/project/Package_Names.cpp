/*
 * Adapts the program's package table to the interface the code tools use to ask about extension
 * names. Each method forwards one call to the table, which is held by reference.
 */
#include "script/project/Package_Names.h"

#include "behaviour/Extension_Packages.h"

namespace script {

std::optional<std::int32_t> CPackageNames::FindFunction(const QString& name) const {
  const std::int32_t id = m_table.ExtensionFunctionId(name);
  // Any negative id from the table means there is no such function; zero is a valid id.
  return id >= 0 ? std::optional<std::int32_t>(id) : std::nullopt;
}

std::int32_t CPackageNames::FunctionArgCount(std::int32_t id) const {
  return m_table.ExtensionFunctionArgCount(id);
}

bool CPackageNames::IsConstant(const QString& name) const {
  return m_table.IsExtensionConstant(name);
}

QString CPackageNames::FunctionHelp(std::int32_t id) const {
  return m_table.ExtensionFunctionHelp(id);
}

QStringList CPackageNames::HelpLines() const {
  return m_table.ExtensionHelpLines();
}

QStringList CPackageNames::ConstantNames() const {
  return m_table.ExtensionConstantNames();
}

void InstallPackageNames() {
  // Built once, on the first call; later calls register the same object again.
  static const CPackageNames names(behaviour::ExtensionPackages());
  SetExtensionNames(&names);
}

}  // namespace script
