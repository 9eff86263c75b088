#include "BuildConfig.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_QtUi.h"
#include "platform/Platform_TempFolder.h"

#include <QApplication>
#include <QMainWindow>

// The program's frame until the main window lands: the run's temporary folder and the
// preferences live from start to end around an empty window.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vorzel"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vorzel"));
  QApplication::setApplicationVersion(QStringLiteral(VORZEL_VERSION_TEXT));
  platform::QtUi ui;
  platform::ScopedUi installed(ui);

  // Before any window: the temporary folder, then the preferences (a first run asks the mode).
  platform::CreateTempFolder();
  platform::RemoveTempFolderAtExit();
  platform::Preferences& preferences = platform::Preferences::Current();
  const QString preferencesFile = platform::PreferencesFile();
  platform::ReadPreferences(preferences, preferencesFile, platform::PrimaryScreenSize());
  if (const int code = platform::TerminationRequested()) {
    // Ended during the first-run question: nothing was chosen, so nothing is written.
    platform::RemoveTempFolder();
    return code;
  }

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Vorzel"));
  window.resize(1024, 700);
  ui.SetParent(&window);
  window.show();
  const int result = QApplication::exec();
  platform::WritePreferences(preferences, preferencesFile);
  return result;
}
