/*
 * Runs the command-line program as a separate process and checks its exit codes, standard output
 * and standard error for each command: new, info, resave, import, export, dump, check, check-code,
 * gameinfo, build and the package commands. Projects are made either by the program itself or
 * through the model library, then read back through the program's own JSON output. The exit codes
 * checked are 0 for success, 1 for a command that ran but failed, and 2 for wrong arguments, an
 * unknown command or, for check, check-code and gameinfo, a missing file.
 */
#include "behaviour/Package_Writer.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Script_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// What one run of the program leaves behind: its exit code and both output streams, kept as raw
// bytes so exact text can be compared.
struct CliRun {
  // Stays at -1 only in a default-built CliRun; Cli always replaces it with the process's code.
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Starts the program with these arguments and waits for it; every test goes through here, one
// process per call.
CliRun Cli(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(VORZEL_CLI), arguments);
  // EXPECT, not ASSERT, because gtest's ASSERT macros can only return from void functions. After
  // the 60 s timeout the run still returns with whatever the process has given so far.
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(Cli, NewInfoAndResave) {
  const QString folder = testing_support::FreshFolder();
  const QString created = folder + QStringLiteral("new.vz81");
  const CliRun made = Cli({QStringLiteral("new"), created});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

  // A project with something in it, written through the library.
  model::CProject project;
  {
    // The braces limit the installed RecordingUi to the library calls inside; it is removed before
    // the program runs again.
    platform::RecordingUi quiet;
    platform::ScopedUi installed(quiet);
    ASSERT_TRUE(model::LoadProject(created, project, {}));
    // Two scripts are added and the first is then deleted. Info must still list two slots, the
    // deleted one as null, so script indices are not compacted.
    project.tree.AddAtNode(project.tree.TopLevel(model::kKindScripts), model::CResource::kLeaf,
                           model::kKindScripts);
    project.tree.AddAtNode(project.tree.TopLevel(model::kKindScripts), model::CResource::kLeaf,
                           model::kKindScripts);
    project.scripts.Delete(0);
    project.scripts.SetName(1, QStringLiteral("scr_move"));
    project.constants.Append(QStringLiteral("SPEED"), QStringLiteral("4"));
    ASSERT_TRUE(model::SaveProject(created, project, {}, {}));
  }

  const CliRun info = Cli({QStringLiteral("info"), created});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const QJsonObject json = QJsonDocument::fromJson(info.out).object();
  // 810 is the format number the program writes into new projects, read back as info's "version".
  EXPECT_EQ(json[QStringLiteral("version")].toInt(), 810);
  EXPECT_EQ(json[QStringLiteral("gameid")].toInt(), project.gameId);
  EXPECT_EQ(json[QStringLiteral("guid")].toString().size(), 32);
  const QJsonArray scripts = json[QStringLiteral("scripts")].toArray();
  ASSERT_EQ(scripts.size(), 2);
  EXPECT_TRUE(scripts[0].isNull());
  EXPECT_EQ(scripts[1].toString(), QStringLiteral("scr_move"));
  // Only constant names appear in info; the value 4 is not part of it.
  EXPECT_EQ(json[QStringLiteral("constants")].toArray(), QJsonArray{QStringLiteral("SPEED")});
  for (const char* key :
       {"sprites", "sounds", "backgrounds", "paths", "fonts", "timelines", "objects", "rooms",
        "triggers", "includedfiles", "extensions", "roomorder"}) {
    EXPECT_TRUE(json[QLatin1String(key)].isArray()) << key;
  }

  const QString copy = folder + QStringLiteral("copy.vz81");
  const CliRun resaved = Cli({QStringLiteral("resave"), created, copy});
  ASSERT_EQ(resaved.exitCode, 0) << resaved.err.toStdString();
  const CliRun again = Cli({QStringLiteral("info"), copy});
  // A resaved copy must describe the same project, key by key.
  EXPECT_EQ(QJsonDocument::fromJson(again.out).object(), json);
  // Resaving writes only the named copy; no file with the .gb1 extension appears beside it.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("copy.gb1")));
}

TEST(Cli, ScriptFilesAreImportedIntoACopyAndExported) {
  const QString folder = testing_support::FreshFolder();
  const QString empty = folder + QStringLiteral("empty.vz81");
  ASSERT_EQ(Cli({QStringLiteral("new"), empty}).exitCode, 0);
  const QString scripts = folder + QStringLiteral("pack.vzl");
  {
    QFile file(scripts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two scripts, each opened by a #define line, with CRLF endings; export must give back these
    // exact bytes.
    file.write("#define scr_a\r\nreturn 1;\r\n#define scr_b\r\nreturn 2;\r\n");
  }
  const QString out = folder + QStringLiteral("out.vz81");
  const CliRun imported = Cli({QStringLiteral("import"), empty, scripts, out});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  const QString back = folder + QStringLiteral("back.vzl");
  const CliRun exported = Cli({QStringLiteral("export"), out, back});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  QFile file(back);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(),
            QByteArray("#define scr_a\r\nreturn 1;\r\n#define scr_b\r\nreturn 2;\r\n"));

  // A file without scripts: the message, exit 1, nothing written.
  const QString none = folder + QStringLiteral("none.vzl");
  {
    QFile text(none);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Text without any #define line counts as no scripts at all.
    text.write("x = 1;\r\n");
  }
  const QString never = folder + QStringLiteral("never.vz81");
  const CliRun refused = Cli({QStringLiteral("import"), empty, none, never});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("File contains no scripts.")) << refused.err.toStdString();
  // A refused import leaves the output project unwritten.
  EXPECT_FALSE(QFile::exists(never));
}

