#pragma once

// Finding the controls of a window in tests, and the checks every window test runs on what it
// shows. The finders throw rather than returning null, so a missing control fails its test
// instead of crashing the program.

#include <QAbstractButton>
#include <QMdiArea>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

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

// The window check, run after every change of what a window shows: the window is shown and
// lies on its screen's available area, and every visible label, button, check box, radio
// button, group and field in it has at least its minimum size hint (no cut caption, no
// zero-height group) and lies inside its parent. Controls inside a scrolled area may reach past
// it. Lets pending layout requests run first. `window` may be a form inside a sub-window; the
// screen check then applies to the top-level window holding it.
::testing::AssertionResult LaidOutInFull(QWidget& window);

// An editor area as large as the screen's available area, shown, where forms open in
// sub-windows as the main window opens them.
class TEditorArea {
 public:
  TEditorArea();
  // Adds `form` (taking it) in a sub-window, shows it and returns the form.
  template <typename T>
  T& Open(T* form) {
    OpenForm(form);
    return *form;
  }
  QMdiArea& Area() { return m_area; }

 private:
  void OpenForm(QWidget* form);
  QMdiArea m_area;
};

// The dark palette the windows are tried in.
QPalette DarkPalette();

// Writes `window` as "<name>-light.png" and "<name>-dark.png" (with "-2x" before ".png" at a
// scale factor of 2) into the screenshot folder of the test build, so looking at every window
// of a test run is one command (see tests/README.md). The application's palette is restored.
void SaveScreenshots(QWidget& window, const QString& name);

}  // namespace testing_support
