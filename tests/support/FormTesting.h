#pragma once

// Finding the controls of a window in tests. Each throws rather than returning null, so a
// missing control fails its test instead of crashing the program.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace testing_support {

template <typename T>
T* Child(const QWidget& form, const char* name) {
  T* child = form.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) {
    throw std::logic_error(std::string("no control named ") + name);
  }
  return child;
}

// The one button with this caption; two of them are an error too.
inline QAbstractButton* Button(const QWidget& form, const QString& caption) {
  QAbstractButton* found = nullptr;
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (button->text() == caption) {
      if (found != nullptr) {
        throw std::logic_error("two buttons captioned " + caption.toStdString());
      }
      found = button;
    }
  }
  if (found == nullptr) {
    throw std::logic_error("no button captioned " + caption.toStdString());
  }
  return found;
}

}  // namespace testing_support
