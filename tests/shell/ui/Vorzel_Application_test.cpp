/*
 * Tests DeliverReportingExceptions, which wraps an event delivery. When the call returns, its
 * answer passes through unchanged, with no message and no log file. When it throws, the
 * exception's text is shown as an error and a report with a stack trace goes into TraceIDE.log in
 * the given folder. The call then returns false, and later events still reach the same object.
 * FailingObject supplies a handler that throws, and after StartThrowTraces the log names the
 * throwing function on top.
 */
#include "shell/ui/Vorzel_Application.h"

#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;

// An object whose event handler fails the way a window's handler can.
class FailingObject : public QObject {
 public:
  // Counts every event, including the ones that throw, so two failing deliveries and one ordinary
  // one give 3.
  int events = 0;

  bool event(QEvent* event) override {
    ++events;
    if (event->type() == QEvent::User) {
      // Only User events throw; any other type goes on to QObject::event.
      FailInTheHandler();
    }
    return QObject::event(event);
  }

 private:
  // Kept out of line so it stays its own frame, which the log's top trace line must name.
  [[gnu::noinline]] static void FailInTheHandler() { throw std::runtime_error("boom"); }
};

// Delivers as VorzelApplication::notify does, through the running application's own notify().
bool Deliver(QObject* receiver, QEvent* event, const QString& programFolder) {
  // Needs an application object, since instance() is called directly.
  return DeliverReportingExceptions(
      [&] { return QCoreApplication::instance()->notify(receiver, event); }, programFolder);
}

QStringList LogLines(const QString& path) {
  // Blank lines are dropped so indexes count only text lines.
  return QString::fromUtf8(ReadWholeFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(VorzelApplicationTest, PassesOnTheAnswerOfAnEventWithoutException) {
  for (const bool handled : {true, false}) {
    SCOPED_TRACE(handled);
    const QString folder = FreshFolder();
    platform::RecordingUi ui;
    const platform::ScopedUi installed(ui);
    // The lambda answers without throwing, so nothing is shown and no log file appears.
    EXPECT_EQ(DeliverReportingExceptions([handled] { return handled; }, folder), handled);
    EXPECT_TRUE(ui.History().empty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("TraceIDE.log")));
  }
}

TEST(VorzelApplicationTest, LogsAndShowsEveryExceptionOfAHandlerAndGoesOn) {
  StartThrowTraces();
  const QString folder = FreshFolder();
  const QString log = folder + QStringLiteral("TraceIDE.log");
  platform::RecordingUi ui;
  const platform::ScopedUi installed(ui);
  FailingObject receiver;

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    QEvent failing(QEvent::User);
    // The exception becomes false rather than leaving the call.
    EXPECT_FALSE(Deliver(&receiver, &failing, folder));
    EXPECT_EQ(ui.Messages().join(QLatin1Char('|')).toStdString(), "boom");
    EXPECT_EQ(ui.History().back().kind, platform::Ui::MessageKind::Error);
    ui.Clear();
  }
  // The program goes on: the same object still takes events.
  QEvent ordinary(QEvent::MaxUser);
  Deliver(&receiver, &ordinary, folder);
  EXPECT_EQ(receiver.events, 3);
  EXPECT_TRUE(ui.History().empty());

  // Both reports, one after the other, each the three entries with the thrower on top.
  const QStringList lines = LogLines(log);
  const QString all = lines.join(QLatin1Char('\n'));
  // The last header is the second report; it must come after the first report's three lines, so
  // its index is above 2.
  const qsizetype second = lines.lastIndexOf(QStringLiteral("Unhandled Exception - boom"));
  ASSERT_GT(second, 2) << all.toStdString();
  ASSERT_GT(lines.size(), second + 2) << all.toStdString();
  for (const qsizetype first : {qsizetype{0}, second}) {
    EXPECT_EQ(lines[first].toStdString(), "Unhandled Exception - boom");
    EXPECT_EQ(lines[first + 1].toStdString(), "Stack Trace");
    EXPECT_TRUE(lines[first + 2].contains(QLatin1String("FailingObject::FailInTheHandler()")))
        << all.toStdString();
  }
  // Through the library's frames down to the test that sent the event.
  const QString firstTrace = lines.mid(2, second - 2).join(QLatin1Char('\n'));
  for (const char* function : {"FailingObject::event(",
                               "LogsAndShowsEveryExceptionOfAHandlerAndGoesOn_Test::TestBody()"}) {
    EXPECT_TRUE(firstTrace.contains(QLatin1String(function))) << all.toStdString();
  }
}

}  // namespace
}  // namespace shell
