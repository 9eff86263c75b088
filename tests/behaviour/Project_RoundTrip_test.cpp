#include "behaviour/Behaviour_Records.h"
#include "behaviour/Project_Dump.h"
#include "behaviour/Project_Generator.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace behaviour {
namespace {

using model::CProject;
using model::CResourceList;
using model::CStream;
using project_generator::kAcceptedVersions;
using project_generator::ProjectGenerator;
using testing_support::FirstDifference;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

const QDateTime kClock(QDate(2026, 3, 14), QTime(9, 26, 53));
constexpr std::uint32_t kSeeds[] = {1, 2, 3};

QByteArray Bytes(const CStream& s) {
  return model::project_writer::Bytes(s);
}

// Each resource slot as its name, time and the bytes its record writes, by list and index, so
// that a difference names the record it is in.
std::map<std::string, QByteArray> Records(CProject& project) {
  static const std::pair<int, const char*> kLists[] = {{model::kKindSprites, "sprite"},
                                                       {model::kKindSounds, "sound"},
                                                       {model::kKindBackgrounds, "background"},
                                                       {model::kKindPaths, "path"},
                                                       {model::kKindScripts, "script"},
                                                       {model::kKindFonts, "font"},
                                                       {model::kKindTimeLines, "time line"},
                                                       {model::kKindObjects, "object"},
                                                       {model::kKindRooms, "room"}};
  std::map<std::string, QByteArray> records;
  for (const auto& [kind, name] : kLists) {
    const CResourceList& list = *project.List(kind);
    for (int i = 0; i < list.Count(); ++i) {
      const std::string key = std::string(name) + " " + std::to_string(i);
      if (!list.Exists(i)) {
        records[key] = "none";
        continue;
      }
      CStream s;
      s.WriteString(list.NameOf(i));
      s.WriteReal(list.TimeOf(i));
      EXPECT_TRUE(list.Get(i)->SaveToStream(s, false)) << key;
      records[key] = Bytes(s);
    }
  }
  return records;
}

void ExpectSameRecords(CProject& first, CProject& second) {
  const std::map<std::string, QByteArray> a = Records(first);
  const std::map<std::string, QByteArray> b = Records(second);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [key, bytes] : a) {
    const auto found = b.find(key);
    ASSERT_NE(found, b.end()) << key;
    EXPECT_TRUE(bytes == found->second) << key << ": " << FirstDifference(bytes, found->second);
  }
}

class ProjectRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterRecordClasses(); }

  ProjectRoundTrip() {
    m_context.isPackageInstalled = [](const QString&) { return true; };
    m_context.libraryInitCodes = project_generator::kLibraryCodes;
  }
  void SetUp() override {
    platform::SetClock([] { return kClock; });
  }
  void TearDown() override { platform::SetClock({}); }

  // Through the load driver from a file of its own; nothing may be reported.
  bool Load(const QByteArray& bytes, CProject& project) {
    const QString path = m_folder + QStringLiteral("in.vz81");
    WriteWholeFile(path, bytes);
    m_ui.Clear();
    const bool loaded = model::LoadProject(path, project, m_context);
    EXPECT_EQ(m_ui.Messages(), QStringList());
    return loaded;
  }

  // Through the save driver; the bytes written.
  QByteArray Save(CProject& project) {
    const QString path = m_folder + QStringLiteral("out.vz81");
    m_ui.Clear();
    EXPECT_TRUE(model::SaveProject(path, project, m_context, model::BackupPolicy{}));
    EXPECT_EQ(m_ui.Messages(), QStringList());
    return ReadWholeFile(path);
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  model::ProjectFileContext m_context;
  QString m_folder = FreshFolder();
};

