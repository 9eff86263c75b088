/*
 * Headless command-line front end to the project model. main registers record classes, starts the
 * extension packages and installs package names, then matches the first argument and the argument
 * count to one handler, whose return value becomes the exit code. Any line it does not match
 * prints the usage text on standard error and exits 2. Handlers load into and save from the shared
 * model::Project(), through a file context that Context() builds fresh each time from the package
 * table and g_threads. TakeThreads therefore has to run before dispatch so that the thread count
 * reaches every load and save.
 */
#include "BuildConfig.h"
#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/Project_Dump.h"
#include "build/Exe_Writer.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Project_Info.h"
#include "model/Script_Files.h"
#include "model/Support_Rtf.h"
#include "platform/Platform_ConsoleUi.h"
#include "platform/Platform_Folders.h"
#include "platform/Support_TextFile.h"
#include "script/Code_Check.h"
#include "script/Script_Names.h"
#include "script/project/Package_Names.h"
#include "script/project/Project_Check.h"
#include "shell/Resource_Export.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextBlock>

#include <cstdio>
#include <optional>

namespace {

// Writes the whole help text to `to`: main sends it to stdout for --help, and to stderr, with exit
// 2, for any command line it rejects.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vorzel-cli COMMAND [ARGUMENTS]\n"
      "\n"
      "commands:\n"
      "  new OUT          write a new empty project to OUT\n"
      "  info FILE [--threads N]\n"
      "                   load a project and print a summary of it as JSON\n"
      "  dump FILE [--threads N]\n"
      "                   load a project and print all of it as canonical JSON, for diff\n"
      "  resave IN OUT [--threads N]\n"
      "                   load IN and save it as OUT in the current version, without backups.\n"
      "                   --threads: how many threads inflate and compress the file's blocks\n"
      "                   (default: one per core; 1 does all on one); the file is the same\n"
      "  check FILE       load a project and check all its code as \"Checking All Scripts\"\n"
      "                   does; exit 0 without errors, 1 with any, 2 when it does not load\n"
      "  check-code FILE  check the code in a UTF-8 text file against the built-in names;\n"
      "                   exit 0 when it is valid, 1 on an error\n"
      "  gameinfo FILE [--rtf]\n"
      "                   load a project and print its game information as UTF-8 text, one\n"
      "                   paragraph a line, or with --rtf the rich text as it is stored;\n"
      "                   exit 2 when it does not load\n"
      "  build FILE OUT   load a project with the program's action libraries and write it as\n"
      "                   a stand-alone game executable OUT; exit 1 when the project does not\n"
      "                   load or the game cannot be written\n"
      "  import PROJECT FILE OUT [--rule 1..4] [--group]\n"
      "                   load PROJECT, import FILE and save the result as OUT. A script file\n"
      "                   (.vzl) adds its scripts; a resource file (.vzres) merges everything it\n"
      "                   holds by name, a name the project has settled by --rule: 1 keep the\n"
      "                   original, 2 always replace, 3 keep the last changed (the default),\n"
      "                   4 keep both; --group puts new resources in a group named after the\n"
      "                   file. Exit 1, writing nothing, when a file does not read\n"
      "  export PROJECT FILE [--kinds LIST]\n"
      "                   load PROJECT and write FILE: all its scripts as a script file (.vzl),\n"
      "                   or a resource file (.vzres) of the comma-separated LIST of sprites,\n"
      "                   sounds, backgrounds, paths, scripts, fonts, timelines, objects, rooms,\n"
      "                   constants, includedfiles, extensions, triggers, gameinfo, settings\n"
      "                   (all by default); exit 1 when the project does not load or the file\n"
      "                   cannot be written\n"
      "  packages         print the installed extension packages as JSON\n"
      "  package-info FILE.vex\n"
      "                   read an extension package file and print it as JSON, function ids\n"
      "                   included; exit 1 when it cannot be read\n"
      "  install FILE.vex install an extension package for this user (replacing one of the same\n"
      "                   name); exit 1 when it is not installed\n"
      "  uninstall NAME   uninstall the user's extension package NAME; exit 1 when it is not\n"
      "                   uninstalled\n"
      "  --version        print the version\n"
      "  --help           print this text\n"
      "\n"
      "Messages the program would show are printed on standard error, one a line.\n",
      to);
}

// Threads for the file's blocks, from --threads; 0 is one per core.
int g_threads = 0;

// Headless: the installed packages as the program has them, the tree as advanced mode shows it.
model::ProjectFileContext Context() {
  model::ProjectFileContext context;
  behaviour::AttachPackages(context, behaviour::ExtensionPackages());
  // g_threads is read on every call, so it must already hold the --threads value; main calls
  // TakeThreads before any handler asks for a context.
  context.threads = g_threads;
  return context;
}

