#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace script {

// A function that takes any number of arguments.
inline constexpr std::int32_t kAnyArgumentCount = -1;
// The argument count asked of an index outside the function table.
inline constexpr std::int32_t kNoSuchFunction = -100;

struct RBuiltinFunction {
  const char* name;
  std::int32_t argcount;
};

// The function table is registered group by group, in the order of FunctionGroups(); a
// function's identifier is its place in that order, so the order is part of the contract.
struct RFunctionGroup {
  const char* caption;
  std::span<const RBuiltinFunction> functions;
};

inline constexpr std::size_t kFunctionGroupCount = 14;

const std::array<RFunctionGroup, kFunctionGroupCount>& FunctionGroups();

// The vocabulary of the scripting language as the environment knows it without running it.
// Filled once, on first use, and never changed afterwards; names compare exactly, case and all.
// Names only: the values of constants and what functions do belong to the game runner.
class CBuiltinNames {
 public:
  static constexpr std::int32_t kMaxFunctions = 2000;
  static constexpr std::int32_t kMaxVariables = 1000;

  // Appends. A full table shows "INTERNAL ERROR: Adding too many functions" and adds nothing.
  void AddFunction(const QString& name, std::int32_t argcount);
  // Append. A full table shows "INTERNAL ERROR: Adding too many global variables" (or "local
  // variables") and adds nothing.
  void AddGlobalVariable(const QString& name);
  void AddLocalVariable(const QString& name);
  // Appends; the constant table has no limit.
  void AddConstant(const QString& name);

  std::int32_t FunctionCount() const { return static_cast<std::int32_t>(m_functions.size()); }
  std::int32_t GlobalVariableCount() const { return m_globalVariables.Count(); }
  std::int32_t LocalVariableCount() const { return m_localVariables.Count(); }
  std::int32_t ConstantCount() const { return m_constants.Count(); }
  // The keywords are the language's own, the same in every table: nothing registers them.
  std::int32_t KeywordCount() const;

  // "non-existing function" outside the table.
  QString FunctionName(std::int32_t index) const;
  // "non-existing variable" outside the table.
  QString GlobalVariableName(std::int32_t index) const;
  QString LocalVariableName(std::int32_t index) const;
  // Empty outside the table.
  QString ConstantName(std::int32_t index) const;
  QString KeywordName(std::int32_t index) const;
  // The names of entries inside the tables, as views of the tables' own strings, which never
  // change.
  QStringView FunctionNameView(std::int32_t index) const {
    return m_functions[static_cast<std::size_t>(index)].name;
  }
  QStringView ConstantNameView(std::int32_t index) const {
    return m_constants.names[static_cast<std::size_t>(index)];
  }

  // The table index of the first entry of the name; a function's identifier is its index.
  std::optional<std::int32_t> FindFunction(QStringView name) const;
  // kAnyArgumentCount for a function taking any number, kNoSuchFunction outside the table.
  std::int32_t FunctionArgCount(std::int32_t index) const;

  // A name may be in more than one table: "path_scale" is a function and a local variable,
  // "self" a keyword and a constant.
  bool IsBuiltinFunction(QStringView name) const { return m_firstIndex.contains(name); }
  bool IsGlobalVariable(QStringView name) const { return m_globalVariables.Contains(name); }
  bool IsLocalVariable(QStringView name) const { return m_localVariables.Contains(name); }
  bool IsBuiltinConstant(QStringView name) const { return m_constants.Contains(name); }
  bool IsKeyword(QStringView name) const;

 private:
  struct TFunction {
    QString name;
    std::int32_t argcount = 0;
  };
  // The list serves lookups by index, the set lookups by name. The set views the list's
  // strings, which are never changed, so that a name in the checked text is looked up without
  // a copy (a copy of the tables shares the strings, so the views stay valid).
  struct TNames {
    std::vector<QString> names;
    QSet<QStringView> set;

    std::int32_t Count() const { return static_cast<std::int32_t>(names.size()); }
    void Add(const QString& name) {
      names.push_back(name);
      set.insert(names.back());
    }
    bool Contains(QStringView name) const { return set.contains(name); }
    QString At(std::int32_t index, const QString& outside) const {
      return index >= 0 && index < Count() ? names[static_cast<std::size_t>(index)] : outside;
    }
  };

  std::vector<TFunction> m_functions;
  // Only the first entry of a name is ever found. Views of the names in m_functions.
  QHash<QStringView, std::int32_t> m_firstIndex;
  TNames m_globalVariables;
  TNames m_localVariables;
  TNames m_constants;
};

// Registers the language's functions, global and local variables and constants into `names`.
void RegisterBuiltinNames(CBuiltinNames& names);

// The process-wide tables, registered on first use.
const CBuiltinNames& BuiltinNames();

// The argument count of the built-in function of that name in the process-wide table, none
// when the language has no such function.
std::optional<std::int32_t> BuiltinArgCount(QStringView name);

// An ASCII letter or "_", then ASCII letters, digits and "_"; never empty.
bool IsValidName(const QString& name);

}  // namespace script
