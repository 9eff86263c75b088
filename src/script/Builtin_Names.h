#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace script {

// A function that takes any number of arguments.
inline constexpr std::int32_t kAnyArgumentCount = -1;
// The argument count asked of an index outside the function table.
inline constexpr std::int32_t kNoSuchFunction = -100;

// The vocabulary of the scripting language as the environment knows it without running it.
// Filled once, on first use, and never changed afterwards; names compare exactly, case and all.
// The built-in variables, constants and keywords join these tables with the code checker.
class CBuiltinNames {
 public:
  static constexpr std::int32_t kMaxFunctions = 2000;

  // Appends. A full table shows "INTERNAL ERROR: Adding too many functions" and adds nothing.
  void AddFunction(const QString& name, std::int32_t argcount);

  std::int32_t FunctionCount() const { return static_cast<std::int32_t>(m_functions.size()); }
  // "non-existing function" outside the table.
  QString FunctionName(std::int32_t index) const;
  // The table index of the first entry of the name; a function's identifier is its index.
  std::optional<std::int32_t> FindFunction(const QString& name) const;
  // kAnyArgumentCount for a function taking any number, kNoSuchFunction outside the table.
  std::int32_t FunctionArgCount(std::int32_t index) const;

 private:
  struct TFunction {
    QString name;
    std::int32_t argcount = 0;
  };
  std::vector<TFunction> m_functions;
  // Only the first entry of a name is ever found.
  QHash<QString, std::int32_t> m_firstIndex;
};

// Registers the language's own functions into `names`.
void RegisterBuiltinFunctions(CBuiltinNames& names);

// The process-wide tables, registered on first use.
const CBuiltinNames& BuiltinNames();

// The argument count of the built-in function of that name in the process-wide table, none
// when the language has no such function.
std::optional<std::int32_t> BuiltinArgCount(const QString& name);

// An ASCII letter or "_", then ASCII letters, digits and "_"; never empty.
bool IsValidName(const QString& name);

}  // namespace script