// Takes "--threads N" (N from 1 to 256) out of `args`; false when it is there but not whole.
bool TakeThreads(QStringList& args) {
  // Only the first --threads is taken; a second one stays in args and fails main's argument count
  // check, which leads to the usage text.
  const qsizetype at = args.indexOf(QStringLiteral("--threads"));
  if (at < 0) {
    // Without the option g_threads keeps 0.
    return true;
  }
  bool number = false;
  // value() returns an empty string when --threads comes last, so toInt fails; "--threads 0",
  // "--threads 300" and "--threads x" are also rejected.
  const int threads = args.value(at + 1).toInt(&number);
  if (!number || threads < 1 || threads > 256) {
    return false;
  }
  g_threads = threads;
  // Both words are removed, so main's counts still see only the fixed arguments, for example 2 for
  // "info FILE --threads 4".
  args.remove(at, 2);
  return true;
}

bool IsScriptFile(const QString& name) {
  // Case-insensitive, so "A.VZL" counts; this suffix alone chooses between script and resource
  // handling on import and export.
  return name.endsWith(QStringLiteral(".vzl"), Qt::CaseInsensitive);
}

bool IsResourceFile(const QString& name) {
  return name.endsWith(QStringLiteral(".vzres"), Qt::CaseInsensitive);
}

// The parts of a resource file by the names the command line gives them, in the file's order.
const QStringList& PartNames() {
  // A name's index is the bit ReadOptions sets in TResourceParts, so "sprites" sets bit 0 and
  // "rooms" bit 8; reordering the list changes which part a name selects.
  static const QStringList names{"sprites",  "sounds",    "backgrounds",   "paths",
                                 "scripts",  "fonts",     "timelines",     "objects",
                                 "rooms",    "constants", "includedfiles", "extensions",
                                 "triggers", "gameinfo",  "settings"};
  return names;
}

// Options after the fixed arguments; false on one that is not known or not whole.
struct FileOptions {
  // Empty when --rule is not given; ImportFile then uses rule 3.
  std::optional<int> rule;
  bool group = false;
  // Set as soon as --kinds appears, even when its list names nothing.
  std::optional<shell::TResourceParts> parts;
};

bool ReadOptions(const QStringList& args, FileOptions& options) {
  // Options may repeat: a later --rule overwrites an earlier one, and each --kinds starts a new
  // set through emplace.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--group")) {
      options.group = true;
    } else if (args[i] == QStringLiteral("--rule") && i + 1 < args.size()) {
      bool number = false;
      options.rule = args[++i].toInt(&number);
      if (!number || *options.rule < 1 || *options.rule > 4) {
        return false;
      }
    } else if (args[i] == QStringLiteral("--kinds") && i + 1 < args.size()) {
      options.parts.emplace();
      // SkipEmptyParts and trimmed() let "sprites, rooms," pass, but names must match exactly,
      // case included.
      for (const QString& name : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype part = PartNames().indexOf(name.trimmed());
        if (part < 0) {
          return false;
        }
        options.parts->set(static_cast<std::size_t>(part));
      }
    } else {
      // Any other word fails, including extra positional arguments.
      return false;
    }
  }
  return true;
}

shell::RResourceContext ResourceContext() {
  // Gives resource import and export the installed package table and leaves the second member
  // value-initialised.
  return {&behaviour::ExtensionPackages(), {}};
}

int ImportFile(const QString& in, const QString& file, const QString& out,
               const FileOptions& options) {
  model::CProject& project = model::Project();
  const bool scripts = IsScriptFile(file);
  if (!scripts && !IsResourceFile(file)) {
    std::fputs("only resource files (.vzres) and script files (.vzl) can be imported\n", stderr);
    return 1;
  }
  // These checks come before loading, so a misplaced option costs no load and writes nothing.
  if (scripts && (options.rule || options.group)) {
    std::fputs("--rule and --group are for resource files\n", stderr);
    return 1;
  }
  if (!model::LoadProject(in, project, Context())) {
    return 1;
  }
  if (scripts) {
    // A count of zero or below counts as failure, so a script file that adds no scripts also exits
    // 1.
    if (model::ImportScripts(project, file) <= 0) {
      return 1;
    }
  } else {
    QString reason;
    // Answers the importer's question without asking: the given rule, or 3 when none was given,
    // and a new group only with --group.
    const auto choose = [&options](shell::RImportChoice& choice) {
      choice.rule = static_cast<shell::EConflictRule>(options.rule.value_or(3));
      choice.newGroup = options.group;
      return true;
    };
    if (!shell::ImportResources(project, file, choose, ResourceContext(), &reason)) {
      // Some failures carry no reason, and then only the exit code reports them.
      if (!reason.isEmpty()) {
        std::fprintf(stderr, "reason: %s\n", reason.toUtf8().constData());
      }
      return 1;
    }
  }
  // Reached only after a successful import, so OUT is not written when a file fails to read.
  return model::SaveProject(out, project, Context(), {}) ? 0 : 1;
}

