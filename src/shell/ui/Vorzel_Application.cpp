/*
 * Keeps the executable's folder for the exception log, starts recording throws at construction,
 * and delivers every event through DeliverReportingExceptions().
 */
#include "shell/ui/Vorzel_Application.h"

#include "platform/Platform_Folders.h"

namespace shell {

VorzelApplication::VorzelApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_programFolder(platform::ExecutableFolder()) {
  StartThrowTraces();
}

bool VorzelApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverReportingExceptions([&] { return QApplication::notify(receiver, event); },
                                    m_programFolder);
}

}  // namespace shell
