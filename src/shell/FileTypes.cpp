/*
 * Registers the project file types with the desktop for the current user. RegisterFileTypes first
 * collects the project extensions that other MIME types already claim, from globs2 and the package
 * XML files in every data folder. It drops those extensions, then writes the MIME package, the
 * desktop entry and one PNG icon per size, each only when its bytes differ from the file already
 * there. It runs an updater only for the kind of file that changed. The overload without arguments
 * refuses when the executable lies under a folder holding CMakeCache.txt.
 */
#include "shell/FileTypes.h"

#include "shell/Vorzel_Icons.h"

#include "model/Project_File.h"
#include "platform/Platform_Folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace shell {

namespace {

// An updater that hangs must not hold the program's start for long.
constexpr int kUpdaterMilliseconds = 10000;

QString MimeType() {
  return QString::fromLatin1(kProjectMimeType);
}

// The extension a glob claims, when the glob is exactly "*" + one of ours.
QString ClaimedExtension(const QString& glob) {
  // Only an exact whole-glob match counts, case-insensitively: "*.VZK" gives ".vzk", but
  // "*.vzk.bak" or "*vzk" gives an empty string.
  for (const QString& extension : ProjectExtensions()) {
    if (glob.compare(QLatin1Char('*') + extension, Qt::CaseInsensitive) == 0) {
      return extension;
    }
  }
  return {};
}

// Lines of mime/globs2 read "weight:type:glob", optionally followed by ":flags".
void AddForeignFromGlobs2(const QString& fileName, QStringList& foreign) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return;
  }
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    // With flags the line still splits with the glob third: "50:text/x:*.vz6:cs" gives fields[2]
    // == "*.vz6". Blank lines have fewer than three fields and are skipped.
    const QStringList fields = line.split(QLatin1Char(':'));
    if (fields.size() < 3 || fields[1] == MimeType()) {
      continue;
    }
    const QString extension = ClaimedExtension(fields[2]);
    if (!extension.isEmpty() && !foreign.contains(extension)) {
      foreign.append(extension);
    }
  }
}

void AddForeignFromPackage(const QString& fileName, QStringList& foreign) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return;
  }
  QXmlStreamReader xml(&file);
  QString type;
  // `type` holds the last mime-type element opened, so each glob is judged by the type that
  // encloses it.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) {
      continue;
    }
    if (xml.name() == QLatin1String("mime-type")) {
      type = xml.attributes().value(QLatin1String("type")).toString();
    } else if (xml.name() == QLatin1String("glob") && type != MimeType()) {
      const QString extension =
          ClaimedExtension(xml.attributes().value(QLatin1String("pattern")).toString());
      if (!extension.isEmpty() && !foreign.contains(extension)) {
        foreign.append(extension);
      }
    }
  }
}

// Desktop entry values are strings with backslash escapes; the path cannot start with a blank,
// so only the characters that would break the line or the escaping need care.
QString EscapedValue(QString value) {
  // Backslashes are doubled first; otherwise the backslash added for a newline or tab would be
  // doubled again, turning a tab into "\\t" instead of "\t".
  value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
  value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return value;
}

// The program as the one quoted argument of an Exec key: field codes are doubled percent
// signs, and inside the quotes '"', '`', '$' and '\' take a backslash before the whole value is
// escaped as a string.
QString ExecArgument(QString executable) {
  // Percent signs are doubled before quoting. A '$' first gets one backslash inside the quotes,
  // and EscapedValue then doubles that backslash, so the file holds two backslashes before it.
  executable.replace(QLatin1Char('%'), QLatin1String("%%"));
  QString quoted;
  for (const QChar c : executable) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    quoted += c;
  }
  return EscapedValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

// Writes `content` unless the file already holds exactly that. False when it cannot.
bool WriteIfChanged(const QString& fileName, const QByteArray& content, bool& written) {
  // A missing or unreadable file falls through to writing. Equal content returns true without
  // touching `written`.
  QFile existing(fileName);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) {
    return true;
  }
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    return false;
  }
  // `written` is only ever set, never cleared, so one flag can collect several files, as the icon
  // loop does with the desktop flag.
  written = true;
  return true;
}

// Runs an updater if it is installed, without showing its output; the registration works
// without them too, only later (at the desktop's next own update).
void RunUpdater(const QString& name, const QString& folder) {
  const QString program = QStandardPaths::findExecutable(name);
  if (program.isEmpty()) {
    return;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments({folder});
  // Every stream goes to the null device, so the updater neither waits for input nor shows its
  // output.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  // This runs while the main window is being created, before anything needs painting, so a
  // plain wait does.
  if (process.waitForStarted() && !process.waitForFinished(kUpdaterMilliseconds)) {
    // A timeout kills the process, then waits so that it is reaped before QProcess is destroyed.
    // If the program never started, nothing is waited for.
    process.kill();
    process.waitForFinished();
  }
}

}  // namespace

