#pragma once

#include "model/Support_Record.h"
#include "model/Support_Section.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace model {

// A user-defined event: code checks the condition every step and objects react through the
// trigger's event, numbered by the trigger's index.
class CTrigger final : public CRecord {
 public:
  // When in the step the condition is checked. The stored numbers put the middle first.
  enum Moment : std::int32_t { kMiddleOfStep = 0, kBeginOfStep = 1, kEndOfStep = 2 };

  QString i_name;
  QString i_condition;
  // The constant by which code refers to the trigger's event.
  QString i_constname;
  std::int32_t i_moment = kMiddleOfStep;

  void Clear() override;
  void Assign(const CTrigger& obj);
  // Version 800 only.
  bool LoadFromStream(CStream& str) override;
  // The same in executable form.
  bool SaveToStream(CStream& str, bool exemode) override;
  std::unique_ptr<CRecord> Clone() const override;
};

// The triggers of a project. A deleted trigger leaves an empty slot and slots are never reused,
// so a trigger keeps its index, and with it the number of its event, for the life of the project.
// Keeps the section's changed flag and last-changed time.
class CTriggerList : public CSectionState {
 public:
  CTriggerList() = default;
  // Deep copies, empty slots included: the trigger editor's snapshot to go back to.
  CTriggerList(const CTriggerList& other);
  CTriggerList& operator=(const CTriggerList& other);
  CTriggerList(CTriggerList&&) noexcept = default;
  CTriggerList& operator=(CTriggerList&&) noexcept = default;

  // Appends a cleared trigger named "Trigger" + its index and marks the section changed.
  int Add();
  // Empties the slot and marks the section changed; false for an invalid or empty slot.
  bool Delete(int index);
  // Slots, empty ones included.
  int Count() const;
  bool Exists(int index) const;
  // Null for an empty slot or an invalid index.
  CTrigger* Get(int index) const;
  // "<Deleted>" for an empty slot or an invalid index.
  QString NameOf(int index) const;
  // The lowest index of an existing trigger whose name, or constant name, is exactly `name`;
  // -1 when there is none and for an empty `name`.
  int Find(const QString& name) const;
  int FindByConstName(const QString& name) const;
  // Removes every slot; the changed flag and time are left alone.
  void Clear();

  // The section: version 800, the slot count, per slot a compressed sub-stream holding the
  // exists flag and the trigger, then the time unless in executable form. The reader fails on
  // any other version or a trigger it cannot read, leaving the list as it was; on success the
  // list is replaced and the changed flag cleared.
  bool ReadSection(CStream& str, bool exemode = false);
  void WriteSection(CStream& str, bool exemode) const;

  // A trigger file holds the existing triggers only, so it loads back without empty slots.
  // False when the file cannot be written.
  bool SaveTriggerFile(const QString& fileName) const;
  // Appends the file's triggers as new ones, keeping their names. A file of another version
  // shows "File is not created with the correct version of Vorzel." and fails; an unreadable or
  // damaged one fails without a message. On failure nothing is appended.
  bool LoadTriggerFile(const QString& fileName);

 private:
  using Slots = std::vector<std::unique_ptr<CTrigger>>;
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  int FindBy(QString CTrigger::*field, const QString& text) const;

  Slots m_slots;
};

}  // namespace model
