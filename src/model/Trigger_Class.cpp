/*
 * Keeps triggers (a name, a condition text, a constant name and a moment) in a list of slots where
 * a deleted trigger leaves an empty slot, so the indices of the others stay fixed. ReadSection and
 * WriteSection store every slot, empty or not, as its own compressed sub-stream led by a present
 * flag, followed by the list's time unless in exemode. SaveTriggerFile writes only the existing
 * triggers as plain records, and LoadTriggerFile appends them after the current slots through Add.
 * Both readers build what they read in locals and touch the list only once all of it has been
 * read.
 */
#include "model/Trigger_Class.h"

#include "model/Support_Stream.h"
#include "platform/Platform_Ui.h"

#include <algorithm>

namespace model {

namespace {

// Each of the three formats is matched exactly; any other number refuses the data instead of
// trying to read it.
constexpr std::int32_t kVersion = 800;
constexpr std::int32_t kSectionVersion = 800;
constexpr std::int32_t kFileVersion = 800;
// The least a stored trigger takes: its version, three empty texts and the moment.
constexpr std::size_t kMinTriggerBytes = 5 * 4;
// The least a section slot takes: the count of its compressed sub-stream.
constexpr std::size_t kMinSlotBytes = 4;

// A count read from a file, or -1 when it is negative or larger than the bytes that remain
// could hold at `minBytes` each.
std::int32_t ReadPlausibleCount(CStream& str, std::size_t minBytes) {
  const std::int32_t count = str.ReadInteger();
  // Dividing what remains avoids overflowing a product: with 100 bytes left and 4 bytes each, at
  // most 25 is accepted.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / minBytes) {
    return -1;
  }
  return count;
}

}  // namespace

void CTrigger::Clear() {
  i_name.clear();
  i_condition.clear();
  i_constname.clear();
  i_moment = kMiddleOfStep;
}

void CTrigger::Assign(const CTrigger& obj) {
  i_name = obj.i_name;
  i_condition = obj.i_condition;
  i_constname = obj.i_constname;
  i_moment = obj.i_moment;
}

bool CTrigger::LoadFromStream(CStream& str) {
  // The fields are read in the order SaveToStream writes them, with the moment between the
  // condition and the constant name.
  if (str.ReadInteger() != kVersion) {
    return false;
  }
  i_name = str.ReadString();
  i_condition = str.ReadString();
  i_moment = str.ReadInteger();
  i_constname = str.ReadString();
  return true;
}

// The record is the same in both modes.
bool CTrigger::SaveToStream(CStream& str, bool /*exemode*/) {
  str.WriteInteger(kVersion);
  str.WriteString(i_name);
  str.WriteString(i_condition);
  str.WriteInteger(i_moment);
  str.WriteString(i_constname);
  return true;
}

std::unique_ptr<CRecord> CTrigger::Clone() const {
  auto copy = std::make_unique<CTrigger>();
  copy->Assign(*this);
  return copy;
}

CTriggerList::CTriggerList(const CTriggerList& other) : CSectionState(other) {
  // Assignment goes through here: a snapshot put back may hold other constant names.
  NamesChanged();
  // Empty slots are copied as empty, so each index names the same trigger in the copy.
  m_slots.reserve(other.m_slots.size());
  for (const auto& trigger : other.m_slots) {
    m_slots.push_back(trigger ? std::make_unique<CTrigger>(*trigger) : nullptr);
  }
}

CTriggerList& CTriggerList::operator=(const CTriggerList& other) {
  if (this != &other) {
    *this = CTriggerList(other);
  }
  return *this;
}

int CTriggerList::Add() {
  const int index = Count();
  auto trigger = std::make_unique<CTrigger>();
  // The number is the slot index, counting deleted slots, so the fourth slot gets "Trigger3" even
  // if that name is already taken.
  trigger->i_name = QStringLiteral("Trigger") + QString::number(index);
  m_slots.push_back(std::move(trigger));
  MarkChanged();
  return index;
}

bool CTriggerList::Delete(int index) {
  if (!Exists(index)) {
    return false;
  }
  // The slot stays, so later indices do not shift and Count still includes it.
  m_slots[static_cast<std::size_t>(index)].reset();
  MarkChanged();
  return true;
}

int CTriggerList::Count() const {
  return static_cast<int>(m_slots.size());
}

bool CTriggerList::Exists(int index) const {
  return ValidIndex(index) && m_slots[static_cast<std::size_t>(index)] != nullptr;
}

