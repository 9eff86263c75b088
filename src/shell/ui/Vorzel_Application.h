#pragma once

#include "shell/Exception_Trace.h"

#include <QApplication>

#include <utility>

namespace shell {

// Delivers an event through `deliver`. An exception that escapes it is the program's last chance
// to hear of it: it is written to "TraceIDE.log" beside `programFolder` (or in the user's state
// folder) and shown as an error, the event counts as not handled, and the program goes on.
template <typename Deliver>
bool DeliverReportingExceptions(Deliver&& deliver, const QString& programFolder) {
  try {
    return std::forward<Deliver>(deliver)();
  } catch (...) {
    ReportUnhandledException(programFolder);
    return false;
  }
}

// The program's application object. Qt lets no exception cross its event loop, so every event
// is delivered under DeliverReportingExceptions(); the throws of the whole process are recorded
// from its construction on, so the log shows where each one came from.
class VorzelApplication : public QApplication {
 public:
  VorzelApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QString m_programFolder;
};

}  // namespace shell
