/*
 * Tests starting outside programs, opening files on the desktop and editing text in an external
 * editor. Most cases use a helper program that records its arguments, working folder and
 * environment into the file named by VORZEL_RECORD_TO. The tests also set VORZEL_EDIT and
 * VORZEL_SLEEP_MS for it through ScopedVariable, one case at a time. The helper is copied once
 * into a folder whose name needs quoting in a shell, so every start also checks that the path is
 * passed intact. The EditExternally tests get a temporary folder in SetUp, which TearDown removes.
 */
#include "platform/Platform_Process.h"

#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

using testing_support::ScopedVariable;

// What the helper program was started with.
struct Recording {
  QStringList arguments;
  QString folder;
  QStringList environment;
};

// The recording is a list of fields, each ended by a NUL: the argument count, the arguments, the
// folder, then one field per environment entry. split keeps empty parts, so an empty argument
// stays a field of its own. A file that can't be opened gives nullopt.
std::optional<Recording> ReadRecording(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  QStringList fields = QString::fromUtf8(file.readAll()).split(QChar(0));
  fields.removeLast();  // after the last terminator
  Recording recording;
  const int count = fields.takeFirst().toInt();
  recording.arguments = fields.mid(0, count);
  recording.folder = fields.at(count);
  recording.environment = fields.mid(count + 1);
  return recording;
}

std::optional<Recording> AwaitRecording(const QString& path) {
  // When RunProgram doesn't wait, this polls for up to 10 seconds, handling events in 50 ms
  // slices, then reads whatever is there.
  const QDeadlineTimer deadline(10000);
  while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return ReadRecording(path);
}

// The helper program, copied to a folder whose name needs quoting in any shell.
const QString& Helper() {
  // Built on first use, and every later call returns the same copy. The owner gets read, write and
  // execute permission so the copy can be run.
  static const QString helper = [] {
    const QString folder = FreshFolder() + QStringLiteral("tool's \"dir\" $HOME");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/record args");
    QFile::copy(QStringLiteral(VORZEL_RECORD_ARGS), path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }();
  return helper;
}

QString Canonical(const QString& path) {
  // The canonical path resolves symbolic links, so the folder can be compared with the one the
  // helper records.
  return QFileInfo(path).canonicalFilePath();
}

TEST(RunProgram, PassesArgumentsFolderAndEnvironmentUnchanged) {
  // Each argument would be split, expanded or altered by a shell: spaces, quotes, $HOME, an empty
  // string, control operators, a backslash, a line break, a glob and a non-ASCII letter.
  const QStringList arguments{QStringLiteral("two words"),
                              QStringLiteral("\"quoted\""),
                              QStringLiteral("it's"),
                              QStringLiteral("$HOME"),
                              QString(),
                              QStringLiteral("a;b && echo c | d > e"),
                              QStringLiteral("back\\slash"),
                              QStringLiteral("line\nbreak"),
                              QStringLiteral("*"),
                              QStringLiteral("Zoë")};
  const QString folder = FreshFolder() + QStringLiteral("work \"dir\" $x 'y'");
  QDir().mkpath(folder);
  // Set for both passes, and it must reach the helper unchanged.
  const ScopedVariable odd("VORZEL_ODD", QByteArray("a b \"c\" $HOME"));
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "waiting" : "not waiting");
    const QString recordTo = FreshFolder() + QStringLiteral("record");
    const ScopedVariable to("VORZEL_RECORD_TO", recordTo.toLocal8Bit());

    ASSERT_TRUE(RunProgram(Helper(), arguments, folder, wait));

    // After a wait the recording is complete when RunProgram returns; without one the test has to
    // poll for it.
    const auto recording = wait ? ReadRecording(recordTo) : AwaitRecording(recordTo);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->arguments, arguments);
    EXPECT_EQ(recording->folder, Canonical(folder));
    EXPECT_TRUE(recording->environment.contains(QStringLiteral("VORZEL_ODD=a b \"c\" $HOME")));
    EXPECT_TRUE(recording->environment.contains(QStringLiteral("VORZEL_RECORD_TO=") + recordTo));
  }
}

