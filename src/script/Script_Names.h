#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace model {
class CProject;
}

namespace script {

// The functions and constants of the extension packages a project uses. The packages supply
// them; until they do, no extension names exist.
class IExtensionNames {
 public:
  virtual ~IExtensionNames() = default;
  // The package function's id, when a package in use has a function of this name.
  virtual std::optional<std::int32_t> FindFunction(const QString& name) const = 0;
  // The declared argument count of a function id FindFunction gave.
  virtual std::int32_t FunctionArgCount(std::int32_t id) const = 0;
  virtual bool IsConstant(const QString& name) const = 0;
  // The help line of a function id FindFunction gave ("name(args)"); empty for none.
  virtual QString FunctionHelp(std::int32_t id) const = 0;
  // The lines of the "Functions and Constants from Extension Packages" window, unsorted.
  virtual QStringList HelpLines() const = 0;
  // The names of the constants, unsorted.
  virtual QStringList ConstantNames() const = 0;
};

// Installs the extension names lookups use (not owned; nullptr for none).
void SetExtensionNames(const IExtensionNames* names);
// The installed ones; nullptr while there are none.
const IExtensionNames* ExtensionNames();

// A function the code calls, of one of three kinds. The kind travels with the number, so a
// project with very many scripts never has one taken for an extension function.
struct RFunctionId {
  enum class Kind { Builtin, Script, Extension };
  Kind kind = Kind::Builtin;
  // The built-in table index, the script's index or the package function's id.
  std::int32_t index = 0;

  // The stored form: the index, 100000 + a script's index, 500000 + an extension id.
  std::int32_t Identifier() const;
  friend bool operator==(const RFunctionId&, const RFunctionId&) = default;
};
inline constexpr std::int32_t kScriptFunctionBase = 100000;
inline constexpr std::int32_t kExtensionFunctionBase = 500000;

// A name as the key of the names table: hashed with FNV-1a over its UTF-16 units, which for
// the short names of code is several times faster than the library's general string hash.
struct RNameKey {
  QStringView text;
  friend bool operator==(const RNameKey& a, const RNameKey& b) { return a.text == b.text; }
};
inline std::size_t qHash(const RNameKey& key, std::size_t seed = 0) {
  std::uint64_t hash = 14695981039346656037ULL ^ seed;
  for (const QChar c : key.text) {
    hash = (hash ^ c.unicode()) * 1099511628211ULL;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// What the names of a project mean to its code: the built-in names joined with the project's
// own (resources, scripts, trigger constants, user constants) and those of the extension
// packages in use. The project's names are indexed once and the index reused until any of them
// changes (model::NamesRevision), so a rename shows at the next lookup. Names compare exactly.
class CProjectNames {
 public:
  explicit CProjectNames(const model::CProject& project);

  // A built-in function first, then the project's script of that name (the lowest index), then
  // a function of an extension package in use.
  std::optional<RFunctionId> FindFunction(QStringView name) const;
  // A built-in's count (kAnyArgumentCount for any, kNoSuchFunction outside the table), any
  // number for a script, the declared count for an extension function.
  std::int32_t FunctionArgCount(const RFunctionId& id) const;
  // A built-in function or an extension function; scripts do not count.
  bool IsFunctionName(QStringView name) const;
  // A built-in constant, a user constant or an extension constant.
  bool IsConstantName(QStringView name) const;
  // The name of an existing resource of the nine kinds, a trigger's constant name, a built-in
  // constant or an extension constant; user constants do not count.
  bool IsValueName(QStringView name) const;

  // What a name of the project is, when several kinds share it the first of: an object, room,
  // sprite, sound or background; a script; a path, font or time line; a trigger's constant.
  // (This is the order in which the editor colours names.)
  enum class EProjectName : std::uint8_t { None, Resource, Script, TriggerConstant };
  EProjectName ProjectName(QStringView name) const;

 private:
  // What one name means, gathered from every table, so that a name in the checked text is
  // hashed once.
  struct REntry {
    std::int32_t builtinFunction = -1;
    // The lowest index of a script of the name.
    std::int32_t script = -1;
    bool builtinConstant = false;
    bool userConstant = false;
    EProjectName project = EProjectName::None;
  };
  const REntry* Find(QStringView name) const;
  void Refresh() const;

  const model::CProject& m_project;
  mutable std::optional<std::uint64_t> m_revision;
  // Copies of the project's names (sharing their text), which the table views; the built-in
  // names are viewed where the built-in tables keep them.
  mutable std::vector<QString> m_held;
  mutable QHash<RNameKey, REntry> m_table;
};

}  // namespace script