CTrigger* CTriggerList::Get(int index) const {
  return ValidIndex(index) ? m_slots[static_cast<std::size_t>(index)].get() : nullptr;
}

QString CTriggerList::NameOf(int index) const {
  const CTrigger* trigger = Get(index);
  return trigger ? trigger->i_name : QStringLiteral("<Deleted>");
}

int CTriggerList::FindBy(QString CTrigger::*field, const QString& text) const {
  // Empty text matches nothing, even triggers whose field is empty.
  if (text.isEmpty()) {
    return -1;
  }
  for (int i = 0; i < Count(); ++i) {
    const CTrigger* trigger = Get(i);
    if (trigger && trigger->*field == text) {
      return i;
    }
  }
  return -1;
}

int CTriggerList::Find(const QString& name) const {
  return FindBy(&CTrigger::i_name, name);
}

int CTriggerList::FindByConstName(const QString& name) const {
  return FindBy(&CTrigger::i_constname, name);
}

void CTriggerList::Clear() {
  NamesChanged();
  m_slots.clear();
}

bool CTriggerList::ReadSection(CStream& str, bool exemode) {
  NamesChanged();
  if (str.ReadInteger() != kSectionVersion) {
    return false;
  }
  const std::int32_t count = ReadPlausibleCount(str, kMinSlotBytes);
  if (count < 0) {
    return false;
  }
  Slots readSlots;
  for (std::int32_t i = 0; i < count; ++i) {
    // A StreamError from a bad block is not caught here and reaches the caller; m_slots is
    // untouched because the slots go to readSlots first.
    CStream body = str.ReadStreamC();
    std::unique_ptr<CTrigger> trigger;
    if (body.ReadBoolean()) {
      trigger = std::make_unique<CTrigger>();
      if (!trigger->LoadFromStream(body)) {
        return false;
      }
    }
    // In exemode a block must hold exactly one record; extra bytes refuse the section.
    if (exemode && body.Remaining() != 0) {
      return false;
    }
    readSlots.push_back(std::move(trigger));
  }
  // Exemode sections store no time, so the moment of loading stands in; the list counts as
  // unchanged after a load.
  m_time = exemode ? platform::Now() : str.ReadReal();
  m_slots = std::move(readSlots);
  m_changed = false;
  return true;
}

void CTriggerList::WriteSection(CStream& str, bool exemode) const {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(Count());
  for (const auto& trigger : m_slots) {
    CStream body;
    body.WriteBoolean(trigger != nullptr);
    if (trigger) {
      trigger->SaveToStream(body, exemode);
    }
    str.WriteStreamC(std::move(body));
  }
  if (!exemode) {
    str.WriteReal(m_time);
  }
}

bool CTriggerList::SaveTriggerFile(const QString& fileName) const {
  CStream str;
  str.WriteInteger(kFileVersion);
  // Only existing triggers are counted and written, so deleted slots vanish and indices are not
  // kept in the file.
  str.WriteInteger(static_cast<std::int32_t>(
      std::ranges::count_if(m_slots, [](const auto& trigger) { return trigger != nullptr; })));
  for (const auto& trigger : m_slots) {
    if (trigger) {
      trigger->SaveToStream(str, false);
    }
  }
  return str.SaveToFile(fileName);
}

bool CTriggerList::LoadTriggerFile(const QString& fileName) {
  CStream str;
  if (!str.LoadFromFile(fileName)) {
    return false;
  }
  // Triggers are collected first so a file that fails anywhere adds none of them.
  std::vector<CTrigger> loaded;
  try {
    if (str.ReadInteger() != kFileVersion) {
      platform::Ui::Current().Message(
          QStringLiteral("File is not created with the correct version of Vorzel."),
          platform::Ui::MessageKind::Error);
      return false;
    }
    // Each trigger takes at least 20 bytes, which bounds the count by the file's size.
    const std::int32_t count = ReadPlausibleCount(str, kMinTriggerBytes);
    if (count < 0) {
      return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      CTrigger trigger;
      if (!trigger.LoadFromStream(str)) {
        return false;
      }
      loaded.push_back(std::move(trigger));
    }
  } catch (const StreamError&) {
    return false;
  }
  for (const CTrigger& trigger : loaded) {
    // Add gives a default name that Assign then overwrites with the loaded one.
    Get(Add())->Assign(trigger);
  }
  return true;
}

}  // namespace model
