#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace platform {

// A label for one of the program's own texts: never taken for rich text, whatever it starts
// with. With a buddy, its accelerator moves the focus there.
QLabel* PlainLabel(const QString& text, QWidget* buddy = nullptr);

// A column layout for a page or group that places its controls from the top and leaves the
// spare height below them.
QVBoxLayout* ColumnLayout(QWidget* widget);

// Closes an editor window: its sub-window frame when it sits in one, else the widget itself.
void CloseEditorWindow(QWidget* form);

}  // namespace platform
