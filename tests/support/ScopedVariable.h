/*
 * Remembers whether the variable was set, and to what, before applying the new value or unsetting
 * it; the destructor brings that earlier state back. Copying is deleted, so the restore happens
 * only once. The name pointer is kept as given and must stay valid for the object's lifetime.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace testing_support {

// Sets or unsets an environment variable for the lifetime of a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<QByteArray> value)
      : m_name(name),
        m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt) {
    Set(value);
  }
  ~ScopedVariable() { Set(m_saved); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(m_name, *value);
    } else {
      qunsetenv(m_name);
    }
  }
  const char* m_name;
  std::optional<QByteArray> m_saved;
};

}  // namespace testing_support
