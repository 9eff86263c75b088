/*
 * Tests recording a stack trace at each throw and looking it up while the exception is handled,
 * turning it into readable frames, formatting a frame as one line, appending to the trace log, and
 * reporting an unhandled exception. Each thrower stores its function's first line and its throw
 * line in g_site before throwing, and the tests compare these with the frame found by a substring
 * of the function name. StartThrowTraces runs before every fixture test. The log tests change HOME
 * and XDG_STATE_HOME for their own scope, so they cover the fallback folders.
 */
#include "shell/Exception_Trace.h"

#include "platform/Platform_RecordingUi.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::ScopedVariable;
using testing_support::WriteWholeFile;

// Thrown to check that a type not derived from std::exception is recorded and named too.
struct NotAnException {
  int code;
};

// Where the latest thrower began and threw, as the source numbers them.
struct ThrowSite {
  int functionLine = 0;
  int throwLine = 0;
};
ThrowSite g_site;

[[gnu::noinline]] void ThrowRuntimeError() {
  // The function's signature is one line above this one and the throw one line below.
  g_site = {__LINE__ - 1, __LINE__ + 1};
  throw std::runtime_error("boom");
}

// noinline keeps each thrower in a frame of its own, so its name and lines can be found in the
// trace.
[[gnu::noinline]] void ThrowOutOfRange() {
  const std::vector<int> empty;
  // The signature is two lines up here because of the vector line; the throw happens inside at(),
  // one line below.
  g_site = {__LINE__ - 2, __LINE__ + 1};
  static_cast<void>(empty.at(3));
}

[[gnu::noinline]] void ThrowInt() {
  g_site = {__LINE__ - 1, __LINE__ + 1};
  throw 42;
}

[[gnu::noinline]] void ThrowNotAnException() {
  g_site = {__LINE__ - 1, __LINE__ + 1};
  throw NotAnException{7};
}

const struct Thrower {
  const char* name;
  void (*function)();
} kThrowers[] = {
    {"ThrowRuntimeError", ThrowRuntimeError},
    {"ThrowOutOfRange", ThrowOutOfRange},  // thrown inside the C++ library
    {"ThrowInt", ThrowInt},
    {"ThrowNotAnException", ThrowNotAnException},
};

// Returns the symbolised trace recorded for the exception that is being handled; it fails the test
// and returns an empty trace if the call does not throw.
std::vector<TraceFrame> TraceOfThrow(void (*thrower)()) {
  try {
    thrower();
  } catch (...) {
    return SymboliseTrace(CurrentThrowTrace());
  }
  ADD_FAILURE() << "nothing thrown";
  return {};
}

// The match is a substring test, so a mangled or fully qualified name still matches; the first
// match in the trace wins.
std::optional<TraceFrame> FrameOf(const std::vector<TraceFrame>& frames, const char* function) {
  const auto found = std::find_if(frames.begin(), frames.end(), [function](const TraceFrame& f) {
    return f.function.contains(QLatin1String(function));
  });
  return found == frames.end() ? std::nullopt : std::optional<TraceFrame>(*found);
}

// One formatted frame per line, used as the failure message.
QString Dump(const std::vector<TraceFrame>& frames) {
  QString text;
  for (const TraceFrame& frame : frames) {
    text += FormatTraceFrame(frame) + QLatin1Char('\n');
  }
  return text;
}

QStringList LogLines(const QString& path) {
  // SkipEmptyParts drops the empty piece after the final newline.
  return QString::fromUtf8(ReadWholeFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ThrowTraceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartThrowTraces(); }
};

TEST_F(ThrowTraceTest, NamesTheThrowerItsLineAndItsCallers) {
  for (const Thrower& thrower : kThrowers) {
    SCOPED_TRACE(thrower.name);
    const std::vector<TraceFrame> frames = TraceOfThrow(thrower.function);
    const std::optional<TraceFrame> frame = FrameOf(frames, thrower.name);
    ASSERT_TRUE(frame) << Dump(frames).toStdString();
    // The module is the test binary and the source file is only the base name, with no folders.
    EXPECT_EQ(frame->module.toStdString(), "shell_tests");
    EXPECT_EQ(frame->sourceFile.toStdString(), "Exception_Trace_test.cpp");
    // Even for the library throw, the thrower's frame points at its own line, the call to at().
    EXPECT_EQ(frame->line, g_site.throwLine);
    EXPECT_EQ(frame->firstLine, g_site.functionLine);
    EXPECT_TRUE(FrameOf(frames, "TraceOfThrow")) << Dump(frames).toStdString();
    EXPECT_TRUE(FrameOf(frames, "NamesTheThrowerItsLineAndItsCallers"))
        << Dump(frames).toStdString();
  }
}

