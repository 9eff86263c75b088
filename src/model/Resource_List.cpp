/*
 * Keeps the slots of one resource kind and reads and writes them as a file section. Each slot owns
 * its record through a unique_ptr, along with a name and a last-changed time. A deleted slot keeps
 * its place with a null record, so Exists (record present) is the test the accessors use. Records
 * come only from the kind's factory, which Add, NewRecord and reading all depend on. Mutators set
 * the changed flag, while Clear and a completed read clear it. Add, Delete, SetName and Clear call
 * NamesChanged first, even when they then change nothing.
 */
#include "model/Resource_List.h"

#include "model/Support_Section.h"
#include "model/Support_Stream.h"

namespace model {

namespace {

constexpr std::int32_t kSectionVersion = 800;
constexpr int kObjectSelf = -1;
constexpr int kObjectOther = -2;
constexpr int kNoObject = -100;

// The version each kind's list had before slots became compressed sub-streams.
std::int32_t OlderSectionVersion(int kind) {
  switch (kind) {
    case kKindPaths:
    case kKindRooms:
      return 420;
    case kKindFonts:
      return 540;
    case kKindTimeLines:
      return 500;
    default:
      return 400;
  }
}

QString Undefined() {
  return QStringLiteral("<undefined>");
}

}  // namespace

QString KindCaption(int kind) {
  switch (kind) {
    case kKindObjects:
      return QStringLiteral("Objects");
    case kKindSprites:
      return QStringLiteral("Sprites");
    case kKindSounds:
      return QStringLiteral("Sounds");
    case kKindRooms:
      return QStringLiteral("Rooms");
    case kKindBackgrounds:
      return QStringLiteral("Backgrounds");
    case kKindScripts:
      return QStringLiteral("Scripts");
    case kKindPaths:
      return QStringLiteral("Paths");
    case kKindFonts:
      return QStringLiteral("Fonts");
    case kKindGameInfo:
      return QStringLiteral("Game Information");
    case kKindSettings:
      return QStringLiteral("Global Game Settings");
    case kKindTimeLines:
      return QStringLiteral("Time Lines");
    case kKindExtensions:
      return QStringLiteral("Extension Packages");
    default:
      return QString();
  }
}

QString KindPrefix(int kind) {
  switch (kind) {
    case kKindObjects:
      return QStringLiteral("object");
    case kKindSprites:
      return QStringLiteral("sprite");
    case kKindSounds:
      return QStringLiteral("sound");
    case kKindRooms:
      return QStringLiteral("room");
    case kKindBackgrounds:
      return QStringLiteral("background");
    case kKindScripts:
      return QStringLiteral("script");
    case kKindPaths:
      return QStringLiteral("path");
    case kKindFonts:
      return QStringLiteral("font");
    case kKindTimeLines:
      return QStringLiteral("timeline");
    default:
      return QString();
  }
}

// Follows from KindPrefix, so game information, settings and extension packages, which have no
// prefix, are not resource kinds.
bool IsResourceKind(int kind) {
  return !KindPrefix(kind).isEmpty();
}

CResourceList::CResourceList(int kind, Factory factory)
    : m_kind(kind), m_factory(std::move(factory)) {}

// The name uses the slot count before the push, and deleted slots still count: after five sprites
// and one deletion, the next is "sprite5".
int CResourceList::Add() {
  NamesChanged();
  if (!m_factory) {
    return -1;
  }
  const int index = Count();
  m_slots.push_back({m_factory(), KindPrefix(m_kind) + QString::number(index), platform::Now()});
  m_changed = true;
  return index;
}

int CResourceList::Duplicate(int index) {
  const int copy = Add();
  // Add has already given the default name; only the record is replaced by a clone, so the copy is
  // not named after its source.
  if (copy >= 0 && Exists(index)) {
    m_slots[static_cast<std::size_t>(copy)].record =
        m_slots[static_cast<std::size_t>(index)].record->Clone();
  }
  return copy;
}

bool CResourceList::Delete(int index) {
  NamesChanged();
  if (!Exists(index)) {
    return false;
  }
  Slot& slot = m_slots[static_cast<std::size_t>(index)];
  slot.record.reset();
  slot.name.clear();
  m_changed = true;
  return true;
}

bool CResourceList::Exists(int index) const {
  return ValidIndex(index) && m_slots[static_cast<std::size_t>(index)].record != nullptr;
}

CRecord* CResourceList::Get(int index) const {
  return ValidIndex(index) ? m_slots[static_cast<std::size_t>(index)].record.get() : nullptr;
}

std::unique_ptr<CRecord> CResourceList::NewRecord() const {
  return m_factory ? m_factory() : nullptr;
}

void CResourceList::PutRecord(int index, std::unique_ptr<CRecord> record) {
  if (Exists(index) && record != nullptr) {
    m_slots[static_cast<std::size_t>(index)].record = std::move(record);
    m_changed = true;
  }
}

QString CResourceList::NameOf(int index) const {
  if (m_kind == kKindObjects) {
    // Checked before the index test because -1 and -2 are never slot indices.
    if (index == kObjectSelf) {
      return QStringLiteral("self");
    }
    if (index == kObjectOther) {
      return QStringLiteral("other");
    }
  }
  return Exists(index) ? m_slots[static_cast<std::size_t>(index)].name : Undefined();
}

void CResourceList::SetName(int index, const QString& name) {
  NamesChanged();
  if (!Exists(index)) {
    return;
  }
  m_slots[static_cast<std::size_t>(index)].name = name;
  m_changed = true;
}

int CResourceList::Find(const QString& name) const {
  if (m_kind == kKindObjects) {
    if (name == QStringLiteral("self")) {
      return kObjectSelf;
    }
    if (name == QStringLiteral("other")) {
      return kObjectOther;
    }
  }
  for (int i = 0; i < Count(); ++i) {
    if (Exists(i) && m_slots[static_cast<std::size_t>(i)].name == name) {
      return i;
    }
  }
  // Objects use -100 for not found so it cannot be mistaken for self (-1).
  return m_kind == kKindObjects ? kNoObject : -1;
}

platform::TDateTime CResourceList::TimeOf(int index) const {
  return Exists(index) ? m_slots[static_cast<std::size_t>(index)].time : platform::Now();
}

void CResourceList::Touch(int index) {
  if (!Exists(index)) {
    return;
  }
  m_slots[static_cast<std::size_t>(index)].time = platform::Now();
  m_changed = true;
}

// Unlike Touch, this leaves the changed flag alone.
void CResourceList::SetTime(int index, platform::TDateTime time) {
  if (Exists(index)) {
    m_slots[static_cast<std::size_t>(index)].time = time;
  }
}

void CResourceList::Clear() {
  NamesChanged();
  m_slots.clear();
  m_changed = false;
}

// A false Boolean marks a deleted slot: the slot stays empty and the read succeeds. Otherwise the
// name is read, then the time (only in WithTime form), then the record through the factory. The
// executable form uses the record's executable loader.
bool CResourceList::ReadSlot(CStream& str, Slot& slot, SlotForm form) {
  if (!str.ReadBoolean()) {
    return true;
  }
  slot.name = str.ReadString();
  slot.time = form == SlotForm::WithTime ? str.ReadReal() : platform::Now();
  if (!m_factory) {
    return false;
  }
  slot.record = m_factory();
  return form == SlotForm::Executable ? slot.record->LoadFromExeStream(str)
                                      : slot.record->LoadFromStream(str);
}

bool CResourceList::ReadSlots(CStream& str, std::int32_t version, bool exemode) {
  Clear();
  const std::int32_t count = str.ReadInteger();
  // Every slot takes at least four bytes, so a larger count cannot be real.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / 4) {
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    Slot slot;
    bool read = false;
    // In 800 each slot is its own compressed sub-stream, so a record cannot read past its slot. In
    // project form, bytes left over in a slot's sub-stream are ignored.
    if (version == kSectionVersion) {
      CStream body = str.ReadStreamC();
      read = ReadSlot(body, slot, exemode ? SlotForm::Executable : SlotForm::WithTime);
      // A game's records end where their blocks end; anything else is not what was written.
      read = read && (!exemode || body.Remaining() == 0);
    } else {
      read = ReadSlot(str, slot, SlotForm::Inline);
    }
    // Stops at the first failing slot; the slots read before it stay in the list.
    if (!read) {
      return false;
    }
    m_slots.push_back(std::move(slot));
  }
  m_changed = false;
  return true;
}

bool CResourceList::ReadSection(CStream& str) {
  Clear();
  const std::int32_t version = str.ReadInteger();
  if (version != kSectionVersion && version != OlderSectionVersion(m_kind)) {
    return false;
  }
  return ReadSlots(str, version, false);
}

bool CResourceList::ReadExeSection(CStream& str) {
  Clear();
  // Only 800 is accepted here; a wrong version returns before any slot is read.
  return str.ReadInteger() == kSectionVersion && ReadSlots(str, kSectionVersion, true);
}

// Writes version 800 and every slot, deleted ones as a lone false Boolean, each in its own
// compressed sub-stream. The executable form leaves out the times, as ReadSlot's Executable form
// expects. A failing record returns false with the section partly written to str.
bool CResourceList::WriteSection(CStream& str, bool exemode) const {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(Count());
  for (const Slot& slot : m_slots) {
    CStream body;
    body.WriteBoolean(slot.record != nullptr);
    if (slot.record != nullptr) {
      body.WriteString(slot.name);
      if (!exemode) {
        body.WriteReal(slot.time);
      }
      if (!slot.record->SaveToStream(body, exemode)) {
        return false;
      }
    }
    str.WriteStreamC(std::move(body));
  }
  return true;
}

}  // namespace model