int ExportFile(const QString& in, const QString& file, const FileOptions& options) {
  model::CProject& project = model::Project();
  const bool scripts = IsScriptFile(file);
  if (!scripts && !IsResourceFile(file)) {
    std::fputs("only resource files (.vzres) and script files (.vzl) can be exported\n", stderr);
    return 1;
  }
  if (scripts && options.parts) {
    std::fputs("--kinds is for resource files\n", stderr);
    return 1;
  }
  if (!model::LoadProject(in, project, Context())) {
    return 1;
  }
  if (scripts) {
    // Hands the exporter the top-level node of the scripts kind in the project tree.
    return model::ExportScripts(project, project.tree.TopLevel(model::kKindScripts), file) ? 0 : 1;
  }
  const auto choose = [&options](shell::TResourceParts& parts) {
    // Without --kinds the set the exporter proposes is kept unchanged.
    parts = options.parts.value_or(parts);
    return true;
  };
  return shell::ExportResources(project, file, choose, ResourceContext()) ? 0 : 1;
}

// Copies package, include file, function and constant fields to JSON keys one by one; package-info
// and packages both use it, so the two commands print the same shape.
QJsonObject PackageJson(const behaviour::CExtensionPackage& p) {
  QJsonArray includes;
  for (const behaviour::CExtensionFile& file : p.s_includes) {
    QJsonArray functions;
    for (const behaviour::CExtensionFunction& f : file.s_functions) {
      QJsonArray types;
      for (const std::int32_t type : f.s_argtype) {
        types.append(type);
      }
      functions.append(QJsonObject{{"name", f.s_name},
                                   {"extname", f.s_extname},
                                   {"kind", f.s_kind},
                                   {"id", f.s_id},
                                   {"helpline", f.s_helpline},
                                   {"hidden", f.s_hidden},
                                   {"argcount", f.s_argcount},
                                   {"argtypes", types},
                                   {"returntype", f.s_returntype}});
    }
    QJsonArray constants;
    for (const behaviour::CExtensionConstant& c : file.s_constants) {
      constants.append(
          QJsonObject{{"name", c.s_name}, {"value", c.s_value}, {"hidden", c.s_hidden}});
    }
    includes.append(QJsonObject{{"filename", file.s_filename},
                                {"origname", file.s_origname},
                                {"kind", file.s_kind},
                                {"init", file.s_init},
                                {"final", file.s_final},
                                {"functions", functions},
                                {"constants", constants}});
  }
  return {{"name", p.s_name},
          {"folder", p.s_folder},
          {"version", p.s_version},
          {"author", p.s_author},
          {"date", p.s_date},
          {"license", p.s_license},
          {"description", p.s_description},
          {"helpfile", p.s_helpfile},
          {"hidden", p.s_hidden},
          {"uses", QJsonArray::fromStringList(p.s_uses)},
          {"installdir", p.s_installdir},
          {"includes", includes}};
}