TEST_F(ThrowTraceTest, StartsAtTheThrowerNotInTheRecording) {
  const std::vector<TraceFrame> frames = TraceOfThrow(ThrowRuntimeError);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(frames.front().function.contains(QLatin1String("ThrowRuntimeError")))
      << Dump(frames).toStdString();
}

[[noreturn]] void RethrowInPlace() {
  throw;
}

[[noreturn]] void RethrowCarried() {
  std::rethrow_exception(std::current_exception());
}

TEST_F(ThrowTraceTest, KeepsTheTraceOfARethrownExceptionOverLaterThrows) {
  for (const Thrower& thrower : kThrowers) {
    for (void (*rethrow)() : {RethrowInPlace, RethrowCarried}) {
      SCOPED_TRACE(thrower.name);
      SCOPED_TRACE(rethrow == RethrowInPlace ? "throw;" : "std::rethrow_exception");
      std::vector<TraceFrame> frames;
      int callLine = 0;
      try {
        // The line of the call below, to be matched against the caller's frame in the trace.
        callLine = __LINE__ + 1;
        thrower.function();
      } catch (...) {
        // Throws of the same types as the one being handled, from another line.
        for (void (*inner)() : {ThrowRuntimeError, ThrowInt}) {
          try {
            inner();
          } catch (...) {
          }
        }
        try {
          rethrow();
        } catch (...) {
          frames = SymboliseTrace(CurrentThrowTrace());
        }
      }
      const std::optional<TraceFrame> caller =
          FrameOf(frames, "KeepsTheTraceOfARethrownExceptionOverLaterThrows");
      ASSERT_TRUE(caller) << Dump(frames).toStdString();
      // The caller's frame still shows the original call line, so the trace is the first throw's
      // and not a later one's.
      EXPECT_EQ(caller->line, callLine) << Dump(frames).toStdString();
      EXPECT_TRUE(FrameOf(frames, thrower.name)) << Dump(frames).toStdString();
    }
  }
}

TEST_F(ThrowTraceTest, HasNoTraceForAnExceptionThrownOnAnotherThread) {
  // A throw of the same type on this thread must not be taken for it.
  try {
    ThrowRuntimeError();
  } catch (...) {
  }
  std::exception_ptr carried;
  std::thread([&carried] {
    try {
      ThrowRuntimeError();
    } catch (...) {
      carried = std::current_exception();
    }
  }).join();
  try {
    std::rethrow_exception(carried);
  } catch (...) {
    // The exception came from the other thread, so this thread has no trace for it.
    EXPECT_TRUE(CurrentThrowTrace().empty());
  }
}

TEST(FormatTraceFrameTest, WritesWhatIsKnownInOrder) {
  TraceFrame full;
  full.address = 0x7f0000001234;
  full.module = QStringLiteral("vorzel");
  full.moduleOffset = 0x1234;
  full.function = QStringLiteral("shell::Run(int)");
  full.functionOffset = 0x24;
  full.sourceFile = QStringLiteral("Run.cpp");
  full.line = 57;
  full.firstLine = 54;
  TraceFrame noFirstLine = full;
  noFirstLine.firstLine = 0;
  TraceFrame noSource = full;
  noSource.sourceFile.clear();
  noSource.line = 0;
  noSource.firstLine = 0;
  TraceFrame noFunction = noSource;
  noFunction.function.clear();
  noFunction.functionOffset = 0;
  TraceFrame noModule;
  noModule.address = 0x1234;
  const struct {
    TraceFrame frame;
    const char* text;
  } cases[] = {
      {full, "vorzel +0x1234 shell::Run(int)+0x24 (Run.cpp:57, line +3) at 0x7f0000001234"},
      {noFirstLine, "vorzel +0x1234 shell::Run(int)+0x24 (Run.cpp:57) at 0x7f0000001234"},
      {noSource, "vorzel +0x1234 shell::Run(int)+0x24 at 0x7f0000001234"},
      {noFunction, "vorzel +0x1234 at 0x7f0000001234"},
      {noModule, "? at 0x1234"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTraceFrame(c.frame).toStdString(), c.text);
  }
}