// Load, save, load again: the second project writes the same records and the same file as the
// first, and saving one project twice writes the same bytes.
TEST_F(ProjectRoundTrip, EveryVersionLoadsSavesAndReloadsWithNothingChanged) {
  for (const std::int32_t v : kAcceptedVersions) {
    for (const std::uint32_t seed : kSeeds) {
      SCOPED_TRACE(testing::Message() << "version " << v << ", seed " << seed);
      const QByteArray file = Bytes(ProjectGenerator(v, seed).Write());
      CProject first;
      ASSERT_TRUE(Load(file, first));
      EXPECT_EQ(first.fileVersion, v);
      const QByteArray saved = Save(first);
      EXPECT_TRUE(saved == Save(first)) << "saving twice";

      CProject second;
      ASSERT_TRUE(Load(saved, second));
      EXPECT_EQ(second.fileVersion, model::kProjectVersion);
      ExpectSameRecords(first, second);
      // The dump is the same whichever version the model was read from.
      EXPECT_EQ(DumpProject(first), DumpProject(second));
      const QByteArray resaved = Save(second);
      EXPECT_TRUE(saved == resaved) << FirstDifference(saved, resaved);
    }
  }
}

// A file of the current version whose records are in the form the program writes them (and
// whose settings were last changed when it is saved, which is always written as the time of
// saving) comes back byte for byte: every field of every record came through.
TEST_F(ProjectRoundTrip, CurrentFilesAreWrittenBackByteForByte) {
  for (const std::uint32_t seed : kSeeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ProjectGenerator generator(model::kProjectVersion, seed);
    model::project_writer::Content content = generator.Make();
    for (auto& [kind, entries] : content.lists) {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]) {
          entries[i]->record = generator.Expected().at({kind, static_cast<int>(i)});
        }
      }
    }
    content.settings.lastchanged = platform::DateTimeFromQDateTime(kClock);
    const QByteArray file =
        Bytes(model::project_writer::ProjectFile(content, model::kProjectVersion));
    CProject project;
    ASSERT_TRUE(Load(file, project));
    const QByteArray saved = Save(project);
    EXPECT_TRUE(saved == file) << FirstDifference(file, saved);
  }
}

// Whatever the version, slots keep their places and names, and every record reads as it was
// stored: what the program writes of it is the current form of what the file held.
TEST_F(ProjectRoundTrip, EveryVersionReadsEveryRecordAsItWasStored) {
  for (const std::int32_t v : kAcceptedVersions) {
    for (const std::uint32_t seed : kSeeds) {
      SCOPED_TRACE(testing::Message() << "version " << v << ", seed " << seed);
      ProjectGenerator generator(v, seed);
      const model::project_writer::Content content = generator.Make();
      CProject project;
      ASSERT_TRUE(Load(Bytes(model::project_writer::ProjectFile(content, v)), project));
      for (const auto& [kind, entries] : content.lists) {
        const CResourceList& list = *project.List(kind);
        ASSERT_EQ(list.Count(), static_cast<int>(entries.size())) << "kind " << kind;
        for (int i = 0; i < list.Count(); ++i) {
          SCOPED_TRACE(testing::Message() << "kind " << kind << ", slot " << i);
          const auto& slot = entries[static_cast<std::size_t>(i)];
          ASSERT_EQ(list.Exists(i), slot.has_value());
          if (!slot) {
            continue;
          }
          EXPECT_EQ(list.NameOf(i), slot->name);
          EXPECT_EQ(list.TimeOf(i),
                    v >= 800 ? slot->time : platform::DateTimeFromQDateTime(kClock));
          CStream written;
          ASSERT_TRUE(list.Get(i)->SaveToStream(written, false));
          const QByteArray& expected = generator.Expected().at({kind, i});
          EXPECT_TRUE(Bytes(written) == expected) << FirstDifference(expected, Bytes(written));
        }
      }
      EXPECT_EQ(project.lastInstanceId, content.lastInstanceId);
      EXPECT_EQ(project.lastTileId, content.lastTileId);
    }
  }
}

