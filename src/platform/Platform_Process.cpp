#include "platform/Platform_Process.h"

#include "platform/Platform_TempFolder.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_TextFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

constexpr int kPollMilliseconds = 100;
// Many editors hand the file to an instance that is already running and return at once; such an
// editor never reports back. Returning this quickly with the file untouched gives it away.
constexpr qint64 kAtOnceMilliseconds = 1000;

bool g_waiting = false;

class WaitingScope {
 public:
  WaitingScope() { g_waiting = true; }
  ~WaitingScope() { g_waiting = false; }
  WaitingScope(const WaitingScope&) = delete;
  WaitingScope& operator=(const WaitingScope&) = delete;
};

// A name without a separator is looked up in PATH, as starting it would; empty when not found.
QString ExistingProgram(const QString& program) {
  if (program.contains(QLatin1Char('/'))) {
    const QFileInfo info(program);
    return info.isFile() ? info.absoluteFilePath() : QString();
  }
  return QStandardPaths::findExecutable(program);
}

}  // namespace

bool ShellOpen(const QString& file, const QString& /*parameters*/, const QString& /*folder*/) {
  // The desktop's opener takes nothing but the file: there is nowhere to pass parameters or a
  // working folder to, so they are dropped.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                bool wait) {
  if (g_waiting) {
    return false;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(folder);
  // A program that reads its input must not hang on a pipe nobody writes to.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  if (!wait) {
    return process.startDetached();
  }

  const WaitingScope waiting;
  process.start();
  if (!process.waitForStarted(-1)) {
    return false;
  }
  while (process.state() != QProcess::NotRunning) {
    QCoreApplication::processEvents();
    process.waitForFinished(kPollMilliseconds);
  }
  return true;
}

bool WaitingForProgram() {
  return g_waiting;
}

std::optional<QByteArray> EditFileExternally(const QByteArray& content, const QString& suffix,
                                             const QString& editor, const RExternalFileTexts& texts,
                                             QString* keptFile) {
  const QString program = editor.isEmpty() ? QString() : ExistingProgram(editor);
  if (program.isEmpty()) {
    return std::nullopt;
  }
  Ui& ui = Ui::Current();
  const QString fileName = TempFileName(suffix);
  {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(content) != content.size()) {
      file.remove();
      ui.Message(texts.writeFailed, Ui::MessageKind::Error);
      return std::nullopt;
    }
  }

  QElapsedTimer clock;
  clock.start();
  if (!RunProgram(program, {fileName}, QFileInfo(program).absolutePath(), true)) {
    QFile::remove(fileName);
    ui.Message(QStringLiteral("Failed to start the editor program."), Ui::MessageKind::Error);
    return std::nullopt;
  }
  const bool returnedAtOnce = clock.elapsed() < kAtOnceMilliseconds;

  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ui.Message(texts.readFailed, Ui::MessageKind::Error);
    return std::nullopt;
  }
  const QByteArray edited = file.readAll();
  if (returnedAtOnce && edited == content) {
    // The file stays for the editor that may still have it open; the folder goes at exit.
    if (keptFile != nullptr) {
      *keptFile = fileName;
    }
    ui.Message(QStringLiteral("The editor returned at once without changing the file. If it keeps "
                              "running in the background, set it to wait until the file is "
                              "closed (for example with its --wait option)."),
               Ui::MessageKind::Warning);
    return std::nullopt;
  }
  file.remove();
  return edited;
}

QString EditExternally(const QString& text, const QString& editor) {
  const std::optional<QByteArray> edited =
      EditFileExternally(text.toUtf8(), QStringLiteral(".txt"), editor,
                         {QStringLiteral("Failed to write the code file."),
                          QStringLiteral("Failed to read back the code file.")});
  return edited ? QString::fromUtf8(EncodeTextLines(TextLines(DecodeTextFile(*edited)))) : text;
}

}  // namespace platform
