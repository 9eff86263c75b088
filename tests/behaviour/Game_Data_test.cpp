// A game's data read back by the runner's reader hold every field the executable form carries:
// written again, each section gives the same bytes (sprites, whose masks the reader keeps as
// they came, are compared field by field).

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Project_Generator.h"
#include "model/DataNew_Class.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Resource_Image.h"
#include "model/Sprite_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace behaviour {
namespace {

using model::CProject;
using model::CStream;
using project_generator::kAcceptedVersions;
using project_generator::ProjectGenerator;
using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

struct Section {
  std::int32_t count = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};
using Sections = std::map<QString, Section>;

// Reads game data into `project` and tells where each section lay.
Sections ReadBack(CStream& data, CProject& project, QStringList& codes) {
  Sections sections;
  data.SetPosition(0);
  EXPECT_TRUE(model::ReadGameData(
      data, project, {}, codes,
      [&sections](const QString& name, std::int32_t count, std::size_t start, std::size_t end) {
        sections[name] = {count, start, end};
      }));
  EXPECT_EQ(data.Remaining(), 0U) << "the data end where the last section ends";
  return sections;
}

QByteArray Part(const CStream& data, const Section& section) {
  return QByteArray(reinterpret_cast<const char*>(data.Data()) + section.start,
                    static_cast<qsizetype>(section.end - section.start));
}

void ExpectSameSprites(const CProject& written, const CProject& read) {
  ASSERT_EQ(written.sprites.Count(), read.sprites.Count());
  for (int i = 0; i < written.sprites.Count(); ++i) {
    SCOPED_TRACE(testing::Message() << "sprite " << i);
    ASSERT_EQ(written.sprites.Exists(i), read.sprites.Exists(i));
    if (!written.sprites.Exists(i)) {
      continue;
    }
    const auto& a = *written.sprites.GetAs<model::CSprite>(i);
    const auto& b = *read.sprites.GetAs<model::CSprite>(i);
    EXPECT_EQ(written.sprites.NameOf(i), read.sprites.NameOf(i));
    EXPECT_EQ(a.i_xorig, b.i_xorig);
    EXPECT_EQ(a.i_yorig, b.i_yorig);
    EXPECT_EQ(a.i_sepmasks, b.i_sepmasks);
    ASSERT_EQ(a.Count(), b.Count());
    for (int k = 0; k < a.Count(); ++k) {
      const imaging::TBitmap32 shown = model::RecoloredTransparent(a.i_bitmap[k]);
      EXPECT_EQ(b.i_bitmap[k].s_w, shown.s_w);
      EXPECT_EQ(b.i_bitmap[k].s_h, shown.s_h);
      EXPECT_TRUE(b.i_bitmap[k].s_data == shown.s_data) << "image " << k;
    }
    EXPECT_TRUE(b.i_masks == a.Masks());
  }
}

class GameData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterRecordClasses(); }

  // A generated project as the program has it after loading, with what the executable form
  // reads from disk put on disk, and without packages (no package can be written yet).
  void Load(std::int32_t version, std::uint32_t seed, CProject& project) {
    const QString file = FreshFolder() + QStringLiteral("game.vz81");
    WriteWholeFile(file, model::project_writer::Bytes(ProjectGenerator(version, seed).Write()));
    ASSERT_TRUE(model::LoadProject(file, project, m_context));
    project.extensions.names.clear();
    for (int i = 0; i < project.includedFiles.Count(); ++i) {
      model::CDataFile& included = *project.includedFiles.Get(i);
      if (included.s_exists && !included.s_store) {
        included.s_origname = FreshFolder() + QStringLiteral("included.dat");
        WriteWholeFile(included.s_origname, QByteArray(100 + i, static_cast<char>('a' + i)));
      }
    }
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  model::ProjectFileContext m_context;
};

