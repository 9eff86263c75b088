// The game runner: reads the game appended to its own file, opens its window with the game's
// title and icon, and shows the first room.
//
// With BNLOG_TRACE=1 it writes "Trace.log" (a line per step and per section of the game data,
// the title, the icon sizes and what it drew) and "Trace.png" (the first frame) into its own
// folder, or into the user's state folder when its own cannot be written.

#include "Game_Window.h"
#include "behaviour/Behaviour_Records.h"
#include "build/Exe_Reader.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Folders.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

// A room larger than this on a side is shown in part: its top left corner.
constexpr int kMaxWindowSide = 4096;

class CTrace {
 public:
  CTrace() {
    if (qEnvironmentVariable("BNLOG_TRACE") != QLatin1String("1")) {
      return;
    }
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QLatin1Char('/'), platform::StateFolder()}) {
      QDir().mkpath(folder);
      m_file.setFileName(folder + QStringLiteral("Trace.log"));
      if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_folder = folder;
        return;
      }
    }
  }

  bool Enabled() const { return m_file.isOpen(); }
  QString Folder() const { return m_folder; }

  void Line(const QString& text) {
    if (Enabled()) {
      m_file.write(text.toUtf8() + '\n');
      m_file.flush();
    }
  }

 private:
  QFile m_file;
  QString m_folder;
};

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int /*signal*/) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop, so the game ends as if its window was closed.
void QuitOnSignals(QGuiApplication& app) {
  if (pipe(g_signalPipe) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

// Whether a window can be seen: not without a screen, nor on the platforms that draw to memory.
bool HasScreen() {
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool ShowsWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Shows why the game cannot start: on stderr, in the trace, and in a window when there is a
// screen to show one on. Returns the failure's exit code once the window is closed.
int Fail(QGuiApplication& app, CTrace& trace, int code, const QString& message, bool display) {
  QTextStream(stderr) << "The game cannot start: " << message << '\n';
  trace.Line(QStringLiteral("exit %1").arg(code));
  if (!display) {
    return code;
  }
  runner::TGameWindow window(runner::MessagePicture(message));
  window.setTitle(QStringLiteral("The game cannot start"));
  window.show();
  app.exec();
  return code;
}

QIcon GameIcon(const build::CResourceArea& resources, CTrace& trace) {
  QIcon icon;
  QStringList sizes;
  for (const QByteArray& file : build::MainIconFiles(resources)) {
    imaging::TBitmap32 picture;
    if (!imaging::DecodePicture(imaging::PictureFormat::Ico,
                                reinterpret_cast<const std::uint8_t*>(file.constData()),
                                static_cast<std::size_t>(file.size()), picture)) {
      continue;
    }
    QImage image(picture.s_w, picture.s_h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    picture.Paint(image, 0, 0, false);
    icon.addPixmap(QPixmap::fromImage(image));
    sizes << QStringLiteral("%1x%2").arg(picture.s_w).arg(picture.s_h);
  }
  trace.Line(QStringLiteral("icon: ") +
             (sizes.isEmpty() ? QStringLiteral("none") : sizes.join(' ')));
  return icon;
}

// The first room of the room order that exists; -1 when none does.
int FirstRoom(const model::CProject& project) {
  for (const std::int32_t room : project.tree.RoomOrder()) {
    if (project.rooms.Exists(room)) {
      return room;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasScreen()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  const bool display = ShowsWindows();
  QuitOnSignals(app);
  behaviour::RegisterRecordClasses();
  CTrace trace;
  trace.Line(QStringLiteral("runner: ") + QCoreApplication::applicationFilePath());

  // Its own file, not the name it was started by: a later build may have replaced that.
  model::CStream file;
  if (!file.LoadFromFile(QStringLiteral("/proc/self/exe"))) {
    return Fail(app, trace, build::kRunnerNoFile, QStringLiteral("The game file cannot be read."),
                display);
  }
  model::CProject project;
  build::RGameFile game;
  const build::RGameFileResult result =
      build::ReadGameExecutable(file, build::BuiltRunnerLayout(), project, game,
                                [&trace](const QString& line) { trace.Line(line); });
  file.Clear();
  if (result.code != build::kRunnerStarted) {
    return Fail(app, trace, result.code, result.message, display);
  }
  const int roomIndex = FirstRoom(project);
  if (roomIndex < 0) {
    return Fail(app, trace, build::kRunnerNoRoom, QStringLiteral("The game has no room."), display);
  }
  model::CRoom& room = *project.rooms.GetAs<model::CRoom>(roomIndex);

  const build::RResource* version = game.resources.Find(build::kResourceVersion, 1);
  const QString product = version != nullptr
                              ? build::VersionString(version->data, QStringLiteral("ProductName"))
                              : QString();
  const QString title = room.r_caption.isEmpty() ? product : room.r_caption;
  trace.Line(QStringLiteral("title: ") + title);
  const QIcon icon = GameIcon(game.resources, trace);

  const int width = std::clamp(room.r_width, 1, kMaxWindowSide);
  const int height = std::clamp(room.r_height, 1, kMaxWindowSide);
  QImage frame(width, height, QImage::Format_ARGB32);
  frame.fill(Qt::black);
  const model::CProjectRoomLookup lookup(project);
  const model::RRoomDrawContext context{lookup, project.sprites, project.backgrounds, true,
                                        platform::TColor::FromInt32(0)};
  room.Draw(frame, 0, 0, 1.0, context);
  trace.Line(QStringLiteral("drew room %1 \"%2\": %3x%4, colour %5 %6, %7 instances, %8 tiles")
                 .arg(roomIndex)
                 .arg(project.rooms.NameOf(roomIndex))
                 .arg(width)
                 .arg(height)
                 .arg(room.r_color)
                 .arg(room.r_showcolor ? QStringLiteral("shown") : QStringLiteral("not shown"))
                 .arg(room.r_instance.size())
                 .arg(room.r_tile.size()));

  runner::TGameWindow window(frame, [&trace](const QImage& shown) {
    if (trace.Enabled()) {
      const QString png = trace.Folder() + QStringLiteral("Trace.png");
      trace.Line(QStringLiteral("first frame: ") +
                 (shown.save(png, "PNG") ? png : QStringLiteral("not saved")));
    }
  });
  window.setTitle(title);
  window.setIcon(icon);
  window.show();
  const int code = app.exec();
  trace.Line(QStringLiteral("exit %1").arg(code));
  return code;
}
