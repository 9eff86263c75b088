#include "BuildConfig.h"
#include "platform/Platform_QtUi.h"

#include <QApplication>
#include <QMainWindow>
#include <QStringList>

// Until the main window lands this opens an empty window: the program's frame, nothing more.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vorzel"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vorzel"));
  QApplication::setApplicationVersion(QStringLiteral(VORZEL_VERSION_TEXT));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Vorzel"));
  window.resize(1024, 700);
  platform::QtUi ui(&window);
  platform::ScopedUi installed(ui);
  window.show();
  return QApplication::exec();
}
