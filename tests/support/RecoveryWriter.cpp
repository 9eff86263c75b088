// A program that works on a game and keeps recovery copies until it is killed: after each copy
// is complete it writes the dump of the project as it was copied to the file named by its second
// argument and prints "copy N", so a test knows what the last complete copy holds.
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Project_Dump.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Script_Class.h"
#include "shell/Recovery.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fputs("usage: recovery_writer ROOT DUMPFILE\n", stderr);
    return 2;
  }
  behaviour::RegisterRecordClasses();
  model::CProject project;
  shell::CRecovery recovery(args[1]);
  for (int copy = 1; copy <= 3; ++copy) {
    const int script = project.scripts.Add();
    project.scripts.SetName(script, QStringLiteral("scr_%1").arg(copy));
    project.scripts.GetAs<model::CScript>(script)->SetText(QStringLiteral("step = %1;").arg(copy));
    const QByteArray dump = behaviour::DumpProject(project);
    if (!recovery.Write(project, QStringLiteral("/home/ann/games/game.vz81"), {})) {
      return 1;
    }
    recovery.Wait();
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(dump) != dump.size() || !out.commit()) {
      return 1;
    }
    std::printf("copy %d\n", copy);
    std::fflush(stdout);
  }
  // Still at work when it is killed.
  std::this_thread::sleep_for(std::chrono::hours(1));
  return 0;
}
