/*
 * Builds a stand-alone game executable from the installed runner data and a project.
 * BuildGameExecutable loads the runner image and puts in the game's icon and version texts. It
 * writes the game data block and hands everything to AssembleExecutable, which lays out the file
 * described below and scrambles it. The file is then saved with program permissions. Every failure
 * maps to a code, which WriteGameExecutable shows as a message once its progress display has
 * closed. ReadGameExecutable undoes this same layout, so the two must change together.
 */
#include "build/Exe_Writer.h"

#include "RunnerData.h"
#include "model/Project.h"
#include "model/Settings_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_DateTime.h"
#include "platform/Support_Random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>

// A written executable, all integers little-endian:
//
//   0        the runner image (S bytes) with the game's icon and version texts
//   S        zero bytes up to D = max(S, data floor) + 4
//   D        n + 1 filler integers, marker A, marker B (n = 13..779 is spread over both)
//   B        game id, CRC-32 of everything from B + 12, n XOR kCountKey
//   B + 12   build day, debug flag, build second, the settings in executable form,
//            "D3DX8.dll", the bytes of "dxdata", and the protected game data block: N1 and N1
//            junk integers, the flags word, the game data proper, N2 junk integers, scrambled
//            as one block
//
// Everything from B + 12 on is then XORed with the key stream of the game id and the CRC.

namespace build {

namespace {

using model::CStream;

// Byte offset of the version numbers from the start of the "VS_VERSION_INFO" text.
constexpr int kFileVersionOffset = 42;
// Eight 16-bit numbers: two sets of four.
constexpr int kVersionParts = 8;
constexpr int kPlaceholderUnits = 64;
constexpr int kVersionTextUnits = 11;
constexpr double kSecondsPerDay = 86400.0;

std::int32_t Random(std::int32_t k) {
  // Gives a value from 0 to k - 1, which is how the layout's range for n, 13..779, comes about.
  return platform::RandomInt(0, k - 1);
}

QByteArray Utf16Needle(const QString& text) {
  QByteArray needle;
  for (const QChar c : text) {
    // Each unit goes in low byte first, as the image's UTF-16 text is stored. Example: "V" becomes
    // 0x56 0x00.
    needle.append(static_cast<char>(c.unicode() & 0xFF));
    needle.append(static_cast<char>(c.unicode() >> 8));
  }
  return needle;
}

// Overwrites `units` UTF-16 units at `at` with `text`, zero-padded, never splitting a surrogate
// pair at the cut and never writing past the image.
void WriteField(QByteArray& image, qsizetype at, const QString& text, int units) {
  // This also covers a placeholder search that found nothing and passed -1.
  if (at < 0 || at + 2 * units > image.size()) {
    return;
  }
  qsizetype length = std::min<qsizetype>(text.size(), units);
  // Example: a 70-unit text cut to 64 units, whose 64th unit is a high surrogate, keeps 63 units,
  // and the rest is zero.
  if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate()) {
    --length;
  }
  for (int i = 0; i < units; ++i) {
    const char16_t unit = i < length ? text[i].unicode() : 0;
    qToLittleEndian(unit, image.data() + at + 2 * i);
  }
}

std::int32_t TwoDigits(std::int32_t value) {
  // Keeps negative values in 0..99: -3 gives 97, and 2024 gives 24.
  return ((value % 100) + 100) % 100;
}

// The permissions of a new program file: rwxr-xr-x less the process's umask.
QFileDevice::Permissions ExecutablePermissions() {
  // Read from the process's status, since asking umask() for it would change it for a moment.
  mode_t mask = 022;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
      if (line.startsWith("Umask:")) {
        bool octal = false;
        // The value after "Umask:" is octal; an unreadable value keeps 022. Example: umask 077
        // gives 0700, owner only.
        const uint value = line.mid(6).trimmed().toUInt(&octal, 8);
        mask = octal ? static_cast<mode_t>(value) : mask;
        break;
      }
    }
  }
  const mode_t mode = 0755 & ~mask;
  QFileDevice::Permissions permissions;
  const std::pair<mode_t, QFileDevice::Permission> bits[] = {
      {S_IRUSR, QFileDevice::ReadOwner},  {S_IWUSR, QFileDevice::WriteOwner},
      {S_IXUSR, QFileDevice::ExeOwner},   {S_IRGRP, QFileDevice::ReadGroup},
      {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
      {S_IROTH, QFileDevice::ReadOther},  {S_IWOTH, QFileDevice::WriteOther},
      {S_IXOTH, QFileDevice::ExeOther}};
  for (const auto& [bit, permission] : bits) {
    if ((mode & bit) != 0) {
      permissions |= permission;
    }
  }
  // Qt's user bits are those of the owner on Unix.
  if (permissions.testFlag(QFileDevice::ReadOwner)) {
    permissions |= QFileDevice::ReadUser;
  }
  if (permissions.testFlag(QFileDevice::WriteOwner)) {
    permissions |= QFileDevice::WriteUser;
  }
  if (permissions.testFlag(QFileDevice::ExeOwner)) {
    permissions |= QFileDevice::ExeUser;
  }
  return permissions;
}

