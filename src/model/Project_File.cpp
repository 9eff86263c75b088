/*
 * Reads and writes the project file and the game data form, and saves files with rotating backups.
 * ReadProject walks the sections in file order and accepts every version from kOldestVersion to
 * the current one, handling older layouts along the way. WriteSections always writes the current
 * layout: WriteProject streams it straight out, while WriteProjectBlocks collects the compressed
 * blocks so that FinishProjectBlocks can compress them on several threads. On load, CBlockWalk
 * finds the blocks ahead of time so a CBlockPrefetch can inflate them while ReadProject runs.
 * SaveProject writes a temporary file, shifts the backups, renames the file into place, and undoes
 * its renames if any step fails.
 */
#include "model/Project_File.h"

#include "model/Project.h"
#include "model/Support_Blocks.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <unistd.h>

namespace model {

namespace {

using platform::Ui;

// Files older than this version are refused.
constexpr std::int32_t kOldestVersion = 500;
// These constants are the version markers that the data files, extensions and library code
// sections must carry, each matched exactly.
constexpr std::int32_t kDataFilesVersion = 440;
constexpr std::int32_t kExtensionsVersion = 700;
constexpr std::int32_t kLibraryCodeVersion = 500;

void ShowError(const QString& text) {
  Ui::Current().Message(text, Ui::MessageKind::Error);
}

// Data files were dropped from projects long ago; their section is read only to get past it.
bool SkipLegacyDataFiles(CStream& str) {
  // The section is rejected unless it begins with its own marker.
  if (str.ReadInteger() != kDataFilesVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // The bound assumes no entry takes fewer than four bytes: with 40 bytes left, any count above 10
  // is refused before the loop starts.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / 4) {
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // A false flag marks an empty slot with nothing more stored for it.
    if (!str.ReadBoolean()) {
      continue;
    }
    str.ReadString();
    if (str.ReadInteger() != kDataFilesVersion) {
      return false;
    }
    str.ReadString();
    if (str.ReadBoolean()) {
      const std::int32_t size = str.ReadInteger();
      // A stored data block must have a positive size; zero or a negative size fails the section.
      if (size <= 0) {
        return false;
      }
      str.Skip(static_cast<std::size_t>(size));
    }
    // The remaining fields of the entry are read and thrown away.
    str.ReadInteger();
    str.ReadBoolean();
    str.ReadBoolean();
    str.ReadBoolean();
  }
  return true;
}

// The resource lists in the order both file forms store them, each with the progress it ends at.
std::array<std::pair<CResourceList*, int>, 9> ListsInOrder(CProject& project) {
  // Each percentage is the progress shown once that list is done; ReadProject keeps its own copy
  // of the first five because the slot after scripts may hold data files instead of fonts.
  return {{{&project.sounds, 30},
           {&project.sprites, 55},
           {&project.backgrounds, 65},
           {&project.paths, 70},
           {&project.scripts, 75},
           {&project.fonts, 80},
           {&project.timelines, 85},
           {&project.objects, 90},
           {&project.rooms, 95}}};
}

bool ReadExtensions(CStream& str, CUsedExtensions& extensions, const ProjectFileContext& context) {
  if (str.ReadInteger() != kExtensionsVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / 4) {
    return false;
  }
  // The names are cleared only after the marker and count have passed, so a rejected section
  // leaves them as they were.
  extensions.names.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    // A package this machine lacks is reported and kept: it is not used here, but the choice
    // goes back into the file for a machine that has it.
    const QString name = str.ReadString();
    // With no check callback, every name is reported as missing.
    if (!context.isPackageInstalled || !context.isPackageInstalled(name)) {
      ShowError(QStringLiteral("Cannot find extension package: ") + name);
    }
    extensions.names << name;
  }
  // Loaded names do not count as unsaved changes.
  extensions.changed = false;
  return true;
}

void WriteExtensions(CStream& str, const CUsedExtensions& extensions) {
  str.WriteInteger(kExtensionsVersion);
  str.WriteInteger(static_cast<std::int32_t>(extensions.names.size()));
  for (const QString& name : extensions.names) {
    str.WriteString(name);
  }
}

// The runner's copy of the libraries' initialisation code; a project keeps none of it.
bool ReadLibraryCode(CStream& str, QStringList* codes) {
  // With codes null the strings are only read past, which is how the project file is handled.
  if (str.ReadInteger() != kLibraryCodeVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / 4) {
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    QString code = str.ReadString();
    if (codes != nullptr) {
      codes->append(std::move(code));
    }
  }
  return true;
}

void WriteLibraryInitCode(CStream& str, const QStringList& codes) {
  str.WriteInteger(kLibraryCodeVersion);
  str.WriteInteger(static_cast<std::int32_t>(codes.size()));
  for (const QString& code : codes) {
    str.WriteString(code);
  }
}

bool WriteExeExtensions(CStream& str, const CUsedExtensions& extensions,
                        const ProjectFileContext& context) {
  str.WriteInteger(kExtensionsVersion);
  // An empty list needs no callback and writes its zero count itself.
  if (extensions.names.isEmpty()) {
    str.WriteInteger(0);
    return true;
  }
  // Otherwise the callback writes the count and the package data; with no callback the save fails
  // after the marker has already been written.
  return context.writeExeExtensions && context.writeExeExtensions(str, extensions.names);
}

bool ReadExeExtensions(CStream& str, const ProjectFileContext& context) {
  if (str.ReadInteger() != kExtensionsVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // A zero count succeeds without a callback; a negative count fails.
  if (count == 0) {
    return true;
  }
  return count > 0 && context.readExeExtensions && context.readExeExtensions(str, count);
}

// Versions 701 to 799 scrambled everything after a header of filler values and the key. The
// byte right after the last filler was left as it was, so deciphering starts one byte later.
void Unscramble(CStream& str) {
  // The header holds two filler counts, the fillers before the key, the key, then the fillers
  // after it; negative counts are treated as zero.
  const std::int32_t before = str.ReadInteger();
  const std::int32_t after = str.ReadInteger();
  str.Skip(4 * static_cast<std::size_t>(std::max(before, 0)));
  const std::int32_t key = str.ReadInteger();
  str.Skip(4 * static_cast<std::size_t>(std::max(after, 0)));
  const std::size_t end = str.Position();
  // The deciphering offset must lie inside the stream and fit in an int32.
  if (end + 1 > str.Size() || end + 1 > static_cast<std::size_t>(INT32_MAX)) {
    throw StreamError("Scrambled project ends before its data");
  }
  str.Decrypt2(key, static_cast<std::int32_t>(end + 1), 0);
}

// Where the compressed blocks of a project file lie, found without inflating any: the sections
// of the current versions one after another, as far as they are what those versions write.
// What is not found is inflated by the reader as it comes; nothing here decides whether the
// file is sound.
class CBlockWalk {
 public:
  // That is 1,048,576 blocks.
  static constexpr std::size_t kMostBlocks = std::size_t{1} << 20;

  // Keeps only a pointer to the stream's bytes, so the stream must outlive the walk.
  explicit CBlockWalk(const CStream& file) : m_data(file.Data()), m_size(file.Size()) {}

  std::vector<CBlockPrefetch::Block> Walk() {
    const auto version = [this] { return Integer(); };
    // Magic number, a version of 800 or more, then the 4-byte game identifier and the 16-byte
    // GUID.
    if (Integer() != kProjectMagic || version() < 800 || !Skip(4 + 16)) {
      return m_blocks;
    }
    // Settings, then triggers and constants.
    if (version() < 800 || !Block() || version() != 800 || !Blocks() || !Skip(8) ||
        version() != 800) {
      return m_blocks;
    }
    // Each constant is two strings; a count of zero or less means none.
    for (std::int32_t count = Integer(); count > 0; --count) {
      if (!String() || !String()) {
        return m_blocks;
      }
    }
    // Eight more bytes after the constants, passed over unread.
    if (!Skip(8)) {
      return m_blocks;
    }
    // The nine resource lists, the last identifiers, the included files.
    for (int list = 0; list < 9; ++list) {
      // Each list is version 800 followed by its count of blocks.
      if (version() != 800 || !Blocks()) {
        return m_blocks;
      }
    }
    // The eight bytes are the two last identifiers; then included files (version 800 and blocks)
    // and the extension names under their own marker.
    if (!Skip(8) || version() != 800 || !Blocks() || version() != kExtensionsVersion) {
      return m_blocks;
    }
    for (std::int32_t count = Integer(); count > 0; --count) {
      if (!String()) {
        return m_blocks;
      }
    }
    // Game information is one block; library code and the tree are not walked.
    if (version() == 800) {
      Block();
    }
    // Whether the walk ends here or returns early, the blocks found so far are still used; the
    // reader inflates the rest itself.
    return m_blocks;
  }

 private:
  // -1 past the end, which no section takes for a version or a count.
  std::int32_t Integer() {
    std::int32_t value = -1;
    // Every advance keeps m_at at or below m_size, so this subtraction cannot wrap.
    if (m_size - m_at >= 4) {
      std::memcpy(&value, m_data + m_at, 4);
      m_at += 4;
    }
    return value;
  }
  bool Skip(std::size_t count) {
    if (m_size - m_at < count) {
      return false;
    }
    m_at += count;
    return true;
  }
  bool String() {
    const std::int32_t count = Integer();
    // A negative length fails the walk; zero is an empty string.
    return count >= 0 && Skip(static_cast<std::size_t>(count));
  }
  bool Block() {
    const std::int32_t count = Integer();
    // Beyond as many blocks as a real project has, the list would only cost memory.
    if (count <= 0 || m_size - m_at < static_cast<std::size_t>(count) ||
        m_blocks.size() >= kMostBlocks) {
      return false;
    }
    // Records where the block's bytes start and how many there are, then steps over them.
    m_blocks.push_back({m_at, static_cast<std::size_t>(count)});
    m_at += static_cast<std::size_t>(count);
    return true;
  }
  bool Blocks() {
    // A count of zero or less means the list has no blocks, which succeeds.
    for (std::int32_t count = Integer(); count > 0; --count) {
      if (!Block()) {
        return false;
      }
    }
    return true;
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  std::vector<CBlockPrefetch::Block> m_blocks;
};

QString BackupBase(const QString& fileName) {
  const QFileInfo info(fileName);
  // "dir/game.gmk" gives "dir/game"; "a.b.gmk" gives "a.b", since only the last suffix is dropped;
  // a name without a suffix is kept whole.
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return info.path() + QLatin1Char('/') + base;
}

QString BackupName(const QString& base, int number) {
  // BackupName("dir/game", 2) is "dir/game.gb2".
  return base + QStringLiteral(".gb") + QString::number(number);
}

}  // namespace

bool SaveFileSystem::Write(const QString& path, const CStream& stream) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  const auto size = static_cast<qint64>(stream.Size());
  // Returns true only after every byte is written, flushed and synced to disk, so a later rename
  // never promotes a partial file.
  return file.write(reinterpret_cast<const char*>(stream.Data()), size) == size && file.flush() &&
         ::fsync(file.handle()) == 0;
}

bool SaveFileSystem::Rename(const QString& from, const QString& to) {
  std::error_code error;
  // Replaces `to` in one step where it exists, unlike QFile::rename.
  std::filesystem::rename(from.toStdString(), to.toStdString(), error);
  // The error code is used so that a failure returns false instead of throwing.
  return !error;
}

bool SaveFileSystem::Remove(const QString& path) {
  return QFile::remove(path);
}

bool SaveFileSystem::Exists(const QString& path) {
  // Only regular files count; a folder of that name is false.
  return QFileInfo(path).isFile();
}

QStringList SaveFileSystem::Names(const QString& folder, const QString& prefix) {
  QStringList names;
  // Hidden and system entries are listed too, so a prefix that starts with a dot still finds its
  // files.
  const QStringList all =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  for (const QString& name : all) {
    // A plain prefix match; the caller checks the exact form of each name.
    if (name.startsWith(prefix)) {
      names << name;
    }
  }
  return names;
}

std::vector<CBlockPrefetch::Block> ProjectFileBlocks(const CStream& file) {
  return CBlockWalk(file).Walk();
}

bool ReadProject(CStream& str, CProject& project, const ProjectFileContext& context) {
  Ui& ui = Ui::Current();
  if (str.ReadInteger() != kProjectMagic) {
    ShowError(QStringLiteral("Error Loading: This is not a vorzel file."));
    return false;
  }
  const std::int32_t version = str.ReadInteger();
  // Versions from kOldestVersion up to kProjectVersion are accepted; the rest are refused with
  // their own messages.
  if (version < kOldestVersion) {
    ShowError(QStringLiteral("Error Loading: Cannot load game file created before version 5.0."));
    return false;
  }
  if (version > kProjectVersion) {
    ShowError(QStringLiteral(
        "Error Loading: File was created with a newer version of vorzel. Please get the new "
        "version from the web site."));
    return false;
  }
  project.fileVersion = version;
  ui.ProgressStep(5);
  // Scrambled files must be deciphered before anything after the header is read.
  if (version >= 701 && version <= 799) {
    Unscramble(str);
  }
  if (version < 600) {
    // Files before version 600 carry one more integer here, which is read and dropped.
    str.ReadInteger();
  }
  project.gameId = str.ReadInteger();
  str.ReadBytes(project.guid.data(), project.guid.size());

  if (!project.settings.ReadSection(str, project.constants, project.includedFiles)) {
    return false;
  }
  ui.ProgressStep(10);
  // Before version 800, triggers and constants have no sections of their own.
  if (version >= 800 &&
      (!project.triggers.ReadSection(str) || !project.constants.ReadSection(str))) {
    return false;
  }
  ui.ProgressStep(15);
  const std::pair<CResourceList*, int> early[] = {{&project.sounds, 30},
                                                  {&project.sprites, 55},
                                                  {&project.backgrounds, 65},
                                                  {&project.paths, 70},
                                                  {&project.scripts, 75}};
  for (const auto& [list, percent] : early) {
    if (!list->ReadSection(str)) {
      return false;
    }
    ui.ProgressStep(percent);
  }
  // Before version 540 the slot after scripts holds data files, which are passed over, so fonts
  // stay empty.
  if (!(version < 540 ? SkipLegacyDataFiles(str) : project.fonts.ReadSection(str))) {
    return false;
  }
  ui.ProgressStep(80);
  if (!project.timelines.ReadSection(str)) {
    return false;
  }
  ui.ProgressStep(85);
  if (!project.objects.ReadSection(str)) {
    return false;
  }
  ui.ProgressStep(90);
  if (!project.rooms.ReadSection(str)) {
    return false;
  }
  // The two last identifiers come right after the rooms, and RoomsLoaded gets them along with a
  // lookup into this project.
  project.lastInstanceId = str.ReadInteger();
  project.lastTileId = str.ReadInteger();
  RoomsLoaded(project.rooms, CProjectRoomLookup(project), project.lastInstanceId,
              project.lastTileId);
  ui.ProgressStep(95);
  // Files before version 620 have no included files or extensions sections.
  if (version >= 620 && (!project.includedFiles.ReadSection(str) ||
                         !ReadExtensions(str, project.extensions, context))) {
    return false;
  }
  if (!project.gameInfo.ReadSection(str)) {
    return false;
  }
  ui.ProgressStep(100);
  // The library code is read past and discarded; the tree is the last section.
  return ReadLibraryCode(str, nullptr) && project.tree.ReadSection(str);
}

namespace {

// `step` shows how far the writing is; it is left out when the writing is only the first step.
bool WriteSections(CStream& str, CProject& project, const ProjectFileContext& context,
                   const std::function<void(int)>& step) {
  // Always the current version, so no older layout and no scrambling are written.
  str.WriteInteger(kProjectMagic);
  str.WriteInteger(kProjectVersion);
  step(5);
  str.WriteInteger(project.gameId);
  str.WriteBytes(project.guid.data(), project.guid.size());
  if (!project.settings.WriteSection(str, false)) {
    return false;
  }
  step(10);
  // The results for triggers, constants, game information and the tree are not checked.
  project.triggers.WriteSection(str, false);
  project.constants.WriteSection(str, false);
  step(15);
  for (const auto& [list, percent] : ListsInOrder(project)) {
    // Cleaning rooms is optional when saving a project; WriteGameData always does it.
    if (list == &project.rooms && context.cleanRooms) {
      RoomsBeforeSave(project.rooms, CProjectRoomLookup(project), project.backgrounds);
    }
    if (!list->WriteSection(str, false)) {
      return false;
    }
    if (list == &project.rooms) {
      // Written straight after the rooms, where ReadProject expects them.
      str.WriteInteger(project.lastInstanceId);
      str.WriteInteger(project.lastTileId);
    }
    step(percent);
  }
  if (!project.includedFiles.WriteSection(str, false)) {
    return false;
  }
  WriteExtensions(str, project.extensions);
  project.gameInfo.WriteSection(str, false);
  step(100);
  WriteLibraryInitCode(str, context.libraryInitCodes);
  project.tree.WriteSection(str, false);
  return true;
}

}  // namespace

bool WriteProject(CStream& str, CProject& project, const ProjectFileContext& context) {
  // Progress goes to the current Ui.
  return WriteSections(str, project, context,
                       [](int percent) { Ui::Current().ProgressStep(percent); });
}

bool WriteProjectBlocks(RProjectBlocks& written, CProject& project,
                        const ProjectFileContext& context) {
  // The frame hands its blocks to written.blocks only while the sections are being written, and
  // that link is dropped afterwards.
  written = {};
  written.frame.DeferBlocks(&written.blocks);
  // No progress is shown here; the compression step reports its own.
  const bool done = WriteSections(written.frame, project, context, [](int) {});
  written.frame.DeferBlocks(nullptr);
  return done;
}

CStream FinishProjectBlocks(
    RProjectBlocks& written, int threads,
    const std::function<void(std::size_t done, std::size_t count)>& progress) {
  const std::size_t count = written.blocks.size();
  // A thread count of zero or less uses every core; the progress callback may be empty.
  CompressBlocks(written.blocks, threads > 0 ? threads : CoreCount(), [&](std::size_t done) {
    if (progress) {
      progress(done, count);
    }
  });
  // Puts the frame and the compressed blocks together into the finished file.
  return CStream::AssembleBlocks(written.frame, written.blocks);
}

// The game data form has no magic number or version; extensions come before triggers, every
// section is written in its game form (true), and rooms are always cleaned.
bool WriteGameData(CStream& str, CProject& project, const ProjectFileContext& context) {
  Ui& ui = Ui::Current();
  str.WriteInteger(project.gameId);
  str.WriteBytes(project.guid.data(), project.guid.size());
  if (!WriteExeExtensions(str, project.extensions, context)) {
    return false;
  }
  project.triggers.WriteSection(str, true);
  project.constants.WriteSection(str, true);
  ui.ProgressStep(15);
  for (const auto& [list, percent] : ListsInOrder(project)) {
    if (list == &project.rooms) {
      RoomsBeforeSave(project.rooms, CProjectRoomLookup(project), project.backgrounds);
    }
    if (!list->WriteSection(str, true)) {
      return false;
    }
    if (list == &project.rooms) {
      str.WriteInteger(project.lastInstanceId);
      str.WriteInteger(project.lastTileId);
    }
    ui.ProgressStep(percent);
  }
  if (!project.includedFiles.WriteSection(str, true)) {
    return false;
  }
  project.gameInfo.WriteSection(str, true);
  WriteLibraryInitCode(str, context.libraryInitCodes);
  project.tree.WriteSection(str, true);
  ui.ProgressStep(100);
  return true;
}

bool ReadGameData(CStream& str, CProject& project, const ProjectFileContext& context,
                  QStringList& libraryInitCodes, const GameDataTrace& trace) {
  // Each step reads one section and says how many elements it held (-1: not a list).
  const auto section = [&](const QString& name, const std::function<std::int32_t()>& read) {
    const std::size_t start = str.Position();
    const std::int32_t count = read();
    if (count < -1) {
      return false;
    }
    if (trace) {
      trace(name, count, start, str.Position());
    }
    return true;
  };
  // -2 sets a failure apart from -1, which means a section that is not a list.
  constexpr std::int32_t kFailed = -2;
  const auto list = [&](CResourceList& resources) {
    // Builds a reader for one list; it captures the list and the stream by reference and is used
    // within this call only.
    return
        [&resources, &str] { return resources.ReadExeSection(str) ? resources.Count() : kFailed; };
  };
  const bool header = section(QStringLiteral("header"), [&] {
    project.gameId = str.ReadInteger();
    str.ReadBytes(project.guid.data(), project.guid.size());
    return -1;
  });
  // The chain stops at the first failing section; sections read before it keep what they loaded.
  if (!header ||
      !section(QStringLiteral("extensions"),
               [&] { return ReadExeExtensions(str, context) ? -1 : kFailed; }) ||
      !section(QStringLiteral("triggers"),
               [&] {
                 return project.triggers.ReadSection(str, true) ? project.triggers.Count()
                                                                : kFailed;
               }) ||
      !section(QStringLiteral("constants"),
               [&] {
                 return project.constants.ReadSection(str, true) ? project.constants.Count()
                                                                 : kFailed;
               }) ||
      !section(QStringLiteral("sounds"), list(project.sounds)) ||
      !section(QStringLiteral("sprites"), list(project.sprites)) ||
      !section(QStringLiteral("backgrounds"), list(project.backgrounds)) ||
      !section(QStringLiteral("paths"), list(project.paths)) ||
      !section(QStringLiteral("scripts"), list(project.scripts)) ||
      !section(QStringLiteral("fonts"), list(project.fonts)) ||
      !section(QStringLiteral("time lines"), list(project.timelines)) ||
      !section(QStringLiteral("objects"), list(project.objects)) ||
      !section(QStringLiteral("rooms"),
               [&] {
                 if (!project.rooms.ReadExeSection(str)) {
                   return kFailed;
                 }
                 project.lastInstanceId = str.ReadInteger();
                 project.lastTileId = str.ReadInteger();
                 RoomsLoaded(project.rooms, CProjectRoomLookup(project), project.lastInstanceId,
                             project.lastTileId);
                 return project.rooms.Count();
               }) ||
      !section(QStringLiteral("included files"),
               [&] {
                 return project.includedFiles.ReadSection(str, true) ? project.includedFiles.Count()
                                                                     : kFailed;
               }) ||
      !section(QStringLiteral("game information"),
               [&] { return project.gameInfo.ReadSection(str, true) ? -1 : kFailed; }) ||
      !section(QStringLiteral("library code"),
               [&] {
                 // Cleared before reading so that only this file's code is returned.
                 libraryInitCodes.clear();
                 return ReadLibraryCode(str, &libraryInitCodes)
                            ? static_cast<std::int32_t>(libraryInitCodes.size())
                            : kFailed;
               }) ||
      !section(QStringLiteral("room order"), [&] {
        return project.tree.ReadExeSection(str)
                   ? static_cast<std::int32_t>(project.tree.RoomOrder().size())
                   : kFailed;
      })) {
    return false;
  }
  // Data that has just been loaded counts as unchanged.
  project.ClearChanged();
  return true;
}

bool LoadProject(const QString& fileName, CProject& project, const ProjectFileContext& context) {
  Ui& ui = Ui::Current();
  const QFileInfo info(fileName);
  // A folder and a missing file get separate messages.
  if (info.isDir()) {
    ShowError(QStringLiteral("Error Loading: \"") + fileName +
              QStringLiteral("\" is a folder, not a game file."));
    return false;
  }
  if (!info.isFile()) {
    ShowError(QStringLiteral("Error Loading: File \"") + fileName +
              QStringLiteral("\" does not exist."));
    return false;
  }
  ui.ProgressBegin(QStringLiteral("Loading Game Data ..."));
  CStream stream;
  if (!stream.LoadFromFile(fileName)) {
    ui.ProgressEnd();
    ShowError(QStringLiteral("Error Loading: Failed to load the file."));
    return false;
  }
  // Reset only after the file is in memory, so a file that cannot be read leaves the open project
  // untouched.
  project.Reset(context.advancedMode);
  bool loaded = false;
  try {
    // The blocks are inflated ahead on the other cores while this thread reads the records; the
    // workers stop before the stream goes.
    std::optional<CBlockPrefetch> prefetch;
    // A count of zero or less uses every core; with a single thread there is no prefetching.
    const int threads = context.threads > 0 ? context.threads : CoreCount();
    if (threads > 1) {
      // The prefetcher gets the blocks the walk found ahead of any inflation.
      prefetch.emplace(stream, ProjectFileBlocks(stream), threads);
      stream.SetBlockSource(&*prefetch);
    }
    loaded = ReadProject(stream, project, context);
  } catch (const std::exception&) {
    loaded = false;
  }
  // Cleared after both the normal and the exception path.
  stream.SetBlockSource(nullptr);
  ui.ProgressEnd();
  if (!loaded) {
    ShowError(QStringLiteral("Error Loading: File seems to be corrupted."));
    // A failed load leaves an empty new project, not a partly read one.
    project.Reset(context.advancedMode);
    return false;
  }
  project.ClearChanged();
  return true;
}

bool SaveProject(const QString& fileName, CProject& project, const ProjectFileContext& context,
                 const BackupPolicy& backups, SaveFileSystem& files) {
  Ui& ui = Ui::Current();
  ui.ProgressBegin(QStringLiteral("Saving Game Data ..."));
  CStream stream;
  bool written = false;
  try {
    RProjectBlocks blocks;
    written = WriteProjectBlocks(blocks, project, context);
    if (written) {
      int shown = -1;
      stream =
          FinishProjectBlocks(blocks, context.threads, [&](std::size_t done, std::size_t count) {
            // done × 100 / count, so 3 of 8 blocks gives 37; the Ui is updated only when that
            // number changes, and a count of 0 divides by 1.
            const int percent = static_cast<int>(done * 100 / std::max<std::size_t>(count, 1));
            if (percent != shown) {
              shown = percent;
              ui.ProgressStep(percent);
            }
          });
    }
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) {
    ui.ProgressEnd();
    ShowError(QStringLiteral("Error Saving: Internal error. The game has not been saved!"));
    return false;
  }

  const QFileInfo target(fileName);
  const QString folder = target.path() + QLatin1Char('/');
  // The temporary file sits in the target's own folder as ".name.saving", so the final step is a
  // rename within one folder.
  const QString temporary =
      folder + QLatin1Char('.') + target.fileName() + QStringLiteral(".saving");
  // Each successful rename is recorded so that fail can undo them all, newest first.
  std::vector<std::pair<QString, QString>> renamed;
  QString parked;
  const auto fail = [&] {
    // Undoes every rename and removes the temporary file before reporting the error.
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
      files.Rename(it->second, it->first);
    }
    files.Remove(temporary);
    ShowError(QStringLiteral(
        "Error Saving: Cannot create the file. The game has not been saved!Try saving your work "
        "under a different name."));
    ui.ProgressEnd();
    return false;
  };
  const auto rename = [&](const QString& from, const QString& to) {
    if (!files.Rename(from, to)) {
      return false;
    }
    renamed.emplace_back(from, to);
    return true;
  };