TEST(Cli, ResourceFilesMoveResourcesBetweenProjects) {
  const QString folder = testing_support::FreshFolder();
  const QString source = folder + QStringLiteral("source.vz81");
  {
    platform::RecordingUi quiet;
    platform::ScopedUi installed(quiet);
    model::CProject project;
    for (const char* name : {"scr_a", "scr_b"}) {
      model::CTreeNode* leaf = project.tree.AddAtNode(project.tree.TopLevel(model::kKindScripts),
                                                      model::CResource::kLeaf, model::kKindScripts);
      // Named through the tree, so the names reach the script list that export reads.
      project.tree.RenameNode(leaf, QString::fromUtf8(name));
    }
    project.constants.Append(QStringLiteral("SPEED"), QStringLiteral("4"));
    ASSERT_TRUE(model::SaveProject(source, project, {}, {}));
  }
  const QString scriptsOnly = folder + QStringLiteral("level1.vzres");
  // --kinds limits the export to scripts, which is why the constant defined above is missing after
  // the import.
  const CliRun exported = Cli({QStringLiteral("export"), source, scriptsOnly,
                               QStringLiteral("--kinds"), QStringLiteral("scripts")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

  const QString empty = folder + QStringLiteral("empty.vz81");
  ASSERT_EQ(Cli({QStringLiteral("new"), empty}).exitCode, 0);
  const QString out = folder + QStringLiteral("out.vz81");
  // Rule 4 is accepted here, while rule 5 below is a usage error; --group is accepted on import
  // only.
  const CliRun imported =
      Cli({QStringLiteral("import"), empty, scriptsOnly, out, QStringLiteral("--rule"),
           QStringLiteral("4"), QStringLiteral("--group")});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
  const QJsonObject info = QJsonDocument::fromJson(Cli({QStringLiteral("info"), out}).out).object();
  EXPECT_EQ(info[QStringLiteral("scripts")].toArray(),
            (QJsonArray{QStringLiteral("scr_a"), QStringLiteral("scr_b")}));
  EXPECT_EQ(info[QStringLiteral("constants")].toArray(), QJsonArray()) << "not exported";

  // A foreign file: the message and why on standard error, exit 1, nothing written.
  const QString never = folder + QStringLiteral("never.vz81");
  // A project file is not a resource file, so the import fails.
  const CliRun refused = Cli({QStringLiteral("import"), empty, source, never});
  EXPECT_EQ(refused.exitCode, 1);
  const QString foreign = folder + QStringLiteral("foreign.vzres");
  // The same bytes under the resource extension still fail, so the content decides, and the reason
  // is printed after the message.
  QFile::copy(source, foreign);
  const CliRun damaged = Cli({QStringLiteral("import"), empty, foreign, never});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_TRUE(damaged.err.contains("Unexpected error occured while importing resources.\nreason: "))
      << damaged.err.toStdString();
  EXPECT_FALSE(QFile::exists(never));
  // Each of these is wrong usage and must exit 2 before any work: a rule out of range, an unknown
  // kind in the list, and --group on export.
  for (const QStringList& wrong :
       {QStringList{"import", empty, foreign, never, "--rule", "5"},
        QStringList{"export", source, scriptsOnly, "--kinds", "sprites,nothing"},
        QStringList{"export", source, scriptsOnly, "--group"}}) {
    EXPECT_EQ(Cli(wrong).exitCode, 2) << wrong.join(' ').toStdString();
  }
}

TEST(Cli, DumpPrintsTheWholeProjectTheSameAfterAResave) {
  const QString folder = testing_support::FreshFolder();
  const QString file = folder + QStringLiteral("game.vz81");
  {
    platform::RecordingUi quiet;
    platform::ScopedUi installed(quiet);
    model::CProject project;
    project.tree.AddAtNode(project.tree.TopLevel(model::kKindScripts), model::CResource::kLeaf,
                           model::kKindScripts);
    // Set after AddAtNode, so index 0 is the script just made.
    project.scripts.GetAs<model::CScript>(0)->SetText(QStringLiteral("return \"done\";\r\n"));
    project.constants.Append(QStringLiteral("SPEED"), QStringLiteral("4"));
    ASSERT_TRUE(model::SaveProject(file, project, {}, {}));
  }

  const CliRun dump = Cli({QStringLiteral("dump"), file});
  ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
  EXPECT_TRUE(dump.err.isEmpty());
  QJsonParseError error;
  const QJsonObject json = QJsonDocument::fromJson(dump.out, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  // The dump holds each resource's full record, here the script's text with its CRLF.
  EXPECT_EQ(json[QStringLiteral("scripts")][0][QStringLiteral("record")][QStringLiteral("s_text")]
                .toString(),
            QStringLiteral("return \"done\";\r\n"));
  EXPECT_EQ(json[QStringLiteral("constants")][0][QStringLiteral("value")].toString(),
            QStringLiteral("4"));
  // The exact start pins the layout: an object with two-space indentation and gameId as its first
  // key.
  EXPECT_TRUE(dump.out.startsWith("{\n  \"gameId\": "));

  // A resave is saved at another moment: nothing of that may show.
  const QString copy = folder + QStringLiteral("copy.vz81");
  ASSERT_EQ(Cli({QStringLiteral("resave"), file, copy}).exitCode, 0);
  // Byte-equal dumps after a resave show the dump holds nothing that depends on when the file was
  // saved.
  EXPECT_EQ(Cli({QStringLiteral("dump"), copy}).out, dump.out);
  // One thread or several: the same project.
  const QString serial = folder + QStringLiteral("serial.vz81");
  // The thread count must not change the saved or the dumped project, and the option may come
  // before or after the file. Zero threads is rejected as wrong usage.
  ASSERT_EQ(Cli({"resave", file, serial, "--threads", "1"}).exitCode, 0);
  EXPECT_EQ(Cli({"dump", serial, "--threads", "3"}).out, dump.out);
  EXPECT_EQ(Cli({"dump", "--threads", "1", serial}).out, dump.out);
  EXPECT_EQ(Cli({"info", serial, "--threads", "0"}).exitCode, 2);

  const QString missing = folder + QStringLiteral("missing.vz81");
  const CliRun failed = Cli({QStringLiteral("dump"), missing});
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_TRUE(failed.out.isEmpty());
  // Standard error carries the load message with the full path, one line, and nothing goes to
  // standard output.
  EXPECT_EQ(failed.err, ("Error Loading: File \"" + missing + "\" does not exist.\n").toUtf8());
}

TEST(Cli, CheckReportsEveryPieceOfCodeWithAnError) {
  const QString folder = testing_support::FreshFolder();
  // Builds a project holding one script, scr_main, with the given code, saves it under the name
  // and returns the path.
  const auto saved = [&](const char* name, const char* code) {
    model::CProject project;
    const int script = project.scripts.Add();
    project.scripts.SetName(script, QStringLiteral("scr_main"));
    project.scripts.GetAs<model::CScript>(script)->s_text = QString::fromLatin1(code);
    const QString file = folder + QLatin1String(name);
    EXPECT_TRUE(model::SaveProject(file, project, {}, {}));
    return file;
  };
  const CliRun good = Cli({QStringLiteral("check"), saved("good.vz81", "a = 1")});
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out, "<No errors were found>\n");
  const CliRun bad = Cli({QStringLiteral("check"), saved("bad.vz81", "a = 1\r\nb 2")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "In script scr_main line 2 pos 3: Assignment operator expected.\n");
  // A project that cannot be loaded is exit 2 here, not 1; 1 means the code has errors.
  const CliRun missing = Cli({QStringLiteral("check"), folder + QStringLiteral("none.vz81")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.out.isEmpty());
}

TEST(Cli, CheckCodeReportsTheFirstErrorWithItsPlace) {
  const QString folder = testing_support::FreshFolder();
  const struct {
    const char* name;
    QByteArray text;
    int exitCode;
    QByteArray out;
  } cases[] = {
      {"good.txt", "\xEF\xBB\xBFx = 1;\r\nshow_message(\"hi\")\r\n", 0, "<No errors were found>\n"},
      {"bad.txt", "x = 1\r\ny 2\r\n", 1, "line 2 pos 3: Assignment operator expected.\n"},
      // Positions count characters, not bytes.
      {"unknown.txt", "x = '\xC3\xA9t\xC3\xA9' + no_such(1)", 1,
       "line 1 pos 13: Unknown function or script: no_such\n"},
  };
  for (const auto& c : cases) {
    // Names the failing case in gtest's messages.
    SCOPED_TRACE(c.name);
    const QString file = folder + QLatin1String(c.name);
    testing_support::WriteWholeFile(file, c.text);
    const CliRun run = Cli({QStringLiteral("check-code"), file});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
  }
  const CliRun missing = Cli({QStringLiteral("check-code"), folder + QStringLiteral("none.txt")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.out.isEmpty());
  EXPECT_FALSE(missing.err.isEmpty());
}

TEST(Cli, GameInfoPrintsThePageAsTextOrAsStored) {
  const QString folder = testing_support::FreshFolder();
  const QByteArray page =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
      "\\viewkind4\\uc1\\pard\\f0\\fs20 Welcome to \\b Caf\\'e9\\b0 !\\par\r\n"
      "Line one\\line line two{\\pict\\wmetafile8 0100}\\par\r\n\\u8364\\'80 5\\par\r\n}\r\n";
  const auto saved = [&](const char* name, const QByteArray& rtf) {
    model::CProject project;
    project.gameInfo.rtf = rtf;
    const QString file = folder + QLatin1String(name);
    EXPECT_TRUE(model::SaveProject(file, project, {}, {}));
    return file;
  };
  const QString file = saved("page.vz81", page);
  const CliRun text = Cli({QStringLiteral("gameinfo"), file});
  EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
  // As text, each \par and \line becomes a newline, the formatting and the picture group leave
  // nothing, and the output is UTF-8.
  EXPECT_EQ(text.out, "Welcome to Caf\xC3\xA9!\nLine one\nline two\n\xE2\x82\xAC 5\n");
  const CliRun stored = Cli({QStringLiteral("gameinfo"), file, QStringLiteral("--rtf")});
  EXPECT_EQ(stored.exitCode, 0);
  // With --rtf the stored bytes come back unchanged.
  EXPECT_EQ(stored.out, page);

  // A project without a page prints nothing and still succeeds.
  const CliRun empty = Cli({QStringLiteral("gameinfo"), saved("empty.vz81", {})});
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_TRUE(empty.out.isEmpty());

  const CliRun missing = Cli({QStringLiteral("gameinfo"), folder + QStringLiteral("none.vz81")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.out.isEmpty());
  EXPECT_FALSE(missing.err.isEmpty());
  // An unknown option is wrong usage.
  EXPECT_EQ(Cli({QStringLiteral("gameinfo"), file, QStringLiteral("--html")}).exitCode, 2);
}

TEST(Cli, FailedLoadsPrintTheMessagesAndExitNonZero) {
  const QString folder = testing_support::FreshFolder();
  const QString bad = folder + QStringLiteral("bad.vz81");
  testing_support::WriteWholeFile(bad, QByteArray("not a project at all"));
  const CliRun info = Cli({QStringLiteral("info"), bad});
  EXPECT_NE(info.exitCode, 0);
  EXPECT_TRUE(info.out.isEmpty());
  // A file that is not a project gives two messages, each on its own line, in this order.
  EXPECT_EQ(info.err,
            "Error Loading: This is not a vorzel file.\n"
            "Error Loading: File seems to be corrupted.\n");

  const CliRun resave = Cli({QStringLiteral("resave"), folder + QStringLiteral("none.vz81"),
                             folder + QStringLiteral("out.vz81")});
  EXPECT_NE(resave.exitCode, 0);
  // A failed resave must not leave a partial output file.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("out.vz81")));

  // No game is written from a project that does not load, nor where its folder cannot be made.
  const CliRun build = Cli({QStringLiteral("build"), bad, folder + QStringLiteral("game.exe")});
  EXPECT_EQ(build.exitCode, 1);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("game.exe")));
  const QString empty = folder + QStringLiteral("empty.vz81");
  ASSERT_EQ(Cli({QStringLiteral("new"), empty}).exitCode, 0);
  // The output's folder would lie inside an existing file, so it cannot be made; build reports
  // this and exits 1.
  const CliRun blocked =
      Cli({QStringLiteral("build"), empty, folder + QStringLiteral("empty.vz81/game.exe")});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_EQ(blocked.err, "Error Creating Stand-Alone: Cannot create the required directory.\n");

  EXPECT_EQ(Cli({QStringLiteral("bogus")}).exitCode, 2);
}

TEST(Cli, PackagesAreReadInstalledListedAndUninstalled) {
  const QString folder = testing_support::FreshFolder();
  // A package named Glow, built in memory and written as a .vex file for the commands to read.
  const auto package =
      behaviour::package_writer::Simple(QStringLiteral("Glow"), QStringLiteral("glow"));
  const QString vex = folder + QStringLiteral("glow.vex");
  testing_support::WriteWholeFile(vex, behaviour::package_writer::PackageFile(package));

  const CliRun info = Cli({QStringLiteral("package-info"), vex});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const QJsonObject read = QJsonDocument::fromJson(info.out).object();
  EXPECT_EQ(read[QStringLiteral("name")].toString(), QStringLiteral("Glow"));
  // Info shows the package's contents down to its functions; the first function of the first
  // include has id 0.
  EXPECT_EQ(
      read[QStringLiteral("includes")][0][QStringLiteral("functions")][0][QStringLiteral("id")]
          .toInt(),
      0);

  const QString bad = folder + QStringLiteral("bad.vex");
  testing_support::WriteWholeFile(bad, QByteArray("not a package"));
  const CliRun refused = Cli({QStringLiteral("package-info"), bad});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Not a valid extension package.\n");
  // A file that is not a package is refused by install as well, with exit 1.
  EXPECT_EQ(Cli({QStringLiteral("install"), bad}).exitCode, 1);

  ASSERT_EQ(Cli({QStringLiteral("install"), vex}).exitCode, 0);
  const QJsonArray listed = QJsonDocument::fromJson(Cli({QStringLiteral("packages")}).out).array();
  // A count of 1 holds only when no package was installed before this test.
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0][QStringLiteral("name")].toString(), QStringLiteral("Glow"));
  ASSERT_EQ(Cli({QStringLiteral("uninstall"), QStringLiteral("Glow")}).exitCode, 0);
  EXPECT_EQ(QJsonDocument::fromJson(Cli({QStringLiteral("packages")}).out).array().size(), 0);
  // Uninstalling a name that is no longer installed fails with exit 1, not 2.
  EXPECT_EQ(Cli({QStringLiteral("uninstall"), QStringLiteral("Glow")}).exitCode, 1);
}

}  // namespace
