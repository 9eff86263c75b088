/*
 * Checks ExportResources and ImportResources, which move chosen parts of a project through a file.
 * The import renumbers references by name and settles name conflicts by a chosen rule. The fixture
 * answers the export and import callbacks, records the parts a file offers, keeps the reason an
 * import gives for failing, and collects messages through the installed RecordingUi. Helpers
 * create resources the way the user does, work out the name-based index translation an import
 * should make, and read tree paths back. A file written field by field checks the format apart
 * from the program's own writer. Damaged or foreign files must leave the project exactly as it
 * was.
 */
#include "shell/Resource_Export.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/Object_Class.h"
#include "behaviour/Package_Writer.h"
#include "behaviour/Project_Dump.h"
#include "behaviour/Project_Generator.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Path_Class.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Room_Class.h"
#include "model/Script_Class.h"
#include "model/Sprite_Class.h"
#include "model/Trigger_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace shell {
namespace {

using model::CProject;
using model::CResource;
using model::CStream;
using model::CTreeNode;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The exact messages the import and export show. Tests compare them with what the RecordingUi
// collected.
const QString kImportError = QStringLiteral("Unexpected error occured while importing resources.");
const QString kNewer =
    QStringLiteral("This file is created with a newer version of Vorzel and cannot be imported.");
const QString kExportNames = QStringLiteral(
    "Not all resources have different names. Resources can only be exported if all have "
    "different names.");
const QString kImportNames = QStringLiteral(
    "Not all current resources have different names. Resources can only be imported if all have "
    "different names.");

TResourceParts All() {
  // Every bit set, meaning every part is chosen.
  return TResourceParts().set();
}

TResourceParts Only(std::initializer_list<EResourcePart> parts) {
  TResourceParts chosen;
  for (const EResourcePart part : parts) {
    chosen.set(part);
  }
  return chosen;
}

QByteArray Bytes(const CStream& s) {
  // Copies the stream's bytes into a QByteArray so records and files can be compared byte for
  // byte.
  return {reinterpret_cast<const char*>(s.Data()), static_cast<qsizetype>(s.Size())};
}

QByteArray RecordBytes(model::CRecord& record) {
  CStream s;
  // A failed save is reported as a test failure, but whatever bytes were written are still
  // returned.
  EXPECT_TRUE(record.SaveToStream(s, false));
  return Bytes(s);
}

// A resource made as the user makes one: a leaf under `at` (the kind's entry when null).
int Add(CProject& p, int kind, const QString& name, platform::TDateTime time = 100,
        CTreeNode* at = nullptr) {
  CTreeNode* leaf =
      p.tree.AddAtNode(at != nullptr ? at : p.tree.TopLevel(kind), CResource::kLeaf, kind);
  p.tree.RenameNode(leaf, name);
  // The time is what the conflict rules compare. The returned index is the slot in the kind's
  // list, not the tree node.
  p.List(kind)->SetTime(leaf->res.index, time);
  return leaf->res.index;
}

int AddScript(CProject& p, const QString& name, const QString& text, platform::TDateTime time) {
  const int index = Add(p, model::kKindScripts, name, time);
  p.scripts.GetAs<model::CScript>(index)->SetText(text);
  return index;
}

QString ScriptText(const CProject& p, int index) {
  return p.scripts.GetAs<model::CScript>(index)->Text();
}

int AddObject(CProject& p, const QString& name, int sprite) {
  const int index = Add(p, model::kKindObjects, name);
  // The field holds an index into the sprite list, and -1 means no sprite.
  p.objects.GetAs<behaviour::CObject>(index)->o_spriteindex = sprite;
  return index;
}

class ResourceExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { behaviour::RegisterRecordClasses(); }

  QString Export(CProject& p, const TResourceParts& parts = All(),
                 const QString& name = QStringLiteral("game.vzres")) {
    const QString file = m_folder + name;
    // The callback first checks that every part starts ticked, then sets the chosen parts.
    // Returning true confirms the dialog. If the export fails, the collected messages are printed.
    EXPECT_TRUE(ExportResources(
        p, file,
        [&parts](TResourceParts& chosen) {
          EXPECT_EQ(chosen, All()) << "every box starts ticked";
          chosen = parts;
          return true;
        },
        m_context))
        << m_ui.Messages().join('\n').toStdString();
    return file;
  }

