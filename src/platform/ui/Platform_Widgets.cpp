#include "platform/ui/Platform_Widgets.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace platform {

QLabel* PlainLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  if (buddy != nullptr) {
    label->setBuddy(buddy);
  }
  return label;
}

QVBoxLayout* ColumnLayout(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

void CloseEditorWindow(QWidget* form) {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
    frame->close();
  } else {
    form->close();
  }
}

}  // namespace platform
