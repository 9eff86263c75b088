#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace model {
class CProject;
}

namespace behaviour {

// A JSON value whose object members keep the order they were added in (QJsonObject sorts them),
// so that a dump reads in the order of the records it shows.
class TDumpValue {
 public:
  enum class Type { kNull, kBoolean, kInteger, kReal, kString, kArray, kObject };

  static TDumpValue Null() { return TDumpValue(Type::kNull); }
  static TDumpValue Boolean(bool value);
  static TDumpValue Integer(std::int64_t value);
  static TDumpValue Real(double value);
  static TDumpValue String(const QString& value);
  static TDumpValue Array() { return TDumpValue(Type::kArray); }
  static TDumpValue Object() { return TDumpValue(Type::kObject); }

  Type GetType() const { return m_type; }

  // Appends to an array / a member to an object; returns this value for chaining.
  TDumpValue& Append(TDumpValue item);
  TDumpValue& Add(const QString& key, TDumpValue value);

  // Array items or object members, in order.
  int Count() const { return static_cast<int>(m_items.size()); }
  const TDumpValue& At(int index) const { return m_items[static_cast<std::size_t>(index)]; }
  const QStringList& Keys() const { return m_keys; }
  // The member of that key; nullptr when there is none or this is no object.
  const TDumpValue* Member(const QString& key) const;

  // Two spaces of indentation per level, one member or item a line, "key": value, empty arrays
  // and objects as [] and {}, a newline at the end. Reals are written with 17 significant digits,
  // so that equal doubles always give equal text and the text reads back as the same double;
  // JSON has no NaN or infinity, so those are written as the strings "NaN", "Infinity" and
  // "-Infinity". Text is UTF-8; a lone surrogate, which UTF-8 cannot carry, is escaped.
  QByteArray ToJson() const;

 private:
  explicit TDumpValue(Type type) : m_type(type) {}
  void Write(QByteArray& out, int depth) const;

  Type m_type;
  bool m_boolean = false;
  std::int64_t m_integer = 0;
  double m_real = 0;
  QString m_string;
  QStringList m_keys;
  std::vector<TDumpValue> m_items;
};

// The whole project as one JSON object, for comparing two projects with a text diff.
//
// Sections come in the order of the project file: gameId, guid, settings, triggers, constants,
// the nine resource lists (sounds, sprites, backgrounds, paths, scripts, fonts, timelines,
// objects, rooms), lastInstanceId, lastTileId, includedFiles, extensions, gameInfo and tree.
// Every field is listed under its name in the code, in the order the record declares it. A
// resource list holds every slot, null for an empty one, else the name and the record. Pictures
// become their width, height and the SHA-256 of their pixels (a TBitmap32's bytes as held, blue,
// green, red, alpha; a QImage's in its ARGB32 form), byte blocks their size and SHA-256.
//
// Two projects holding the same model dump to the same text whichever file version they were read
// from; see the .cpp for what is left out so.
TDumpValue DumpProjectValue(const model::CProject& project);
QByteArray DumpProject(const model::CProject& project);

}  // namespace behaviour