bool SameFile(const QString& a, const QString& b) {
  // An empty name never counts as the same file.
  if (a.isEmpty() || b.isEmpty()) {
    return false;
  }
  const QFileInfo first(a);
  const QFileInfo second(b);
  // Equal absolute paths are enough. Otherwise both files must exist, and their canonical paths,
  // which resolve links, are compared.
  return first.absoluteFilePath() == second.absoluteFilePath() ||
         (first.exists() && second.exists() &&
          first.canonicalFilePath() == second.canonicalFilePath());
}

void WriteJunk(CStream& str, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // Each junk value is drawn below kJunkLimit.
    str.WriteInteger(Random(kJunkLimit));
  }
}

// The image as the runner data hold it, or nothing (code 1).
std::optional<QByteArray> LoadRunnerImage(const RRunnerFiles& runner) {
  CStream data;
  if (!data.LoadFromFile(runner.rundata)) {
    return std::nullopt;
  }
  // A checkSum of 0 skips the check.
  if (runner.checkSum != 0 && data.CheckSum() != runner.checkSum) {
    return std::nullopt;
  }
  try {
    // The limit is one byte above imageSize, and the result must then equal imageSize exactly.
    const CStream image = data.ReadStreamC(static_cast<std::size_t>(runner.layout.imageSize) + 1);
    if (image.Size() != static_cast<std::size_t>(runner.layout.imageSize)) {
      return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(image.Data()),
                      static_cast<qsizetype>(image.Size()));
  } catch (const model::StreamError&) {
    return std::nullopt;
  }
}

}  // namespace

RRunnerFiles InstalledRunnerFiles() {
  const QString folder = platform::ProgramFolder();
  return {folder + QStringLiteral("rundata"), folder + QStringLiteral("dxdata"),
          kRunnerDataCheckSum, BuiltRunnerLayout()};
}

QString ExeErrorMessage(int code) {
  switch (code) {
    case kExeNoDlls:
      return QStringLiteral("Error Creating Stand-Alone: Cannot find the required dlls.");
    case kExeNoGameData:
      return QStringLiteral("Error Creating Stand-Alone: Cannot save the game data.");
    case kExeNoDirectory:
      return QStringLiteral("Error Creating Stand-Alone: Cannot create the required directory.");
    case kExeNoGameFile:
      return QStringLiteral("Error Creating Stand-Alone: Cannot save the game file.");
    default:
      // Also covers kExeNoRunnerData and any unknown code.
      return QStringLiteral("Error Creating Stand-Alone: Cannot find valid runner data.");
  }
}

RBuildTime BuildTimeOf(double dateTime) {
  // dateTime counts days, with the time of day as the fraction. Example: 45000.25 gives day 45000
  // and second round(0.25 × 86400) = 21600.
  const double day = std::floor(dateTime);
  if (!std::isfinite(day) || day < std::numeric_limits<std::int32_t>::min() ||
      day > std::numeric_limits<std::int32_t>::max()) {
    // An infinite, NaN or out-of-range day gives the default RBuildTime.
    return {};
  }
  const double second = std::round((dateTime - day) * kSecondsPerDay);
  return {static_cast<std::int32_t>(day),
          static_cast<std::int32_t>(std::clamp(second, 0.0, kSecondsPerDay - 1))};
}

bool ReplaceImageIcon(QByteArray& image, const QByteArray& ico, const RRunnerLayout& layout) {
  const std::optional<RIconFile> icon = ParseIconFile(ico);
  // A negative AreaStart() gives no area to work on, and the image must reach the area's start.
  if (!icon || layout.AreaStart() < 0 || image.size() < layout.AreaStart()) {
    return false;
  }
  std::optional<CResourceArea> area = CResourceArea::Read(
      reinterpret_cast<const std::uint8_t*>(image.constData()),
      static_cast<std::size_t>(image.size()), static_cast<std::size_t>(layout.AreaStart()));
  if (!area || !ReplaceMainIcon(*area, *icon)) {
    return false;
  }
  const QByteArray resources = area->Bytes();
  // The rebuilt area must end at or before the data floor. The image then stays no larger than the
  // floor, and AssembleExecutable puts the data at data floor + 4, where the reader starts its
  // search.
  if (std::int64_t{layout.AreaStart()} + resources.size() > layout.dataFloor) {
    return false;
  }
  // The old area is dropped and the new one takes its place.
  image.truncate(layout.AreaStart());
  image.append(resources);
  return true;
}