TEST_F(GameData, EverySectionComesBackAsItWasWritten) {
  // With VORZEL_WRITE_CORPUS naming a folder, the game data written are game_data_fuzz's seeds.
  const QString corpus = qEnvironmentVariable("VORZEL_WRITE_CORPUS");
  m_context.libraryInitCodes = project_generator::kLibraryCodes;
  for (const std::int32_t v : kAcceptedVersions) {
    for (const std::uint32_t seed : {1U, 2U}) {
      SCOPED_TRACE(testing::Message() << "version " << v << ", seed " << seed);
      CProject project;
      Load(v, seed, project);
      CStream written;
      ASSERT_TRUE(model::WriteGameData(written, project, m_context));
      if (!corpus.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(corpus));
        WriteWholeFile(corpus + QStringLiteral("/game-%1-%2.dat").arg(v).arg(seed),
                       model::project_writer::Bytes(written));
      }

      CProject read;
      QStringList codes;
      const Sections sections = ReadBack(written, read, codes);
      EXPECT_EQ(codes, project_generator::kLibraryCodes);
      EXPECT_EQ(read.gameId, project.gameId);
      EXPECT_EQ(read.guid, project.guid);
      EXPECT_EQ(read.tree.RoomOrder(), project.tree.RoomOrder());
      EXPECT_EQ(sections.at(QStringLiteral("rooms")).count, project.rooms.Count());
      ExpectSameSprites(project, read);

      m_context.libraryInitCodes = codes;
      CStream again;
      ASSERT_TRUE(model::WriteGameData(again, read, m_context));
      CProject twice;
      const Sections againSections = ReadBack(again, twice, codes);
      ASSERT_EQ(againSections.size(), sections.size());
      for (const auto& [name, section] : sections) {
        if (name == QStringLiteral("sprites")) {
          continue;
        }
        EXPECT_TRUE(Part(written, section) == Part(again, againSections.at(name)))
            << name.toStdString();
      }

      // The settings travel beside the game data, in their own executable form.
      CStream settings;
      ASSERT_TRUE(project.settings.WriteSection(settings, true));
      settings.SetPosition(0);
      model::CGameSettings readSettings;
      ASSERT_TRUE(readSettings.ReadExeSection(settings));
      EXPECT_EQ(settings.Remaining(), 0U);
      CStream settingsAgain;
      ASSERT_TRUE(readSettings.WriteSection(settingsAgain, true));
      EXPECT_TRUE(settings.Bytes() == settingsAgain.Bytes());
    }
  }
}

TEST_F(GameData, AGameThatUsesAPackageNeedsThePackagesWriter) {
  CProject project;
  project.extensions.names << QStringLiteral("Some Package");
  CStream data;
  EXPECT_FALSE(model::WriteGameData(data, project, m_context));
  m_context.writeExeExtensions = [](CStream& str, const QStringList& used) {
    str.WriteInteger(static_cast<std::int32_t>(used.size()));
    return true;
  };
  CStream written;
  ASSERT_TRUE(model::WriteGameData(written, project, m_context));
  // Read without the packages' reader, the game cannot be read.
  written.SetPosition(0);
  CProject read;
  QStringList codes;
  EXPECT_FALSE(model::ReadGameData(written, read, m_context, codes));
}

TEST_F(GameData, DamagedDataAreRefusedNeverMisread) {
  CProject project;
  Load(model::kProjectVersion, 3, project);
  CStream written;
  ASSERT_TRUE(model::WriteGameData(written, project, m_context));
  // Cut anywhere, the data end early: a stream error or a refusal, never a crash.
  for (std::size_t cut = 0; cut < written.Size(); cut += 1 + written.Size() / 97) {
    CStream part(written.Data(), cut);
    CProject read;
    QStringList codes;
    try {
      EXPECT_FALSE(model::ReadGameData(part, read, m_context, codes)) << cut;
    } catch (const model::StreamError&) {
    }
  }
}

}  // namespace
}  // namespace behaviour