// The file is the same whether its blocks were compressed as they were written or afterwards on
// any number of threads.
TEST_F(ProjectRoundTrip, SavingOnAnyNumberOfThreadsWritesTheSameFile) {
  std::vector<QByteArray> files;
  for (const std::int32_t v : kAcceptedVersions) {
    files.push_back(Bytes(ProjectGenerator(v, kSeeds[0]).Write()));
  }
  project_generator::GeneratorSizes many;
  many.sprites = 10000;
  many.maxSubimages = 1;
  many.maxImageSide = 2;
  files.push_back(Bytes(ProjectGenerator(model::kProjectVersion, 3, many).Write()));
  for (const QByteArray& file : files) {
    CProject project;
    ASSERT_TRUE(Load(file, project));
    SCOPED_TRACE(testing::Message() << "version " << project.fileVersion << ", "
                                    << project.sprites.Count() << " sprites");
    CStream serial;
    ASSERT_TRUE(model::WriteProject(serial, project, m_context));
    const bool big = project.sprites.Count() > 1000;
    for (const int threads : big ? std::vector<int>{3} : std::vector<int>{1, 2, 3, 8}) {
      model::RProjectBlocks blocks;
      ASSERT_TRUE(model::WriteProjectBlocks(blocks, project, m_context));
      std::size_t last = 0;
      const CStream parallel =
          model::FinishProjectBlocks(blocks, threads, [&](std::size_t done, std::size_t count) {
            EXPECT_EQ(count, blocks.blocks.size());
            last = done;
          });
      EXPECT_EQ(last, blocks.blocks.size()) << "progress counts every block";
      EXPECT_TRUE(Bytes(parallel) == Bytes(serial))
          << threads << " threads: " << FirstDifference(Bytes(serial), Bytes(parallel));
    }
  }
}

// Inflating ahead on other threads reads the same project, and a block that does not inflate
// fails the load as it fails on one thread: the same message, the empty project.
TEST_F(ProjectRoundTrip, LoadingOnAnyNumberOfThreadsReadsAndFailsTheSame) {
  std::vector<QByteArray> blocks;
  const CStream written = ProjectGenerator(model::kProjectVersion, kSeeds[1]).Write(&blocks);
  const QByteArray file = Bytes(written);
  // Every block is found to be inflated ahead, or the reader would quietly do it all: the
  // settings' first, then those of the slots, triggers, included files and game information.
  const std::vector<model::CBlockPrefetch::Block> found = model::ProjectFileBlocks(written);
  ASSERT_EQ(found.size(), blocks.size() + 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(found[i + 1].size, static_cast<std::size_t>(blocks[i].size())) << i;
  }
  m_context.threads = 1;
  CProject serial;
  ASSERT_TRUE(Load(file, serial));
  // Damage inside a block in the middle of the file: its zlib data no longer inflate.
  QByteArray damaged = file;
  for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) {
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  }
  const QString path = m_folder + QStringLiteral("damaged.vz81");
  WriteWholeFile(path, damaged);
  m_ui.Clear();
  CProject failed;
  EXPECT_FALSE(model::LoadProject(path, failed, m_context));
  EXPECT_EQ(failed.sprites.Count(), 0);
  const QStringList messages = m_ui.Messages();
  ASSERT_FALSE(messages.isEmpty());
  for (const int threads : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    m_context.threads = threads;
    CProject parallel;
    ASSERT_TRUE(Load(file, parallel));
    ExpectSameRecords(serial, parallel);
    EXPECT_EQ(behaviour::DumpProject(parallel), behaviour::DumpProject(serial));
    m_ui.Clear();
    CProject broken;
    broken.sprites.Add();
    EXPECT_FALSE(model::LoadProject(path, broken, m_context));
    EXPECT_EQ(m_ui.Messages(), messages);
    for (const int kind :
         {model::kKindSprites, model::kKindSounds, model::kKindObjects, model::kKindRooms}) {
      EXPECT_EQ(broken.List(kind)->Count(), 0) << "the empty new project";
    }
  }
}

}  // namespace
}  // namespace behaviour