void PrintJson(const QJsonDocument& document) {
  // Compact output puts the whole document on one line, and a newline follows it.
  std::fputs(document.toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
}

int PackageInfo(const QString& file) {
  // An empty result means the file did not read; this code then exits 1 without a message of its
  // own.
  const std::optional<QByteArray> bytes = platform::ReadUserFile(file);
  if (!bytes) {
    return 1;
  }
  behaviour::RPackageFile read;
  const behaviour::PackageFileResult result = behaviour::ReadPackageFile(*bytes, read);
  // Any result other than Read is turned into text by PackageFileMessage and exits 1.
  if (result != behaviour::PackageFileResult::Read) {
    std::fprintf(stderr, "%s\n", behaviour::PackageFileMessage(result).toUtf8().constData());
    return 1;
  }
  PrintJson(QJsonDocument(PackageJson(read.package)));
  return 0;
}

int Packages() {
  const behaviour::CPackageTable& table = behaviour::ExtensionPackages();
  QJsonArray packages;
  // Packages are printed in the table's index order, from 0 to PackageCount() - 1.
  for (int i = 0; i < table.PackageCount(); ++i) {
    packages.append(PackageJson(*table.GetPackage(i)));
  }
  PrintJson(QJsonDocument(packages));
  return 0;
}

// Install and uninstall are what the user asked for: their questions are answered Yes.
int Install(const QString& file) {
  platform::ConsoleUi yes(true);
  // Declared after `yes`, so it is destroyed first and `yes` outlives the time it is in use.
  platform::ScopedUi installed(yes);
  return behaviour::ExtensionPackages().InstallPackage(file) ? 0 : 1;
}

int Uninstall(const QString& name) {
  platform::ConsoleUi yes(true);
  platform::ScopedUi installed(yes);
  behaviour::CPackageTable& table = behaviour::ExtensionPackages();
  // A negative index means the table holds no package of that name.
  const int index = table.FindPackage(name);
  if (index < 0) {
    std::fprintf(stderr, "Cannot find extension package: %s\n", name.toUtf8().constData());
    return 1;
  }
  return table.UninstallPackage(index) ? 0 : 1;
}

int New(const QString& out) {
  model::CProject& project = model::Project();
  project.Reset(true);
  // Saved straight after Reset, so OUT holds exactly the state Reset leaves.
  return model::SaveProject(out, project, Context(), {}) ? 0 : 1;
}

int Info(const QString& file) {
  model::CProject& project = model::Project();
  if (!model::LoadProject(file, project, Context())) {
    return 1;
  }
  // ProjectInfo's object is printed compact, on one line.
  std::fputs(QJsonDocument(model::ProjectInfo(project)).toJson(QJsonDocument::Compact).constData(),
             stdout);
  std::fputc('\n', stdout);
  return 0;
}

int Dump(const QString& file) {
  model::CProject& project = model::Project();
  if (!model::LoadProject(file, project, Context())) {
    return 1;
  }
  const QByteArray dump = behaviour::DumpProject(project);
  // Exit 0 only when fwrite accepts every byte; a short write gives 1.
  return std::fwrite(dump.constData(), 1, static_cast<std::size_t>(dump.size()), stdout) ==
                 static_cast<std::size_t>(dump.size())
             ? 0
             : 1;
}

int Resave(const QString& in, const QString& out) {
  model::CProject& project = model::Project();
  if (!model::LoadProject(in, project, Context())) {
    return 1;
  }
  // Load and save share the same context settings, so --threads governs both inflating and
  // compressing.
  return model::SaveProject(out, project, Context(), {}) ? 0 : 1;
}

// The program's own libraries, as the IDE loads them: messages of the load go to stderr.
void LoadProgramLibraries() {
  // Loads from the library folders that PackageLibraryFolders derives from the program folder.
  behaviour::ActionLibraries().LoadActionLibraries(
      behaviour::PackageLibraryFolders(platform::ProgramFolder()));
}

int Build(const QString& file, const QString& out) {
  // Runs before the project loads, as in CheckProject.
  LoadProgramLibraries();
  model::CProject& project = model::Project();
  model::ProjectFileContext context = Context();
  if (!model::LoadProject(file, project, context)) {
    return 1;
  }
  // The game starts the libraries' initialisation code, as a game made by the program does,
  // those of the packages it uses included.
  behaviour::ReloadPackageLibraries(platform::ProgramFolder());
  // Set on the same context that loaded the project, after the reload, so the game gets the init
  // codes of the package libraries too.
  context.libraryInitCodes = behaviour::ActionLibraries().InitCodes();
  build::RGameSource game{project, context, file};
  return build::WriteGameExecutable(out, false, false, game) ? 0 : 1;
}

int CheckProject(const QString& file) {
  LoadProgramLibraries();
  model::CProject& project = model::Project();
  if (!model::LoadProject(file, project, Context())) {
    // 2 keeps a project that does not load apart from one with findings, which gives 1.
    return 2;
  }
  behaviour::ReloadPackageLibraries(platform::ProgramFolder());
  const script::CProjectNames names(project);
  const script::RInfoLines lines = script::CheckAllScripts(project, names);
  for (const script::RInfoLine& line : lines) {
    std::puts(line.text.toUtf8().constData());
  }
  // Every finding leads somewhere; the one line that does not says there is none.
  const bool clean = lines.size() == 1 && lines.front().kind < 0;
  return clean ? 0 : 1;
}

int CheckCodeFile(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Cannot read %s.\n", QFile::encodeName(file).constData());
    // An unreadable file exits 2, which is separate from the check's 0 and 1.
    return 2;
  }
  QString text = QString::fromUtf8(in.readAll());
  // A byte-order mark is no part of the code the editor would show.
  if (text.startsWith(QChar(0xFEFF))) {
    text.remove(0, 1);
  }
  // On failure the position and message come from the script error accessors, which are read right
  // after CheckCode.
  if (script::CheckCode(text)) {
    std::puts("<No errors were found>");
    return 0;
  }
  std::printf("line %d pos %d: %s\n", script::ErrorLine(), script::ErrorColumn(),
              script::ErrorMessage().toUtf8().constData());
  return 1;
}

