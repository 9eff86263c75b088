#pragma once

#include "model/Support_Section.h"

#include <QString>

#include <vector>

namespace model {

class CStream;

// The user-defined constants: name and value pairs, values kept as typed. Names need not be
// unique. Keeps the section's changed flag and last-changed time.
class CConstants : public CSectionState {
 public:
  struct Constant {
    QString name;
    QString value;
    friend bool operator==(const Constant&, const Constant&) = default;
  };

  // Empties the list; the changed flag and time are left alone.
  void Clear();
  int Count() const;
  QString Name(int index) const;
  QString Value(int index) const;
  const std::vector<Constant>& All() const { return m_constants; }
  // Replaces every constant (from the editor, or from the settings of older files).
  void ReplaceAll(std::vector<Constant> constants);
  // Appends one, as older files list them inside the settings; marks nothing.
  void Append(const QString& name, const QString& value);

  // The section: version 800, the count, the pairs, and the time unless in executable form.
  // The reader fails on any other version; it sets the time to now when the file has none.
  bool ReadSection(CStream& str, bool exemode = false);
  void WriteSection(CStream& str, bool exemode) const;

 private:
  std::vector<Constant> m_constants;
};

}  // namespace model