void PatchVersionInfo(QByteArray& image, const model::CGameSettings& settings) {
  const QByteArray key = Utf16Needle(QStringLiteral("VS_VERSION_INFO"));
  // The order matches the eight 16-bit parts, minor, major, build, release, used twice through i %
  // 4.
  const std::int32_t numbers[] = {settings.versionminor, settings.versionmajor,
                                  settings.versionbuild, settings.versionrelease};
  // Each occurrence is tried in turn; the first one whose numbers are all placeholders is patched,
  // and the function returns.
  for (qsizetype p = image.indexOf(key); p >= 0; p = image.indexOf(key, p + 1)) {
    // An occurrence too near the end stops the search.
    if (p + kFileVersionOffset + 2 * kVersionParts > image.size()) {
      return;
    }
    char* parts = image.data() + p + kFileVersionOffset;
    bool placeholder = true;
    for (int i = 0; i < kVersionParts; ++i) {
      // Only the low byte of each part is compared with 99.
      placeholder = placeholder && static_cast<std::uint8_t>(parts[2 * i]) == 99;
    }
    if (!placeholder) {
      continue;
    }
    for (int i = 0; i < kVersionParts; ++i) {
      // Only the low byte is written, so a number above 255 keeps its low eight bits: 300 becomes
      // 44.
      parts[2 * i] = static_cast<char>(numbers[i % 4] & 0xFF);
    }
    const std::pair<const char*, const QString*> texts[] = {
        {"COMPANY", &settings.versioncompany},
        {"DESCRIP", &settings.versiondescription},
        {"COPYRIG", &settings.versioncopyright},
        {"PRODUCT", &settings.versionproduct}};
    for (const auto& [word, text] : texts) {
      // Each placeholder is searched from this occurrence on; one that is not found is skipped by
      // WriteField.
      WriteField(image, image.indexOf(Utf16Needle(VersionPlaceholder(word)), p), *text,
                 kPlaceholderUnits);
    }
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(TwoDigits(settings.versionmajor))
                                .arg(TwoDigits(settings.versionminor))
                                .arg(TwoDigits(settings.versionrelease))
                                .arg(TwoDigits(settings.versionbuild));
    const QByteArray versionNeedle = Utf16Needle(QStringLiteral("99.99.99.99"));
    const qsizetype first = image.indexOf(versionNeedle, p);
    if (first >= 0) {
      // The second copy is searched for past the first one, and both copies get the same text.
      const qsizetype second = image.indexOf(versionNeedle, first + 10);
      WriteField(image, first, version, kVersionTextUnits);
      if (second >= 0) {
        WriteField(image, second, version, kVersionTextUnits);
      }
    }
    return;
  }
}

int BuildGameExecutable(const QString& fileName, bool debug, bool testRun, RGameSource& game) {
  const RRunnerFiles& runner = game.runner;
  std::optional<QByteArray> image = LoadRunnerImage(runner);
  if (!image) {
    return kExeNoRunnerData;
  }
  model::CProject& project = game.project;
  // A failed icon replacement only shows a message. The image is left as loaded, and the build
  // goes on.
  if (!ReplaceImageIcon(*image, project.settings.gameicon, runner.layout)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to replace the icon"),
                                    platform::Ui::MessageKind::Error);
  }
  PatchVersionInfo(*image, project.settings);

  const QString folder = QFileInfo(fileName).path();
  // The output folder is created when it is missing.
  if (!folder.isEmpty() && !QDir().mkpath(folder)) {
    return kExeNoDirectory;
  }

  CStream dxdata;
  if (!dxdata.LoadFromFile(runner.dxdata)) {
    return kExeNoDlls;
  }
  // The game data come first, so the executable can be laid out in one buffer of its final size.
  CStream inner;
  try {
    // n1 lies in [kJunkBase, 2 × kJunkBase), the range the reader checks.
    const std::int32_t n1 = kJunkBase + Random(kJunkBase);
    inner.WriteInteger(n1);
    WriteJunk(inner, n1);
    inner.WriteInteger(kGameDataFlags);
    if (!model::WriteGameData(inner, project, game.context)) {
      return kExeNoGameData;
    }
    WriteJunk(inner, kJunkBase + Random(kJunkBase));
  } catch (const std::exception&) {
    return kExeNoGameData;
  }
  CStream settings;
  // The settings go in their executable form, which the reader reads with ReadExeSection.
  project.settings.WriteSection(settings, true);
  // Only a test run records the build time; a stand-alone file carries the default RBuildTime.
  const RBuildTime time = testRun ? BuildTimeOf(platform::Now()) : RBuildTime{};
  std::optional<CStream> out;
  try {
    out = AssembleExecutable(std::move(*image), runner.layout, project.gameId, time, debug,
                             settings, dxdata, inner);
  } catch (const std::bad_alloc&) {
    return kExeNoGameData;
  }
  if (!out) {
    return kExeNoGameData;
  }
  // The executable never overwrites the project's own file.
  if (SameFile(fileName, game.projectFile) || !out->SaveToFile(fileName, ExecutablePermissions())) {
    return kExeNoGameFile;
  }
  return kExeWritten;
}

