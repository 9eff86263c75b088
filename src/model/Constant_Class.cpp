/*
 * Keeps the constants as an ordered vector and reads and writes them as a versioned section. Every
 * method that changes the list calls NamesChanged first. ReadSection parses into a local vector
 * and replaces the list, time and changed flag only after every pair has been read.
 */
#include "model/Constant_Class.h"

#include "model/Support_Stream.h"

namespace model {

namespace {

constexpr std::int32_t kSectionVersion = 800;
// The least a stored constant takes: the counts of its two texts.
constexpr std::size_t kMinConstantBytes = 2 * 4;

// Rejects negative indexes before the unsigned comparison.
bool ValidIndex(const std::vector<CConstants::Constant>& constants, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < constants.size();
}

}  // namespace

void CConstants::Clear() {
  NamesChanged();
  m_constants.clear();
}

int CConstants::Count() const {
  return static_cast<int>(m_constants.size());
}

QString CConstants::Name(int index) const {
  return ValidIndex(m_constants, index) ? m_constants[static_cast<std::size_t>(index)].name
                                        : QString();
}

QString CConstants::Value(int index) const {
  return ValidIndex(m_constants, index) ? m_constants[static_cast<std::size_t>(index)].value
                                        : QString();
}

void CConstants::ReplaceAll(std::vector<Constant> constants) {
  NamesChanged();
  m_constants = std::move(constants);
}

void CConstants::Append(const QString& name, const QString& value) {
  NamesChanged();
  m_constants.push_back({name, value});
}

bool CConstants::ReadSection(CStream& str, bool exemode) {
  // Called before the version check, so it runs even when the read fails.
  NamesChanged();
  if (str.ReadInteger() != kSectionVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // Example: with 100 bytes left, at most 12 constants can be stored, so a larger count fails
  // before anything is allocated.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinConstantBytes) {
    return false;
  }
  std::vector<Constant> constants;
  for (std::int32_t i = 0; i < count; ++i) {
    QString name = str.ReadString();
    QString value = str.ReadString();
    constants.push_back({std::move(name), std::move(value)});
  }
  // The executable form stores no time, so the time is set to now.
  m_time = exemode ? platform::Now() : str.ReadReal();
  m_constants = std::move(constants);
  m_changed = false;
  return true;
}

void CConstants::WriteSection(CStream& str, bool exemode) const {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(Count());
  for (const Constant& constant : m_constants) {
    str.WriteString(constant.name);
    str.WriteString(constant.value);
  }
  // Must stay in step with ReadSection, which reads the time only outside executable form.
  if (!exemode) {
    str.WriteReal(m_time);
  }
}

}  // namespace model