  bool Import(CProject& p, const QString& file, EConflictRule rule, bool newGroup = false,
              const TResourceParts& parts = All()) {
    // Records what the file offered into `m_offered` and checks that the preselection equals it.
    // It then applies the parts, rule and new-group choice. A failed import's reason lands in
    // `m_reason`.
    return ImportResources(
        p, file,
        [&](RImportChoice& choice) {
          m_offered = choice.available;
          EXPECT_EQ(choice.chosen, choice.available) << "every box the file fills starts ticked";
          choice.chosen = parts;
          choice.rule = rule;
          choice.newGroup = newGroup;
          return true;
        },
        m_context, &m_reason);
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  RResourceContext m_context;
  QString m_folder = FreshFolder();
  TResourceParts m_offered;
  QString m_reason;
};

// The names of the resources `map` points at, by the file's names: what a reference means.
QString NameIn(const CProject& p, int kind, int index) {
  return index < 0 ? QStringLiteral("<none>") : p.List(kind)->NameOf(index);
}

// The translation an import by name should have made from `from` into `to`.
behaviour::TResourceMaps NameMaps(const CProject& from, const CProject& to) {
  // For each slot of `from`, gives the index of the resource with the same name in `to`, or -1 for
  // a deleted slot or a name `to` lacks. For example, `from` sprites [a, deleted, b] and `to`
  // sprites [b, a] give {1, -1, 0}.
  behaviour::TResourceMaps maps;
  const auto fill = [&](behaviour::TIndexMap& map, int kind) {
    const model::CResourceList& list = *from.List(kind);
    for (int i = 0; i < list.Count(); ++i) {
      map.to.push_back(list.Exists(i) ? to.List(kind)->Find(list.NameOf(i)) : -1);
    }
  };
  fill(maps.sprites, model::kKindSprites);
  fill(maps.sounds, model::kKindSounds);
  fill(maps.backgrounds, model::kKindBackgrounds);
  fill(maps.paths, model::kKindPaths);
  fill(maps.scripts, model::kKindScripts);
  fill(maps.fonts, model::kKindFonts);
  fill(maps.timelines, model::kKindTimeLines);
  fill(maps.objects, model::kKindObjects);
  fill(maps.rooms, model::kKindRooms);
  // Triggers have no list name, so they are matched by i_name.
  for (int i = 0; i < from.triggers.Count(); ++i) {
    maps.triggers.to.push_back(
        from.triggers.Exists(i) ? to.triggers.Find(from.triggers.Get(i)->i_name) : -1);
  }
  // The counts come from `to`, the project the references must now fit.
  maps.objectCount = to.objects.Count();
  maps.triggerCount = to.triggers.Count();
  return maps;
}

QStringList TreePaths(const CProject& p, int kind) {
  CStream s;
  p.tree.WritePaths(s, kind);
  s.SetPosition(0);
  QStringList paths;
  // WritePaths writes pairs of a path and an integer, ended by an empty path. Only the paths are
  // kept, and each integer is read just to skip it.
  for (QString path = s.ReadString(); !path.isEmpty(); path = s.ReadString()) {
    s.ReadInteger();
    paths << path;
  }
  return paths;
}

TEST_F(ResourceExport, AGeneratedProjectComesBackWholeWithItsReferencesRenumberedByName) {
  model::ProjectFileContext context;
  // Every package counts as installed, so loading keeps whatever packages the generated project
  // lists.
  context.isPackageInstalled = [](const QString&) { return true; };
  behaviour::project_generator::GeneratorSizes sizes;
  sizes.count = 8;
  // Eight resources per kind, with every third slot deleted, so the import also has to cope with
  // gaps.
  sizes.deletedEvery = 3;
  const QString projectFile = m_folder + "source.vz81";
  ASSERT_TRUE(behaviour::project_generator::ProjectGenerator(model::kProjectVersion, 11, sizes)
                  .Write()
                  .SaveToFile(projectFile));
  CProject source;
  ASSERT_TRUE(model::LoadProject(projectFile, source, context));
  const QByteArray before = behaviour::DumpProject(source);
  const QString file = Export(source);
  EXPECT_EQ(behaviour::DumpProject(source), before) << "exporting changes nothing";
  EXPECT_FALSE(source.Changed());

  // A new project's collections are newer than the file's: only replacing takes them over.
  CProject copy;
  ASSERT_TRUE(Import(copy, file, EConflictRule::AlwaysReplace));
  EXPECT_EQ(m_offered, All());
  const behaviour::TResourceMaps maps = NameMaps(source, copy);
  // Each existing source resource must be found by name in the copy with the same time. The
  // expected record is the source's bytes loaded through the copy's list and renumbered with the
  // name maps. Rooms are compared instead by the names their instances and tiles refer to.
  for (int part = 0; part < kResourceKindParts; ++part) {
    const int kind = PartKind(part);
    SCOPED_TRACE(model::KindCaption(kind).toStdString());
    const model::CResourceList& from = *source.List(kind);
    const model::CResourceList& to = *copy.List(kind);
    int existing = 0;
    for (int i = 0; i < from.Count(); ++i) {
      if (!from.Exists(i)) {
        continue;
      }
      ++existing;
      const int j = to.Find(from.NameOf(i));
      ASSERT_GE(j, 0) << from.NameOf(i).toStdString();
      EXPECT_EQ(to.TimeOf(j), from.TimeOf(i));
      // Made by the copy's list: objects clean themselves up against their own project.
      std::unique_ptr<model::CRecord> expected = to.NewRecord();
      const QByteArray original = RecordBytes(*from.Get(i));
      CStream read(original.constData(), static_cast<std::size_t>(original.size()));
      ASSERT_TRUE(expected->LoadFromStream(read));
      if (kind == model::kKindObjects) {
        // Adjust renumbers the record's references with the name maps, as the import must have
        // done.
        static_cast<behaviour::CObject&>(*expected).Adjust(maps);
      } else if (kind == model::kKindTimeLines) {
        static_cast<behaviour::CTimeLine&>(*expected).Adjust(maps);
      } else if (kind == model::kKindPaths) {
        auto& path = static_cast<model::CPath&>(*expected);
        // A negative back room means none and is left as it is. Only real indices are translated.
        path.SetBackRoom(path.BackRoom() < 0 ? path.BackRoom() : maps.rooms(path.BackRoom()));
      }
      if (kind != model::kKindRooms) {
        const QByteArray want = RecordBytes(*expected);
        const QByteArray got = RecordBytes(*to.Get(j));
        EXPECT_TRUE(want == got) << from.NameOf(i).toStdString() << ": "
                                 << testing_support::FirstDifference(want, got);
        continue;
      }
      // A room's references are compared by the names they point at, not by raw indices.
      const auto& a = static_cast<const model::CRoom&>(*from.Get(i));
      const auto& b = static_cast<const model::CRoom&>(*to.Get(j));
      ASSERT_EQ(a.r_instance.size(), b.r_instance.size());
      for (std::size_t k = 0; k < a.r_instance.size(); ++k) {
        EXPECT_EQ(NameIn(source, model::kKindObjects, a.r_instance[k].index),
                  NameIn(copy, model::kKindObjects, b.r_instance[k].index));
        EXPECT_EQ(a.r_instance[k].x, b.r_instance[k].x);
      }
      ASSERT_EQ(a.r_tile.size(), b.r_tile.size());
      for (std::size_t k = 0; k < a.r_tile.size(); ++k) {
        EXPECT_EQ(NameIn(source, model::kKindBackgrounds, a.r_tile[k].index),
                  NameIn(copy, model::kKindBackgrounds, b.r_tile[k].index));
      }
    }
    EXPECT_EQ(to.Count(), existing) << "deleted slots are not carried over";
    EXPECT_EQ(TreePaths(copy, kind), TreePaths(source, kind));
    EXPECT_TRUE(to.Changed());
  }
  // Deleted trigger slots are not carried over. `triggers` therefore walks the copy's compacted
  // slots while `i` walks the source's slots.
  EXPECT_EQ(copy.constants.All(), source.constants.All());
  ASSERT_EQ(copy.includedFiles.Count(), source.includedFiles.Count());
  for (int i = 0; i < source.includedFiles.Count(); ++i) {
    EXPECT_EQ(RecordBytes(*copy.includedFiles.Get(i)), RecordBytes(*source.includedFiles.Get(i)));
  }
  int triggers = 0;
  for (int i = 0; i < source.triggers.Count(); ++i) {
    if (source.triggers.Exists(i)) {
      EXPECT_EQ(RecordBytes(*copy.triggers.Get(triggers++)), RecordBytes(*source.triggers.Get(i)));
    }
  }
  EXPECT_EQ(copy.triggers.Count(), triggers);
  EXPECT_EQ(copy.gameInfo.rtf, source.gameInfo.rtf);
  EXPECT_EQ(copy.settings.author, source.settings.author);
  EXPECT_EQ(copy.settings.settingschanged, source.settings.settingschanged);

  // Into the project it came from, keeping the last changed: every time is equal, nothing moves.
  const QByteArray unchanged = behaviour::DumpProject(source);
  // Every time in the file equals the project's, and keeping the last changed only replaces when
  // the file is newer, so nothing is replaced and no message is shown.
  ASSERT_TRUE(Import(source, file, EConflictRule::KeepLastChanged));
  EXPECT_EQ(behaviour::DumpProject(source), unchanged);
  EXPECT_EQ(m_ui.Messages(), QStringList());
}

// The project's script "s" has time 100, and the file's has `fileTime`. KeepLastChanged replaces
// only when the file is strictly newer, so the equal time of 100 keeps the project's text.
// KeepBoth adds a second "s". The file's "n", which the project lacks, is added under every rule
// with its own time.
TEST_F(ResourceExport, TheConflictRulesDecideBetweenTheProjectAndTheFile) {
  const struct {
    EConflictRule rule;
    platform::TDateTime fileTime;  // the project's script is of time 100
    const char* text;
    int copies;
  } cases[] = {
      {EConflictRule::KeepOriginal, 200, "project", 1},
      {EConflictRule::AlwaysReplace, 50, "file", 1},
      {EConflictRule::KeepLastChanged, 200, "file", 1},
      {EConflictRule::KeepLastChanged, 100, "project", 1},
      {EConflictRule::KeepLastChanged, 50, "project", 1},
      {EConflictRule::KeepBoth, 50, "project", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(c.rule) << ", " << c.fileTime);
    CProject other;
    AddScript(other, "s", "file", c.fileTime);
    AddScript(other, "n", "new", 10);
    const QString file = Export(other);

    CProject p;
    AddScript(p, "s", "project", 100);
    p.ClearChanged();
    ASSERT_TRUE(Import(p, file, c.rule));
    EXPECT_EQ(ScriptText(p, 0), QString::fromUtf8(c.text));
    // A replaced script takes the file's time as well as its text. A kept one stays at 100.
    EXPECT_EQ(p.scripts.TimeOf(0), c.text == std::string("file") ? c.fileTime : 100);
    int copies = 0;
    for (int i = 0; i < p.scripts.Count(); ++i) {
      copies += p.scripts.NameOf(i) == "s" ? 1 : 0;
    }
    EXPECT_EQ(copies, c.copies);
    const int added = p.scripts.Find("n");
    ASSERT_GE(added, 0);
    EXPECT_EQ(ScriptText(p, added), "new");
    EXPECT_EQ(p.scripts.TimeOf(added), 10);
    EXPECT_TRUE(p.scripts.Changed());
  }
}

// The file holds "unused" at slot 0 and "spr" at slot 1, so its object points at slot 1. A
// reference is translated only to a sprite the import wrote, or, when the file has no sprites
// part, to a project sprite of the same name. A kept original therefore leaves the object with no
// sprite.
TEST_F(ResourceExport, ReferencesFollowNamesAndOnlyWhatTheImportWroteIsTranslated) {
  CProject other;
  Add(other, model::kKindSprites, "unused");
  const int spr = Add(other, model::kKindSprites, "spr", 500);
  AddObject(other, "obj", spr);
  const QString everything = Export(other, All(), "all.vzres");
  const QString objectsOnly = Export(other, Only({kPartObjects}), "objects.vzres");

  const struct {
    const char* what;
    QString file;
    EConflictRule rule;
    bool projectHasSprite;
    const char* spriteOfObject;
  } cases[] = {
      {"kept original sprite", everything, EConflictRule::KeepOriginal, true, "<none>"},
      {"replaced sprite", everything, EConflictRule::AlwaysReplace, true, "spr"},
      {"new sprite", everything, EConflictRule::KeepOriginal, false, "spr"},
      {"sprites not in the file, found by name", objectsOnly, EConflictRule::KeepOriginal, true,
       "spr"},
      {"sprites not in the file nor in the project", objectsOnly, EConflictRule::KeepOriginal,
       false, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CProject p;
    // The project's own object refers to its own first sprite and must keep doing so.
    const int own = Add(p, model::kKindSprites, "own");
    if (c.projectHasSprite) {
      Add(p, model::kKindSprites, "spr", 100);
    }
    AddObject(p, "mine", own);
    ASSERT_TRUE(Import(p, c.file, c.rule));
    const int obj = p.objects.Find("obj");
    ASSERT_GE(obj, 0);
    EXPECT_EQ(
        NameIn(p, model::kKindSprites, p.objects.GetAs<behaviour::CObject>(obj)->o_spriteindex),
        QString::fromUtf8(c.spriteOfObject));
    // The project's own object keeps its index. Only references in the imported records are
    // renumbered.
    EXPECT_EQ(p.objects.GetAs<behaviour::CObject>(p.objects.Find("mine"))->o_spriteindex, own);
  }

  CProject p;
  // A file holding only objects offers only that part, and importing it adds no sprites.
  ASSERT_TRUE(Import(p, objectsOnly, EConflictRule::KeepBoth));
  EXPECT_EQ(m_offered, Only({kPartObjects})) << "only what the file holds is offered";
  EXPECT_EQ(p.sprites.Count(), 0);
}

TEST_F(ResourceExport, TreePathsAndTheNewGroup) {
  CProject other;
  CTreeNode* group =
      other.tree.AddGroup(other.tree.TopLevel(model::kKindSprites), model::kKindSprites, "g");
  Add(other, model::kKindSprites, "a/b", 100, group);
  Add(other, model::kKindSprites, "back\\slash");
  const QString file = Export(other, All(), "level1.vzres");

  CProject plain;
  ASSERT_TRUE(Import(plain, file, EConflictRule::KeepLastChanged));
  // In a tree path, a "/" inside a name becomes "\/" and a "\" becomes "\\". The resource's name
  // itself keeps its plain "a/b".
  EXPECT_EQ(TreePaths(plain, model::kKindSprites), (QStringList{"/g/a\\/b", "/back\\\\slash"}));
  EXPECT_EQ(plain.sprites.NameOf(0), "a/b");

  CProject grouped;
  Add(grouped, model::kKindSprites, "first");
  // With a new group, imported nodes go under a group named after the file's base name, "level1",
  // after what the project already had. A kind with nothing imported gets no group.
  ASSERT_TRUE(Import(grouped, file, EConflictRule::KeepLastChanged, true));
  EXPECT_EQ(TreePaths(grouped, model::kKindSprites),
            (QStringList{"/first", "/level1/g/a\\/b", "/level1/back\\\\slash"}));
  EXPECT_EQ(TreePaths(grouped, model::kKindObjects), QStringList()) << "no empty groups";
  EXPECT_TRUE(grouped.tree.Changed());
}

TEST_F(ResourceExport, KeepingBothDoublesAProjectWhoseNextImportIsRefused) {
  CProject p;
  AddScript(p, "s", "text", 100);
  Add(p, model::kKindSprites, "spr");
  const QString file = Export(p);
  // KeepBoth adds a second "s" and a second "spr", so the project now has names twice within a
  // kind.
  ASSERT_TRUE(Import(p, file, EConflictRule::KeepBoth));
  EXPECT_EQ(p.scripts.Count(), 2);
  EXPECT_EQ(p.scripts.NameOf(1), "s");
  EXPECT_EQ(p.sprites.Count(), 2);

  const QByteArray doubled = behaviour::DumpProject(p);
  // With names no longer unique, the next import and an export are both refused with their
  // messages, and the project stays as it was.
  EXPECT_FALSE(Import(p, file, EConflictRule::KeepBoth));
  EXPECT_FALSE(ExportResources(
      p, file, [](TResourceParts&) { return true; }, m_context));
  EXPECT_EQ(m_ui.Messages(), (QStringList{kImportNames, kExportNames}));
  EXPECT_EQ(behaviour::DumpProject(p), doubled);
}

// Uniqueness is checked within each kind and with exact case. Deleted slots and the names "self"
// and "other" do not count against it. Rooms, triggers by i_name and included files by s_filename
// must all be unique.
TEST_F(ResourceExport, NamesAreCheckedExactlyPerKind) {
  const struct {
    const char* what;
    std::function<void(CProject&)> make;
    bool unique;
  } cases[] = {
      {"same name, other kinds",
       [](CProject& p) {
         Add(p, model::kKindSprites, "a");
         Add(p, model::kKindSounds, "a");
       },
       true},
      {"names differing in case",
       [](CProject& p) {
         Add(p, model::kKindSprites, "a");
         Add(p, model::kKindSprites, "A");
       },
       true},
      {"objects named as the special objects",
       [](CProject& p) {
         Add(p, model::kKindObjects, "self");
         Add(p, model::kKindObjects, "other");
       },
       true},
      {"a deleted resource's name",
       [](CProject& p) {
         p.sprites.Delete(Add(p, model::kKindSprites, "a"));
         Add(p, model::kKindSprites, "a");
       },
       true},
      {"two rooms",
       [](CProject& p) {
         Add(p, model::kKindRooms, "r");
         Add(p, model::kKindRooms, "r");
       },
       false},
      {"two triggers",
       [](CProject& p) {
         p.triggers.Get(p.triggers.Add())->i_name = "t";
         p.triggers.Get(p.triggers.Add())->i_name = "t";
       },
       false},
      {"two included files",
       [](CProject& p) {
         p.includedFiles.Get(p.includedFiles.Add())->s_filename = "f";
         p.includedFiles.Get(p.includedFiles.Add())->s_filename = "f";
       },
       false},
  };
  for (const auto& c : cases) {
    CProject p;
    c.make(p);
    EXPECT_EQ(NamesUnique(p, m_context), c.unique) << c.what;
  }
}

// The file's collections have time 300. Constants merge by name, with "A" decided by time and "B"
// and "C" added after the project's own. Triggers merge by name: "shared" stays and "t" is
// appended. The included file merges by file name. Game information and settings are replaced
// whole or kept.
TEST_F(ResourceExport, CollectionsMergeByTheirOwnTimes) {
  CProject other;
  other.constants.ReplaceAll({{"A", "file"}, {"B", "2"}, {"C", "3"}});
  other.constants.SetTime(300);
  other.triggers.Add();
  other.triggers.Delete(0);
  other.triggers.Get(other.triggers.Add())->i_name = "t";
  other.triggers.Get(other.triggers.Add())->i_name = "shared";
  other.triggers.SetTime(300);
  model::CDataFile* data = other.includedFiles.Get(other.includedFiles.Add());
  data->s_filename = "data.txt";
  data->s_exportdir = "from file";
  other.includedFiles.SetTime(0, 300);
  other.gameInfo.caption = "file's";
  other.gameInfo.SetTime(300);
  other.settings.author = "file's";
  other.settings.settingschanged = 300;
  // An object reacting to the file's trigger "t" (slot 1 in the file).
  const int obj = AddObject(other, "obj", -1);
  // In the file the first trigger slot is deleted, so "t" is slot 1. In the project it lands at
  // slot 2, after "shared" and "other".
  other.objects.GetAs<behaviour::CObject>(obj)->o_events[behaviour::kEventTrigger][1].Add(1, 1);
  const QString file = Export(other);

  const struct {
    EConflictRule rule;
    platform::TDateTime projectTime;
    bool replaced;
  } cases[] = {
      {EConflictRule::KeepLastChanged, 200, true},
      {EConflictRule::KeepLastChanged, 400, false},
      {EConflictRule::KeepOriginal, 200, false},
      {EConflictRule::AlwaysReplace, 400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.rule) << ", " << c.projectTime);
    CProject p;
    p.constants.ReplaceAll({{"A", "project"}, {"D", "4"}});
    p.constants.SetTime(c.projectTime);
    p.triggers.Get(p.triggers.Add())->i_name = "shared";
    p.triggers.Get(p.triggers.Add())->i_name = "other";
    p.triggers.SetTime(c.projectTime);
    model::CDataFile* own = p.includedFiles.Get(p.includedFiles.Add());
    own->s_filename = "data.txt";
    own->s_exportdir = "project's";
    p.includedFiles.SetTime(0, c.projectTime);
    p.gameInfo.caption = "project's";
    p.gameInfo.SetTime(c.projectTime);
    p.settings.author = "project's";
    p.settings.settingschanged = c.projectTime;
    ASSERT_TRUE(Import(p, file, c.rule));

    // Every constant is weighed against the project's time before the import, not the one the
    // first replacement left.
    const QString a = c.replaced ? "file" : "project";
    EXPECT_EQ(p.constants.All(), (std::vector<model::CConstants::Constant>{
                                     {"A", a}, {"D", "4"}, {"B", "2"}, {"C", "3"}}));
    // When replaced, the constants take the file's 300. Otherwise they take the later of the two
    // times, because "B" and "C" still came from the file. For example, KeepOriginal at 200 gives
    // 300, and KeepLastChanged at 400 gives 400.
    EXPECT_EQ(p.constants.Time(), c.replaced ? 300 : std::max(c.projectTime, 300.0));
    ASSERT_EQ(p.triggers.Count(), 3);
    EXPECT_EQ(p.triggers.Get(2)->i_name, "t");
    EXPECT_EQ(p.includedFiles.Count(), 1);
    EXPECT_EQ(p.includedFiles.Get(0)->s_exportdir, c.replaced ? "from file" : "project's");
    EXPECT_EQ(p.gameInfo.caption, c.replaced ? "file's" : "project's");
    EXPECT_EQ(p.settings.author, c.replaced ? "file's" : "project's");
    // Constants, triggers and included files count as changed in every case here. Game information
    // and settings count as changed only when the file's version was taken.
    EXPECT_TRUE(p.constants.Changed() && p.triggers.Changed() && p.includedFiles.Changed());
    EXPECT_EQ(p.gameInfo.Changed(), c.replaced);
    EXPECT_EQ(p.settings.Changed(), c.replaced);
    // The object's trigger event moved to the number the trigger has now.
    const auto& events = p.objects.GetAs<behaviour::CObject>(p.objects.Find("obj"))
                             ->o_events[behaviour::kEventTrigger];
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.begin()->first, 2);
  }
}