const QStringList& ProjectExtensions() {
  // This order sets the order of the globs in the package and of ForeignExtensions' result.
  static const QStringList extensions = {QStringLiteral(".vz6"), QStringLiteral(".vzk"),
                                         QStringLiteral(".vz81")};
  return extensions;
}

bool InBuildTree(const QString& folder) {
  // The folder itself is checked first. cdUp() returns false at the root, which ends the walk.
  QDir dir(QFileInfo(folder).absoluteFilePath());
  do {
    if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
      return true;
    }
  } while (dir.cdUp());
  return false;
}

QStringList ForeignExtensions(const QStringList& dataFolders) {
  QStringList foreign;
  for (const QString& folder : dataFolders) {
    const QDir mime(folder + QStringLiteral("/mime"));
    AddForeignFromGlobs2(mime.filePath(QStringLiteral("globs2")), foreign);
    const QDir packages(mime.filePath(QStringLiteral("packages")));
    for (const QString& name :
         packages.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable)) {
      AddForeignFromPackage(packages.filePath(name), foreign);
    }
  }
  // The result is rebuilt in ProjectExtensions() order, independent of the order in which the
  // files were scanned.
  QStringList ordered;
  for (const QString& extension : ProjectExtensions()) {
    if (foreign.contains(extension)) {
      ordered.append(extension);
    }
  }
  return ordered;
}

QByteArray MimePackage(const QStringList& extensions) {
  // The magic match lets the desktop recognise a project file by its content. With an empty
  // `extensions` the package still declares the type, but only with the magic match.
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      QByteArray(kProjectMimeType) +
      "\">\n"
      "    <comment>Vorzel File</comment>\n"
      "    <magic priority=\"50\">\n"
      "      <match type=\"little32\" offset=\"0\" value=\"" +
      QByteArray::number(model::kProjectMagic) +
      "\"/>\n"
      "    </magic>\n";
  for (const QString& extension : extensions) {
    xml += "    <glob pattern=\"*" + extension.toUtf8() + "\"/>\n";
  }
  xml +=
      "  </mime-type>\n"
      "</mime-info>\n";
  return xml;
}

QByteArray ProgramIconPng(int size) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ProgramImage(size).save(&buffer, "PNG");
  return png;
}

QByteArray DesktopEntry(const QString& executable) {
  // TryExec takes the plain escaped path, and Exec takes it as one quoted argument followed by %f,
  // a single file.
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Vorzel\n"
                            "Comment=Make two-dimensional games\n"
                            "Icon=vorzel\n"
                            "TryExec=%1\n"
                            "Exec=%2 %f\n"
                            "MimeType=%3;\n"
                            "Categories=Development;\n"
                            "Terminal=false\n")
                            .arg(EscapedValue(executable), ExecArgument(executable), MimeType());
  return entry.toUtf8();
}

TRegistration RegisterFileTypes(const QString& executable, const QString& dataHome,
                                const QStringList& dataFolders) {
  const QDir home(dataHome);
  const QString mimeFolder = home.filePath(QStringLiteral("mime"));
  const QString applicationsFolder = home.filePath(QStringLiteral("applications"));
  // `free` keeps the extensions that no other type claims; only these get a glob.
  QStringList free = ProjectExtensions();
  for (const QString& extension : ForeignExtensions(dataFolders)) {
    free.removeAll(extension);
  }

  bool mimeWritten = false;
  bool desktopWritten = false;
  // The `||` short-circuits, so when the package cannot be written, the desktop entry is not
  // attempted.
  if (!WriteIfChanged(mimeFolder + QStringLiteral("/packages/vorzel.xml"), MimePackage(free),
                      mimeWritten) ||
      !WriteIfChanged(applicationsFolder + QStringLiteral("/vorzel.desktop"),
                      DesktopEntry(executable), desktopWritten)) {
    return TRegistration::Failed;
  }
  // The entry's icon, in the theme every desktop falls back to.
  for (const int size : kProgramIconSizes) {
    if (!WriteIfChanged(
            home.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/vorzel.png").arg(size)),
            ProgramIconPng(size), desktopWritten)) {
      return TRegistration::Failed;
    }
  }
  if (mimeWritten) {
    RunUpdater(QStringLiteral("update-mime-database"), mimeFolder);
  }
  if (desktopWritten) {
    RunUpdater(QStringLiteral("update-desktop-database"), applicationsFolder);
  }
  // Written when either flag is set. A Failed return can leave earlier files written without any
  // updater having run.
  return mimeWritten || desktopWritten ? TRegistration::Written : TRegistration::Unchanged;
}

TRegistration RegisterFileTypes() {
  // From a build tree nothing is read or written.
  if (InBuildTree(platform::ExecutableFolder())) {
    return TRegistration::BuildTree;
  }
  // The /proc/self/exe link points to the full path of the running executable, which the desktop
  // entry needs.
  const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return RegisterFileTypes(executable,
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

}  // namespace shell
