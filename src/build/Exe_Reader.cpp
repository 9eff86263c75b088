/*
 * Reads a game executable back into a project by undoing the writer's layout, step by step, in
 * Reading::Run. Each step checks its part and, on failure, returns a result whose code names that
 * step. A trace callback, if given, gets one line per step with its byte range. Stream reads that
 * run past the data throw StreamError. ReadGameExecutable turns that into a result carrying the
 * code of the step under way, kept in m_stepCode.
 */
#include "build/Exe_Reader.h"

#include "behaviour/Extension_Packages.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace build {

namespace {

using model::CStream;

std::uint32_t WordAt(const CStream& str, std::size_t at) {
  // Reads four bytes at `at` as a little-endian word; the callers check beforehand that they lie
  // within the file.
  return qFromLittleEndian<std::uint32_t>(str.Data() + at);
}

QString Hex(std::size_t value) {
  // Example: 4096 gives "0x1000".
  return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

class Reading {
 public:
  Reading(CStream& file, const RRunnerLayout& layout, model::CProject& project, RGameFile& game,
          const TraceLine& trace)
      : m_file(file), m_layout(layout), m_project(project), m_game(game), m_trace(trace) {}

  RGameFileResult Run();
  // The code of the step under way, for a read that runs past the data.
  int StepCode() const { return m_stepCode; }

 private:
  RGameFileResult Fail(int code, const QString& message) {
    Trace(QStringLiteral("failed: ") + message);
    return {code, message};
  }
  void Trace(const QString& line) {
    if (m_trace) {
      m_trace(line);
    }
  }
  void Step(const QString& what, std::size_t start, std::size_t end) {
    Trace(QStringLiteral("%1: %2..%3").arg(what, Hex(start), Hex(end)));
  }

  CStream& m_file;
  const RRunnerLayout& m_layout;
  model::CProject& m_project;
  RGameFile& m_game;
  const TraceLine& m_trace;
  // Starts at the first step's code and is moved on just before each step whose reads can throw.
  int m_stepCode = kRunnerNoResources;
};

RGameFileResult Reading::Run() {
  const std::size_t size = m_file.Size();
  Trace(QStringLiteral("file: %1 bytes").arg(size));
  std::optional<CResourceArea> area =
      m_layout.AreaStart() >= 0
          ? CResourceArea::Read(m_file.Data(), size, static_cast<std::size_t>(m_layout.AreaStart()))
          : std::nullopt;
  // The ELF part must end before the resource area starts, because the library data check later
  // hashes exactly elfLength bytes from offset 0.
  if (!area || area->elfLength > static_cast<std::uint32_t>(m_layout.AreaStart())) {
    return Fail(kRunnerNoResources, QStringLiteral("The game's resources cannot be read."));
  }
  m_game.resources = std::move(*area);
  Step(QStringLiteral("resources (%1)").arg(m_game.resources.resources.size()),
       static_cast<std::size_t>(m_layout.AreaStart()),
       static_cast<std::size_t>(m_layout.imageSize));

  // The filler's bytes are all below 128, so the first word with the marker's top byte is A.
  std::size_t marker = static_cast<std::size_t>(m_layout.dataFloor) + 4;
  // Scans four bytes at a time from the first filler word. When no word matches, the loop leaves
  // marker near the end, and the next check reports that.
  while (marker + 8 <= size && (WordAt(m_file, marker) >> 24) != (kMarkerA >> 24)) {
    marker += 4;
  }
  // 20 bytes are needed from the marker on: A, B and the 12-byte header.
  if (marker + 20 > size) {
    return Fail(kRunnerNoMarkers, QStringLiteral("The game data cannot be found."));
  }
  const std::uint32_t a = WordAt(m_file, marker);
  const std::uint32_t b = WordAt(m_file, marker + 4);
  // n is spread over the two markers: its low byte comes from A and its second byte from B.
  // Example: n = 300 (0x12C) is read as 0x2C from A and 0x01 from B's second byte.
  const std::uint32_t n = (a & 0xFF) | (b & 0xFF00);
  const std::size_t start = static_cast<std::size_t>(m_layout.dataFloor) + 4;
  const RMarkers expected = MarkersOf(n);
  // Both markers must equal those made from n, and the scan must have stopped just after n + 1
  // fillers. Example: n = 13 puts A at start + 56.
  if (expected.a != a || expected.b != b || marker != start + 4 * (std::size_t{n} + 1)) {
    return Fail(kRunnerNoMarkers, QStringLiteral("The game data markers are damaged."));
  }
  const std::size_t base = marker + 8;
  Step(QStringLiteral("markers (n = %1)").arg(n), start, base);
  // The third header word holds n XORed with kCountKey, a second copy that must agree with the
  // markers.
  if ((WordAt(m_file, base + 8) ^ kCountKey) != n) {
    return Fail(kRunnerBadCount, QStringLiteral("The game data header is damaged."));
  }
  m_game.gameId = static_cast<std::int32_t>(WordAt(m_file, base));
  // The writer took the CRC over the plain bytes from base + 12 before scrambling them, so they
  // are unscrambled first and checked afterwards. The game id and CRC words themselves are not
  // scrambled.
  m_file.DecryptWad(static_cast<std::int32_t>(base));
  const std::uint32_t crc =
      CStream::CalcCRC(m_file.Data() + base + 12, static_cast<std::int32_t>(size - base - 12));
  if (crc != WordAt(m_file, base + 4)) {
    return Fail(kRunnerBadCrc, QStringLiteral("The game data are damaged (CRC)."));
  }
  Step(QStringLiteral("header (game id %1, CRC %2)").arg(m_game.gameId).arg(Hex(crc)), base,
       base + 12);

  m_file.SetPosition(base + 12);
  // From here on, a read past the end is reported as damaged settings.
  m_stepCode = kRunnerBadSettings;
  m_game.buildDay = m_file.ReadInteger();
  m_game.debug = m_file.ReadBoolean();
  m_game.buildSecond = m_file.ReadInteger();
  std::size_t at = m_file.Position();
  if (!m_project.settings.ReadExeSection(m_file)) {
    return Fail(kRunnerBadSettings, QStringLiteral("The game settings cannot be read."));
  }
  Step(QStringLiteral("settings (day %1, second %2, debug %3)")
           .arg(m_game.buildDay)
           .arg(m_game.buildSecond)
           .arg(m_game.debug ? 1 : 0),
       at, m_file.Position());

  at = m_file.Position();
  m_stepCode = kRunnerNoDll;
  // The library name, a magic number and a size come before a 32-byte SHA-256. That hash must
  // equal the hash of the file's first elfLength bytes, which ties the game to this runner.
  if (m_file.ReadString() != QLatin1String(kDllName)) {
    return Fail(kRunnerNoDll, QStringLiteral("The game's library data are missing."));
  }
  if (m_file.ReadInteger() != static_cast<std::int32_t>(kDxDataMagic) ||
      m_file.ReadInteger() != kDxDataSize) {
    return Fail(kRunnerBadDxData, QStringLiteral("The game's library data are damaged."));
  }
  // A failed read of the hash itself counts as damaged library data.
  m_stepCode = kRunnerBadDxData;
  QByteArray hash(32, '\0');
  m_file.ReadBytes(hash.data(), 32);
  const QByteArray elf(reinterpret_cast<const char*>(m_file.Data()),
                       static_cast<qsizetype>(m_game.resources.elfLength));
  if (hash != QCryptographicHash::hash(elf, QCryptographicHash::Sha256)) {
    return Fail(kRunnerBadDxData, QStringLiteral("The game was made for another runner."));
  }
  Step(QStringLiteral("library data"), at, m_file.Position());

  at = m_file.Position();
  m_stepCode = kRunnerBadBlock;
  CStream inner = m_file.ReadStreamE();
  // The data block must be the last thing in the file.
  if (m_file.Remaining() != 0) {
    return Fail(kRunnerBadBlock, QStringLiteral("The game data block does not end the file."));
  }
  Step(QStringLiteral("game data block (%1 bytes)").arg(inner.Size()), at, m_file.Position());

  m_stepCode = kRunnerBadJunk;
  const std::int32_t n1 = inner.ReadInteger();
  // The junk count must lie in [kJunkBase, 2 × kJunkBase), the range the writer draws from.
  if (n1 < kJunkBase || n1 >= 2 * kJunkBase) {
    return Fail(kRunnerBadJunk, QStringLiteral("The game data block is damaged."));
  }
  // Skips the junk integers, four bytes each.
  inner.Skip(4 * static_cast<std::size_t>(n1));
  if (inner.ReadInteger() != kGameDataFlags) {
    return Fail(kRunnerBadFlags, QStringLiteral("The game data have unknown flags."));
  }
  Step(QStringLiteral("junk (%1) and flags").arg(n1), 0, inner.Position());

  m_stepCode = kRunnerBadGameData;
  model::ProjectFileContext context;
  // Extension packages are read by behaviour::ReadGamePackages, and their names go to the trace.
  context.readExeExtensions = [this](CStream& str, std::int32_t count) {
    QStringList names;
    const bool read = behaviour::ReadGamePackages(str, count, names);
    Trace(QStringLiteral("packages: ") + names.join(QStringLiteral(", ")));
    return read;
  };
  const bool read = model::ReadGameData(
      inner, m_project, context, m_game.libraryInitCodes,
      [this](const QString& section, std::int32_t count, std::size_t from, std::size_t to) {
        // A negative count is shown as "-".
        Trace(QStringLiteral("section %1 (%2): %3..%4")
                  .arg(section, count >= 0 ? QString::number(count) : QStringLiteral("-"),
                       Hex(from), Hex(to)));
      });
  // The game id stored inside the game data must equal the one in the header.
  if (!read || m_project.gameId != m_game.gameId) {
    return Fail(kRunnerBadGameData, QStringLiteral("The game data cannot be read."));
  }
  const std::size_t junk = inner.Remaining();
  // What is left must be whole integers, and their count must lie in the same range as the leading
  // junk. Example: 8000 bytes left make 2000 integers.
  if (junk % 4 != 0 || junk / 4 < kJunkBase || junk / 4 >= 2 * kJunkBase) {
    return Fail(kRunnerBadJunk, QStringLiteral("The game data end in the wrong place."));
  }
  Step(QStringLiteral("junk (%1)").arg(junk / 4), inner.Position(), inner.Size());
  // An empty result means kRunnerStarted with no message.
  return {};
}

}  // namespace

RGameFileResult ReadGameExecutable(CStream& file, const RRunnerLayout& layout,
                                   model::CProject& project, RGameFile& game,
                                   const TraceLine& trace) {
  Reading reading(file, layout, project, game, trace);
  try {
    return reading.Run();
  } catch (const model::StreamError& error) {
    const QString message =
        QStringLiteral("The game data are damaged: %1").arg(QString::fromUtf8(error.what()));
    if (trace) {
      trace(QStringLiteral("failed: ") + message);
    }
    // The code is that of the step that threw, so a truncated data block reports kRunnerBadBlock
    // rather than a general error.
    return {reading.StepCode(), message};
  }
}

}  // namespace build