TEST_F(ResourceExport, PackagesTheFileNamesAreUsedWhenInstalled) {
  behaviour::CPackageTable table;
  table.SetFolders(FreshFolder(), FreshFolder());
  CProject p;
  // The table records installed package names in `p.extensions`.
  table.SetUsedList(&p.extensions);
  const QString vex = m_folder + "package.vex";
  WriteWholeFile(vex, behaviour::package_writer::PackageFile(
                          behaviour::package_writer::Simple("Pkg", "pkg_function")));
  ASSERT_TRUE(table.InstallPackage(vex)) << m_ui.Messages().join('\n').toStdString();

  CProject other;
  other.extensions.names = QStringList{"Missing", "Pkg"};
  const QString file = Export(other, Only({kPartExtensions}));

  int reloads = 0;
  m_context.packages = &table;
  m_context.reloadLibraries = [&reloads] { ++reloads; };
  // Only "Pkg" is installed, so only it is added. The libraries are reloaded once for the whole
  // import.
  ASSERT_TRUE(Import(p, file, EConflictRule::KeepOriginal));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(p.extensions.names, QStringList{"Pkg"}) << "a package not installed is skipped";
  EXPECT_TRUE(p.extensions.changed);
}

// A file written field by field as the format lays it out, not by the program's writer, so that
// a mistake made alike in writer and reader still shows. The records are the classes' own.
struct RHandFile {
  // `twoNamedAlike` adds a second sprite named "spr". `treeEnd` is the integer after each kind's
  // empty end-of-tree path, which is -1 in a good file. `triggerRecordName` is the name inside the
  // trigger record, which may differ from the "t" the list gives.
  bool twoNamedAlike = false;
  std::int32_t treeEnd = -1;
  QString triggerRecordName = "t";
};

