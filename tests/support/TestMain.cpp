#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Points HOME, the XDG folders and TMPDIR into a folder of this process's own, so that no test
// reads or writes the real user's files; removed when the process ends.
std::unique_ptr<QTemporaryDir> IsolateUserFolders() {
  auto root =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorzel-test-XXXXXX"));
  if (!root->isValid()) {
    std::abort();
  }
  const QString base = root->path();
  const struct {
    const char* variable;
    const char* folder;
  } folders[] = {{"HOME", "home"},
                 {"XDG_CONFIG_HOME", "config"},
                 {"XDG_DATA_HOME", "data"},
                 {"XDG_CACHE_HOME", "cache"},
                 {"XDG_STATE_HOME", "state"},
                 {"XDG_RUNTIME_DIR", "runtime"},
                 {"TMPDIR", "tmp"}};
  for (const auto& [variable, folder] : folders) {
    const QString path = base + QLatin1Char('/') + QLatin1String(folder);
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv(variable, path.toLocal8Bit().constData(), 1);
  }
  return root;
}

// Windows are tried on a screen as large as a common laptop's: Qt's offscreen platform with one
// screen of 1600 x 1000 pixels.
void UseOffscreenScreen(const QString& folder) {
  const QString config = folder + QStringLiteral("/screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1600, )"
                 R"("height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96}]})") < 0) {
    std::abort();
  }
  file.close();
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
}

}  // namespace

// The offscreen platform says at every change of a window's minimum size, and at every raise,
// that it has no window manager to tell; that is no news to a test.
void QuietOffscreenNotices() {
  static const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support "))) {
          return;
        }
        previous(type, context, message);
      });
}

int main(int argc, char** argv) {
  const auto userFolders = IsolateUserFolders();
  UseOffscreenScreen(userFolders->path());
  QuietOffscreenNotices();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
