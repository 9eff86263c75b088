/*
 * Starts the GUI application and passes it the arguments after the program name.
 */
#include "shell/ui/Vorzel_Application.h"
#include "shell/ui/Vorzel_Form.h"

#include <QStringList>

int main(int argc, char** argv) {
  shell::VorzelApplication app(argc, argv);
  return shell::RunVorzel(QCoreApplication::arguments().mid(1));
}