// Lays out the version, then for each kind part: whether it is included, a slot count, and for
// each slot an exists flag, name, time and record. Then come the tree entries of path and slot,
// ended by an empty path and `treeEnd`. After the kinds follow constants, included files,
// packages, triggers, game information and settings. The whole is wrapped by WriteStreamC.
QByteArray HandFile(const RHandFile& how) {
  // Objects write only references to resources their own project has.
  CProject scratch;
  // Two sprite slots make index 1 a sprite the scratch project has, so the object saves its
  // reference.
  scratch.sprites.Add();
  scratch.sprites.Add();
  model::CSprite sprite;
  sprite.i_xorig = 7;
  auto* object = static_cast<behaviour::CObject*>(scratch.objects.NewRecord().release());
  object->o_spriteindex = 1;
  model::CTrigger trigger;
  trigger.i_name = how.triggerRecordName;
  trigger.i_condition = "true";
  CStream s;
  s.WriteInteger(800);
  for (int part = 0; part < kResourceKindParts; ++part) {
    const int kind = PartKind(part);
    s.WriteBoolean(kind == model::kKindSprites || kind == model::kKindObjects);
    if (kind == model::kKindSprites) {
      s.WriteInteger(how.twoNamedAlike ? 3 : 2);
      s.WriteBoolean(false);  // a deleted slot: name and time, no record
      s.WriteString("");
      s.WriteReal(0);
      s.WriteBoolean(true);
      s.WriteString("spr");
      s.WriteReal(300);
      sprite.SaveToStream(s, false);
      if (how.twoNamedAlike) {
        s.WriteBoolean(true);
        s.WriteString("spr");
        s.WriteReal(300);
        sprite.SaveToStream(s, false);
      }
      // Entries naming no slot of the file, a deleted one, one twice, and a path without a root
      // are passed over.
      for (const auto& [path, slot] : std::initializer_list<std::pair<const char*, int>>{
               {"/g/spr", 1}, {"/g/spr", 1}, {"/gone", 0}, {"/far", 9}, {"/below", -2}}) {
        s.WriteString(path);
        s.WriteInteger(slot);
      }
    } else if (kind == model::kKindObjects) {
      s.WriteInteger(1);
      s.WriteBoolean(true);
      s.WriteString("obj");
      s.WriteReal(300);
      object->SaveToStream(s, false);
      s.WriteString("/obj");
      s.WriteInteger(0);
    } else {
      s.WriteInteger(0);
    }
    s.WriteString("");
    // Every kind ends its tree list this way, even one marked as not included.
    s.WriteInteger(how.treeEnd);
  }
  s.WriteBoolean(true);  // constants
  s.WriteReal(300);
  s.WriteInteger(1);
  s.WriteString("SPEED");
  s.WriteString("4");
  s.WriteBoolean(false);  // included files
  s.WriteInteger(0);
  s.WriteBoolean(false);  // packages: names only
  s.WriteInteger(1);
  s.WriteString("Gone");
  s.WriteBoolean(true);  // triggers
  s.WriteReal(300);
  s.WriteInteger(1);
  s.WriteBoolean(true);
  s.WriteString("t");
  // The list gives the name "t" before the record. The record carries its own i_name, which the
  // import checks against it.
  trigger.SaveToStream(s, false);
  s.WriteBoolean(false);  // game information
  s.WriteReal(300);
  s.WriteBoolean(false);  // settings
  s.WriteReal(300);
  // The record was released from its owner to get a CObject pointer, so it is deleted by hand
  // here.
  delete object;
  CStream file;
  file.WriteStreamC(s);
  return Bytes(file);
}