TEST(AppendTraceLogTest, AppendsToTheLogInAWritableProgramFolder) {
  const QString folder = FreshFolder();
  const QString log = folder + QStringLiteral("TraceIDE.log");
  WriteWholeFile(log, "earlier\n");
  // Each call returns the log's path and adds one line per entry, after what was already there.
  EXPECT_EQ(AppendTraceLog(folder, {QStringLiteral("one"), QStringLiteral("two")}).toStdString(),
            log.toStdString());
  EXPECT_EQ(AppendTraceLog(folder, {QStringLiteral("three")}).toStdString(), log.toStdString());
  EXPECT_EQ(ReadWholeFile(log), QByteArray("earlier\none\ntwo\nthree\n"));
}

TEST(AppendTraceLogTest, FallsBackToTheStateFolder) {
  const QString home = FreshFolder();
  const QString state = FreshFolder() + QStringLiteral("state");
  const QString aFile = FreshFolder() + QStringLiteral("file");
  WriteWholeFile(aFile, "x");
  // FreshFolder paths end in a separator, which is why the expected paths join ".local" and
  // "vorzel" directly.
  const ScopedVariable homeVariable("HOME", home.toLocal8Bit());
  const struct {
    const char* name;
    std::optional<QString> stateHome;
    QString expected;
  } cases[] = {
      {"state home set", state, state + QStringLiteral("/vorzel/TraceIDE.log")},
      {"state home unset", std::nullopt, home + QStringLiteral(".local/state/vorzel/TraceIDE.log")},
      {"state home relative", QStringLiteral("relative/state"),
       home + QStringLiteral(".local/state/vorzel/TraceIDE.log")},
      {"state folder impossible", aFile + QStringLiteral("/state"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedVariable stateVariable(
        "XDG_STATE_HOME",
        c.stateHome ? std::optional<QByteArray>(c.stateHome->toLocal8Bit()) : std::nullopt);
    const QString missingProgramFolder = FreshFolder() + QStringLiteral("missing/");
    EXPECT_EQ(AppendTraceLog(missingProgramFolder, {QStringLiteral("entry")}).toStdString(),
              c.expected.toStdString());
    // A program folder that is missing is not created; the state folder is used instead.
    EXPECT_FALSE(QFileInfo::exists(missingProgramFolder)) << "the program's folder was made";
    if (!c.expected.isEmpty()) {
      EXPECT_TRUE(LogLines(c.expected).endsWith(QStringLiteral("entry")));
    }
  }
}

TEST_F(ThrowTraceTest, ReportAppendsTheThreeEntriesAndShowsTheText) {
  const struct {
    void (*thrower)();
    const char* name;
    const char* text;
  } cases[] = {
      {ThrowRuntimeError, "ThrowRuntimeError", "boom"},
      {ThrowInt, "ThrowInt", "Exception of type int"},
      {ThrowNotAnException, "ThrowNotAnException",
       "Exception of type shell::(anonymous namespace)::NotAnException"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = FreshFolder();
    platform::RecordingUi ui;
    const platform::ScopedUi installed(ui);
    try {
      c.thrower();
    } catch (...) {
      ReportUnhandledException(folder);
    }
    const QStringList lines = LogLines(folder + QStringLiteral("TraceIDE.log"));
    ASSERT_GE(lines.size(), 3);
    // The first entry carries the exception's text, the second is a fixed heading, and the third
    // is the thrower's frame.
    EXPECT_EQ(lines[0].toStdString(), std::string("Unhandled Exception - ") + c.text);
    EXPECT_EQ(lines[1].toStdString(), "Stack Trace");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("shell_tests +0x")));
    EXPECT_TRUE(lines[2].contains(QLatin1String(c.name))) << lines[2].toStdString();
    // Each thrower here has its throw two lines below its signature, hence "line +2".
    EXPECT_TRUE(lines[2].contains(
        QStringLiteral("(Exception_Trace_test.cpp:%1, line +2)").arg(g_site.throwLine)))
        << lines[2].toStdString();
    // The same text is shown once as an error message.
    ASSERT_EQ(ui.History().size(), 1U);
    EXPECT_EQ(ui.History()[0].what, platform::RecordingUi::What::Message);
    EXPECT_EQ(ui.History()[0].text.toStdString(), c.text);
    EXPECT_EQ(ui.History()[0].kind, platform::Ui::MessageKind::Error);
  }
}

}  // namespace
}  // namespace shell