TEST(RunProgram, ReportsWhatCannotBeStarted) {
  const QString base = FreshFolder();
  WriteWholeFile(base + QStringLiteral("not a program"), "text");
  const struct {
    const char* name;
    QString program;
    QString folder;
  } cases[] = {
      {"missing program", base + QStringLiteral("missing"), base},
      {"name not found in PATH", QStringLiteral("vorzel-no-such-program"), base},
      {"file that cannot be executed", base + QStringLiteral("not a program"), base},
      {"missing working folder", Helper(), base + QStringLiteral("missing")},
  };
  // Each kind of failure is tried both waiting and not waiting, and RunProgram must return false
  // every time.
  for (const auto& c : cases) {
    for (const bool wait : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (wait ? ", waiting" : ", not waiting"));
      EXPECT_FALSE(RunProgram(c.program, {}, c.folder, wait));
    }
  }
}

TEST(RunProgram, WaitingKeepsEventsFlowingAndRefusesASecondCall) {
  const QString base = FreshFolder();
  const ScopedVariable to("VORZEL_RECORD_TO", (base + QStringLiteral("first")).toLocal8Bit());
  const ScopedVariable sleep("VORZEL_SLEEP_MS", QByteArray("300"));
  bool handled = false;
  bool waitingSeen = false;
  // Starts as true, so a timer that never fired can't pass as a refusal.
  bool secondStarted = true;
  // The helper sleeps for 300 ms, so this zero timer can only fire if the waiting RunProgram keeps
  // the event loop running. During the wait, WaitingForProgram is true and both kinds of second
  // call are refused, so no second recording appears.
  QTimer::singleShot(0, [&] {
    handled = true;
    waitingSeen = WaitingForProgram();
    const ScopedVariable secondTo("VORZEL_RECORD_TO",
                                  (base + QStringLiteral("second")).toLocal8Bit());
    // Because of ||, the non-waiting call is tried only when the waiting one returns false.
    secondStarted =
        RunProgram(Helper(), {}, QString(), true) || RunProgram(Helper(), {}, QString(), false);
  });
  QElapsedTimer clock;
  clock.start();

  EXPECT_TRUE(RunProgram(Helper(), {}, QString(), true));

  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(waitingSeen);
  EXPECT_FALSE(secondStarted);
  EXPECT_FALSE(WaitingForProgram());
  EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("first")));
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("second")));
}

TEST(ShellOpen, HandsTheDesktopTheFileItself) {
  // The '#', '%' and '?' would be read as fragment, escape and query in a URL built from raw text.
  // The handler must get a URL whose local file is exactly this path.
  const QString file = FreshFolder() + QStringLiteral("help #2 100% ?.html");
  WriteWholeFile(file, "<html></html>");
  // The URL handler is called by method name; invoking a signal emits it, so any object with a
  // QUrl signal can stand in for the desktop without a class of our own.
  QTextDocument receiver;
  QList<QUrl> opened;
  QObject::connect(&receiver, &QTextDocument::baseUrlChanged,
                   [&opened](const QUrl& url) { opened << url; });
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver, "baseUrlChanged");

  // ShellOpen is given arguments and a folder, yet the handler must receive exactly one URL.
  EXPECT_TRUE(ShellOpen(file, QStringLiteral("-x"), FreshFolder()));

  // Removed before the checks, so a failing ASSERT can't leave the handler registered for later
  // tests.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toLocalFile(), file);
}

class EditExternallyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateTempFolder({FreshFolder()})); }
  void TearDown() override { RemoveTempFolder(); }

  // Hidden entries are counted too, so a leftover dot file shows up.
  QStringList TempEntries() const {
    return QDir(TempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
};

TEST_F(EditExternallyTest, ReturnsTheEditedTextWithCrLfAfterEveryLine) {
  // Whatever line breaks the editor writes, the text comes back with CR LF after every line.
  // "a\rb\r\n" gives "a\r\nb\r\n", an emptied file gives an empty text, and a UTF-8 byte order
  // mark is dropped.
  const struct {
    const char* name;
    const char* action;
    QByteArray written;
    QString text;
    QString expected;
  } cases[] = {
      {"a line appended", "append", "\r\nthird", QStringLiteral("first\r\nsecond"),
       QStringLiteral("first\r\nsecond\r\nthird\r\n")},
      {"LF breaks", "replace", "a\nb", QStringLiteral("x"), QStringLiteral("a\r\nb\r\n")},
      {"lone CR and a final break", "replace", "a\rb\r\n", QStringLiteral("x"),
       QStringLiteral("a\r\nb\r\n")},
      {"empty lines at the end", "replace", "a\n\n", QStringLiteral("x"),
       QStringLiteral("a\r\n\r\n")},
      {"everything deleted", "replace", "", QStringLiteral("x"), QString()},
      {"UTF-8 with a byte order mark", "replace", "\xEF\xBB\xBFZo\xC3\xAB \xE2\x82\xAC",
       QStringLiteral("x"), QStringLiteral("Zoë €\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString recordTo = FreshFolder() + QStringLiteral("record");
    const ScopedVariable to("VORZEL_RECORD_TO", recordTo.toLocal8Bit());
    const ScopedVariable edit("VORZEL_EDIT", QByteArray(c.action));
    const ScopedVariable text("VORZEL_EDIT_TEXT", c.written);
    RecordingUi ui;
    const ScopedUi installed(ui);

    // VORZEL_EDIT and VORZEL_EDIT_TEXT tell the helper to append to or replace the file it is
    // handed.
    EXPECT_EQ(EditExternally(c.text, Helper()), c.expected);

    EXPECT_TRUE(ui.History().empty());
    const auto recording = ReadRecording(recordTo);
    ASSERT_TRUE(recording);
    ASSERT_EQ(recording->arguments.size(), 1);
    EXPECT_EQ(QFileInfo(recording->arguments[0]).absolutePath(), TempFolder());
    EXPECT_TRUE(recording->arguments[0].endsWith(QStringLiteral(".txt")));
    // The editor runs in its own folder, compared in canonical form.
    EXPECT_EQ(recording->folder, Canonical(QFileInfo(Helper()).absolutePath()));
    // The text file must be gone once its contents have been read back.
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(' ').toStdString();
  }
}

TEST_F(EditExternallyTest, KeepsTheTextAndSaysWhyWhenNothingCameBack) {
  const QString kAtOnce = QStringLiteral(
      "The editor returned at once without changing the file. If it keeps running in the "
      "background, set it to wait until the file is closed (for example with its --wait "
      "option).");
  const QString notAProgram = FreshFolder() + QStringLiteral("editor.txt");
  WriteWholeFile(notAProgram, "text");
  const QString text = QStringLiteral("first\r\nlast");
  // In every case the original text comes back, with at most one message. The editor that returned
  // at once leaves its file behind, as the case's name says. The helper that slept 1100 ms and
  // changed nothing returns the text with a final CR LF added, "first\r\nlast" becoming
  // "first\r\nlast\r\n", and shows no message. No editor and a missing editor both pass without a
  // message.
  const struct {
    const char* name;
    QString editor;
    std::optional<QByteArray> action;
    std::optional<QByteArray> sleepMs;
    QString expected;
    QStringList messages;
    int filesLeft;
  } cases[] = {
      {"the editor deletes the file",
       Helper(),
       "delete",
       {},
       text,
       {QStringLiteral("Failed to read back the code file.")},
       0},
      {"the editor returns at once, leaving the file to another process",
       Helper(),
       {},
       {},
       text,
       {kAtOnce},
       1},
      {"the editor took its time and changed nothing",
       Helper(),
       {},
       "1100",
       text + QStringLiteral("\r\n"),
       {},
       0},
      {"the editor cannot be started",
       notAProgram,
       {},
       {},
       text,
       {QStringLiteral("Failed to start the editor program.")},
       0},
      {"no editor", QString(), {}, {}, text, {}, 0},
      {"a missing editor", FreshFolder() + QStringLiteral("missing"), {}, {}, text, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedVariable edit("VORZEL_EDIT", c.action);
    const ScopedVariable sleep("VORZEL_SLEEP_MS", c.sleepMs);
    const QStringList before = TempEntries();
    RecordingUi ui;
    const ScopedUi installed(ui);

    EXPECT_EQ(EditExternally(text, c.editor), c.expected);

    EXPECT_EQ(ui.Messages(), c.messages);
    // Compared with the count taken before the call, because files left by earlier cases stay in
    // the folder shared by the whole test.
    EXPECT_EQ(TempEntries().size(), before.size() + c.filesLeft);
  }
}

}  // namespace
}  // namespace platform