// The page as text: pictures have no text, a line break inside a paragraph starts a line as a
// paragraph does, and an empty page is nothing at all.
QByteArray GameInfoText(const QByteArray& rtf) {
  const model::RRtfDocument page = model::ReadRtf(rtf);
  QString text;
  // An empty document gives no bytes at all, not even a newline.
  if (page.document->isEmpty()) {
    return {};
  }
  // Each block is a paragraph and ends with '\n'; for example "ab", U+2028, "c" followed by a
  // paragraph "d" gives "ab\nc\nd\n".
  for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
    for (const QChar c : block.text()) {
      if (c == QChar::LineSeparator) {
        text += QLatin1Char('\n');
      } else if (c != QChar::ObjectReplacementCharacter) {
        text += c;
      }
    }
    text += QLatin1Char('\n');
  }
  return text.toUtf8();
}

int GameInfo(const QString& file, bool rtf) {
  model::CProject& project = model::Project();
  if (!model::LoadProject(file, project, Context())) {
    return 2;
  }
  // With --rtf the stored bytes are written unchanged.
  const QByteArray out = rtf ? project.gameInfo.rtf : GameInfoText(project.gameInfo.rtf);
  return std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout) ==
                 static_cast<std::size_t>(out.size())
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before arguments() and the package start-up below.
  QCoreApplication app(argc, argv);
  // This set-up runs for every command, --help and --version included.
  behaviour::RegisterRecordClasses();
  behaviour::StartPackages(platform::ProgramFolder(), model::Project().extensions);
  script::InstallPackageNames();
  // Drops the program name, so args[0] is the command.
  QStringList args = QCoreApplication::arguments().mid(1);
  const QString command = args.value(0);
  // Only these three commands take --threads; for any other the word stays in args and fails the
  // count check.
  const bool threaded = command == QStringLiteral("info") || command == QStringLiteral("dump") ||
                        command == QStringLiteral("resave");
  if (threaded && !TakeThreads(args)) {
    PrintUsage(stderr);
    return 2;
  }
  if (command == QStringLiteral("--version") && args.size() == 1) {
    std::printf("vorzel-cli %s\n", VORZEL_VERSION_TEXT);
    return 0;
  }
  if (command == QStringLiteral("--help") && args.size() == 1) {
    PrintUsage(stdout);
    return 0;
  }
  if (command == QStringLiteral("new") && args.size() == 2) {
    return New(args[1]);
  }
  if (command == QStringLiteral("info") && args.size() == 2) {
    return Info(args[1]);
  }
  if (command == QStringLiteral("dump") && args.size() == 2) {
    return Dump(args[1]);
  }
  if (command == QStringLiteral("resave") && args.size() == 3) {
    return Resave(args[1], args[2]);
  }
  FileOptions options;
  // mid(4) passes only what follows PROJECT FILE OUT, and --kinds is rejected for import.
  if (command == QStringLiteral("import") && args.size() >= 4 &&
      ReadOptions(args.mid(4), options) && !options.parts) {
    return ImportFile(args[1], args[2], args[3], options);
  }
  if (command == QStringLiteral("export") && args.size() >= 3 &&
      ReadOptions(args.mid(3), options) && !options.rule && !options.group) {
    return ExportFile(args[1], args[2], options);
  }
  if (command == QStringLiteral("packages") && args.size() == 1) {
    return Packages();
  }
  if (command == QStringLiteral("package-info") && args.size() == 2) {
    return PackageInfo(args[1]);
  }
  if (command == QStringLiteral("install") && args.size() == 2) {
    return Install(args[1]);
  }
  if (command == QStringLiteral("uninstall") && args.size() == 2) {
    return Uninstall(args[1]);
  }
  if (command == QStringLiteral("build") && args.size() == 3) {
    return Build(args[1], args[2]);
  }
  if (command == QStringLiteral("check") && args.size() == 2) {
    return CheckProject(args[1]);
  }
  if (command == QStringLiteral("check-code") && args.size() == 2) {
    return CheckCodeFile(args[1]);
  }
  if (command == QStringLiteral("gameinfo") &&
      (args.size() == 2 || (args.size() == 3 && args[2] == QStringLiteral("--rtf")))) {
    return GameInfo(args[1], args.size() == 3);
  }
  PrintUsage(stderr);
  return 2;
}