TEST_F(ResourceExport, AFileWrittenFieldByFieldImports) {
  const QString file = m_folder + "hand.vzres";
  WriteWholeFile(file, HandFile({}));
  CProject p;
  Add(p, model::kKindSprites, "first");
  // The sprite written at file slot 1 is found under "/g" once. The repeated, deleted,
  // out-of-range and rootless entries are skipped, and the object's sprite reference follows it to
  // the new index.
  ASSERT_TRUE(Import(p, file, EConflictRule::KeepLastChanged)) << m_reason.toStdString();
  EXPECT_EQ(m_offered, Only({kPartSprites, kPartObjects, kPartConstants, kPartTriggers}));
  EXPECT_EQ(TreePaths(p, model::kKindSprites), (QStringList{"/first", "/g/spr"}));
  const int spr = p.sprites.Find("spr");
  EXPECT_EQ(p.sprites.GetAs<model::CSprite>(spr)->i_xorig, 7);
  EXPECT_EQ(p.sprites.TimeOf(spr), 300);
  EXPECT_EQ(p.objects.GetAs<behaviour::CObject>(p.objects.Find("obj"))->o_spriteindex, spr);
  EXPECT_EQ(p.constants.All(), (std::vector<model::CConstants::Constant>{{"SPEED", "4"}}));
  ASSERT_EQ(p.triggers.Count(), 1);
  EXPECT_EQ(p.triggers.Get(0)->i_condition, "true");
  EXPECT_EQ(p.extensions.names, QStringList()) << "the packages were not chosen";
}