std::optional<CStream> AssembleExecutable(QByteArray image, const RRunnerLayout& layout,
                                          std::int32_t gameId, RBuildTime time, bool debug,
                                          const CStream& settings, const CStream& dxdata,
                                          CStream& inner) {
  // For the layout's range: 0 + 0 + 13 = 13 at the low end, and 254 + 2 × 256 + 13 = 779 at the
  // high end.
  const std::int32_t n = Random(255) + 256 * Random(3) + 13;
  // Example: an image of 100000 bytes with a data floor of 120000 gives 120004.
  const std::size_t dataStart =
      static_cast<std::size_t>(std::max<std::int64_t>(image.size(), layout.dataFloor)) + 4;
  // Header and markers, the scrambled block's fillers and table, and the texts around the data.
  const std::size_t overhead = 4 * (static_cast<std::size_t>(n) + 3) + 24 + 4 * 1200 + 512;
  // The total is the size reserved up front; if it exceeds kMaxStreamSize, nothing is made.
  const std::size_t total = dataStart + overhead + settings.Size() + dxdata.Size() + inner.Size();
  if (total > model::kMaxStreamSize) {
    return std::nullopt;
  }
  CStream out;
  out.Reserve(total);
  out.WriteBytes(image.constData(), static_cast<std::size_t>(image.size()));
  // The image copy is released once it has been written into the output.
  image = QByteArray();
  // Moving past the image's end leaves the gap up to dataStart as the zero bytes of the layout.
  out.SetPosition(dataStart);
  for (std::int32_t i = 0; i <= n; ++i) {
    std::uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte) {
      // Every filler byte is below 128, which lets the reader find marker A by its top byte.
      value |= static_cast<std::uint32_t>(Random(128)) << (8 * byte);
    }
    out.WriteInteger(static_cast<std::int32_t>(value));
  }
  const auto un = static_cast<std::uint32_t>(n);
  // The markers come from n through MarkersOf, the same call the reader checks them with.
  const RMarkers markers = MarkersOf(un);
  out.WriteInteger(static_cast<std::int32_t>(markers.a));
  out.WriteInteger(static_cast<std::int32_t>(markers.b));
  const std::size_t base = out.Position();
  out.WriteInteger(gameId);
  // A placeholder for the CRC, filled in once everything after the header is written.
  out.WriteInteger(0);
  out.WriteInteger(static_cast<std::int32_t>(un ^ kCountKey));

  out.WriteInteger(time.day);
  out.WriteBoolean(debug);
  out.WriteInteger(time.second);
  out.WriteBytes(settings.Data(), settings.Size());
  // The library name, the dxdata bytes and the block follow in the order the reader checks them.
  out.WriteString(QLatin1String(kDllName));
  out.WriteBytes(dxdata.Data(), dxdata.Size());
  out.WriteStreamE(inner);

  const std::uint32_t crc =
      CStream::CalcCRC(out.Data() + base + 12, static_cast<std::int32_t>(out.Size() - base - 12));
  qToLittleEndian(crc, out.Data() + base + 4);
  out.DecryptWad(static_cast<std::int32_t>(base));
  return out;
}

bool WriteGameExecutable(const QString& fileName, bool debug, bool testRun, RGameSource& game) {
  int code = kExeWritten;
  {
    // The progress display lasts only for the build, so it is gone before any error message
    // appears.
    platform::ScopedProgress progress(QStringLiteral("Saving Executable..."));
    code = BuildGameExecutable(fileName, debug, testRun, game);
  }
  if (code != kExeWritten) {
    platform::Ui::Current().Message(ExeErrorMessage(code), platform::Ui::MessageKind::Error);
  }
  // True only when the executable was written in full and saved.
  return code == kExeWritten;
}

}  // namespace build