  // The new file is complete on disk before any existing file is touched.
  if (!files.Write(temporary, stream)) {
    return fail();
  }
  if (backups.keepBackups && files.Exists(fileName)) {
    // Only the backups that exist move: each one up a number, the oldest aside until the new
    // file is in place, so that nothing is lost should a later step fail.
    const int most = std::max(backups.maxBackups, 1);
    const QString base = BackupBase(fileName);
    const QString prefix = QFileInfo(base).fileName() + QStringLiteral(".gb");
    std::vector<int> numbers;
    for (const QString& name : files.Names(folder, prefix)) {
      bool number = false;
      const int n = name.mid(prefix.size()).toInt(&number);
      // Only exact names count: with prefix "game.gb" and most 5, "game.gb3" is kept, while
      // "game.gb03" and "game.gb7" are ignored.
      if (number && n >= 1 && n <= most && name == prefix + QString::number(n)) {
        numbers.push_back(n);
      }
    }
    // Highest number first, so each move goes to a free name: with most 3 and backups 1 to 3, gb3
    // becomes ".game.gb3.old", gb2 becomes gb3, gb1 becomes gb2, and then the file becomes gb1.
    std::sort(numbers.rbegin(), numbers.rend());
    for (const int n : numbers) {
      const QString to = n == most ? folder + QLatin1Char('.') +
                                         QFileInfo(BackupName(base, n)).fileName() +
                                         QStringLiteral(".old")
                                   : BackupName(base, n + 1);
      if (!rename(BackupName(base, n), to)) {
        return fail();
      }
      if (n == most) {
        parked = to;
      }
    }
    if (!rename(fileName, BackupName(base, 1))) {
      return fail();
    }
  }
  // If this rename fails, fail moves the current file back from gb1 and returns every backup to
  // its old name.
  if (!files.Rename(temporary, fileName)) {
    return fail();
  }
  if (!parked.isEmpty()) {
    // The oldest backup is deleted only once the new file is in place; a failure to remove it is
    // not reported.
    files.Remove(parked);
  }
  ui.ProgressEnd();
  project.ClearChanged();
  return true;
}

bool SaveProject(const QString& fileName, CProject& project, const ProjectFileContext& context,
                 const BackupPolicy& backups) {
  // The real file system is used when no other is given.
  SaveFileSystem files;
  return SaveProject(fileName, project, context, backups, files);
}

}  // namespace model