// A small file's inner block, for damaging.
CStream Inner(const QString& file) {
  CStream whole;
  EXPECT_TRUE(whole.LoadFromFile(file));
  // Unwraps the outer block that WriteStreamC made, leaving the inner data to damage and pack
  // again.
  return whole.ReadStreamC();
}

QByteArray Packed(const CStream& inner) {
  CStream file;
  file.WriteStreamC(inner);
  return Bytes(file);
}

TEST_F(ResourceExport, DamagedAndForeignFilesChangeNothing) {
  CProject other;
  const int spr = Add(other, model::kKindSprites, "spr");
  AddObject(other, "obj", spr);
  AddScript(other, "s", "text", 100);
  other.constants.ReplaceAll({{"A", "1"}});
  const CStream inner = Inner(Export(other));
  const QByteArray body = Bytes(inner);

  // Overwrites four bytes at `at` with a 32-bit integer. Offset 0 is the version, and because the
  // boolean before the count also takes four bytes, offset 8 is the first part's slot count.
  const auto withInteger = [&body](qsizetype at, std::int32_t value) {
    QByteArray changed = body;
    std::memcpy(changed.data() + at, &value, 4);
    return changed;
  };
  // Version, then the first sprite slot: included, count, exists and name before its time.
  CStream before;
  before.WriteInteger(800);
  before.WriteBoolean(true);
  before.WriteInteger(1);
  before.WriteBoolean(true);
  before.WriteString("spr");
  CStream nan;
  nan.WriteReal(std::numeric_limits<double>::quiet_NaN());
  QByteArray nanTime = body;
  ASSERT_TRUE(nanTime.startsWith(Bytes(before)));
  // Replaces the 8-byte time that follows the name "spr" with NaN.
  std::memcpy(nanTime.data() + before.Size(), nan.Data(), 8);
  CStream deep;
  deep.WriteInteger(800);
  deep.WriteBoolean(false);
  deep.WriteInteger(1);
  deep.WriteBoolean(true);
  deep.WriteString("x");
  deep.WriteReal(0);
  // `kMaxTreeDepth` groups plus the leaf is one level deeper than a tree may be. The stream ends
  // right after the path, so the depth check must fail before the missing rest is noticed.
  deep.WriteString(QStringLiteral("/g").repeated(model::CResourceTree::kMaxTreeDepth) + "/x");
  deep.WriteInteger(0);

  const struct {
    const char* what;
    QByteArray file;
    QString message;
    const char* reason = nullptr;
  } cases[] = {
      {"an empty file", {}, kImportError},
      {"a project file", Bytes(behaviour::project_generator::ProjectGenerator(810, 1).Write()),
       kImportError},
      {"text", "#define s\r\nx = 1;\r\n", kImportError},
      {"a newer version",
       Packed(CStream(withInteger(0, 801).constData(), static_cast<std::size_t>(body.size()))),
       kNewer},
      {"an absurd slot count",
       Packed(
           CStream(withInteger(8, 0x7FFFFFFF).constData(), static_cast<std::size_t>(body.size()))),
       kImportError},
      {"a negative slot count",
       Packed(CStream(withInteger(8, -5).constData(), static_cast<std::size_t>(body.size()))),
       kImportError},
      {"a time that is no number",
       Packed(CStream(nanTime.constData(), static_cast<std::size_t>(nanTime.size()))),
       kImportError},
      {"a path deeper than a tree may be", Packed(deep), kImportError,
       "a tree path is deeper than a tree may be"},
      {"a bad block", Bytes(inner).left(200), kImportError},
      {"two sprites of one name", HandFile({.twoNamedAlike = true}), kImportError,
       "two resources of one kind have the same name"},
      {"a tree list that does not end as it should", HandFile({.treeEnd = 0}), kImportError,
       "a tree list does not end as it should"},
      {"a trigger listed under another name", HandFile({.triggerRecordName = "u"}), kImportError,
       "a trigger is listed under another name"},
  };
  CProject p;
  Add(p, model::kKindSprites, "mine");
  p.ClearChanged();
  const QByteArray dump = behaviour::DumpProject(p);
  const QString path = m_folder + "bad.vzres";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_ui.Clear();
    WriteWholeFile(path, c.file);
    // Each refused file shows exactly one message and gives the listed reason where there is one.
    // It leaves the project's dump and change flag as they were, and the file's bytes unchanged.
    EXPECT_FALSE(Import(p, path, EConflictRule::KeepBoth));
    EXPECT_EQ(m_ui.Messages(), QStringList{c.message});
    if (c.reason != nullptr) {
      EXPECT_EQ(m_reason, QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(behaviour::DumpProject(p), dump);
    EXPECT_FALSE(p.Changed());
    EXPECT_EQ(ReadWholeFile(path), c.file) << "the file is not touched";
  }
  // Cut anywhere, the file is refused whole.
  for (qsizetype cut = 0; cut < body.size(); cut += 1 + body.size() / 150) {
    WriteWholeFile(path, Packed(CStream(body.constData(), static_cast<std::size_t>(cut))));
    EXPECT_FALSE(Import(p, path, EConflictRule::KeepBoth)) << cut;
  }
  EXPECT_EQ(behaviour::DumpProject(p), dump);
  // The last refused import left a reason behind.
  EXPECT_FALSE(m_reason.isEmpty());
}

}  // namespace
}  // namespace shell
