#pragma once

#include "model/Support_Record.h"
#include "platform/Support_DateTime.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace model {

class CStream;

// The kind numbers stored in files. 5 is not used.
enum ResourceKind : int {
  kKindObjects = 1,
  kKindSprites = 2,
  kKindSounds = 3,
  kKindRooms = 4,
  kKindBackgrounds = 6,
  kKindScripts = 7,
  kKindPaths = 8,
  kKindFonts = 9,
  kKindGameInfo = 10,
  kKindSettings = 11,
  kKindTimeLines = 12,
  kKindExtensions = 13,
};

// The caption of a kind's top-level tree entry ("Sprites"), empty for an unknown kind.
QString KindCaption(int kind);
// The start of a new resource's name ("sprite"), empty for the single entries.
QString KindPrefix(int kind);
// Whether the kind has a resource list (the nine resource kinds).
bool IsResourceKind(int kind);

// The slots of one resource kind. A deleted resource leaves an empty slot and slots are never
// reused, so an index names the same resource for the life of the project and every reference
// between resources can be an index.
class CResourceList {
 public:
  using Factory = std::function<std::unique_ptr<CRecord>()>;

  // Without a factory the kind's records cannot be made here yet: the list holds empty slots
  // only, Add fails, and reading a file that holds such a record fails.
  CResourceList(int kind, Factory factory);

  int Kind() const { return m_kind; }
  bool CanHoldRecords() const { return static_cast<bool>(m_factory); }

  // Appends a slot with a new cleared record named prefix + index, time now; -1 when the kind
  // cannot hold records.
  int Add();
  // Adds a slot and copies the source record into it (the new name stays the default one). An
  // invalid source gives just the new empty resource.
  int Duplicate(int index);
  // Frees the record and empties the slot; false for an invalid or already deleted index.
  bool Delete(int index);
  // Slots, deleted ones included.
  int Count() const { return static_cast<int>(m_slots.size()); }
  bool Exists(int index) const;
  CRecord* Get(int index) const;
  // A cleared record of the kind, to be read from elsewhere; nullptr when the kind cannot hold
  // records.
  std::unique_ptr<CRecord> NewRecord() const;
  // Takes `record` (one of NewRecord's) as the content of an existing resource; its name and
  // time stay. Nothing happens for an invalid or deleted index.
  void PutRecord(int index, std::unique_ptr<CRecord> record);
  template <typename T>
  T* GetAs(int index) const {
    return static_cast<T*>(Get(index));
  }
  // The name, or "<undefined>" for an invalid or deleted index; objects also name -1 "self"
  // and -2 "other".
  QString NameOf(int index) const;
  void SetName(int index, const QString& name);
  // The lowest index of an existing resource with exactly this name; -1 when none. Objects
  // find "self" as -1, "other" as -2, and give -100 when no object has the name.
  int Find(const QString& name) const;
  // The last-changed time; now for a missing resource.
  platform::TDateTime TimeOf(int index) const;
  // Time now and the changed flag set.
  void Touch(int index);
  void SetTime(int index, platform::TDateTime time);
  // Frees every record and empties the list; clears the changed flag.
  void Clear();

  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  // The section: version, slot count, slots. Accepts 800 (each slot a compressed sub-stream
  // with its time) and the kind's older version (slots inline, no time: they get the loading
  // time). False on any other version or a record that fails to read.
  bool ReadSection(CStream& str);
  // Version 800. False when a record's write fails.
  bool WriteSection(CStream& str, bool exemode) const;
  // The executable form: version 800, slots without times, records in their executable form.
  bool ReadExeSection(CStream& str);

 private:
  struct Slot {
    std::unique_ptr<CRecord> record;
    QString name;
    platform::TDateTime time = 0;
  };
  bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
  // Slots of 800 carry their time except in executable form; older ones stand inline without.
  enum class SlotForm { WithTime, Executable, Inline };
  bool ReadSlot(CStream& str, Slot& slot, SlotForm form);
  bool ReadSlots(CStream& str, std::int32_t version, bool exemode);

  int m_kind;
  Factory m_factory;
  std::vector<Slot> m_slots;
  bool m_changed = false;
};

}  // namespace model
