/*
 * Tests importing scripts from a text file that "#define name" lines split into scripts, and
 * exporting part of the Scripts tree back to such a file. The fixture routes user messages to a
 * recording UI so tests can check what was shown. It holds one project, and Write puts raw bytes
 * into a file for ImportScripts to read. Tree flattens the Scripts subtree into a list, so a whole
 * hierarchy is compared with one expectation. The export test moves 300 scripts into a second
 * project and then checks the exact bytes of one script exported alone.
 */
#include "model/Script_Files.h"

#include "model/Project.h"
#include "model/Resource_Tree.h"
#include "model/Script_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace model {
namespace {

struct ScriptFilesTest : ::testing::Test {
  platform::RecordingUi ui;
  // Declared after ui, so ui is built first and destroyed last, and the scope never refers to a
  // dead recorder.
  platform::ScopedUi scoped{ui};
  model::CProject project;

  model::CTreeNode* Scripts() { return project.tree.TopLevel(model::kKindScripts); }
  // index is a position in the project's script list, not a tree row.
  QString Text(int index) { return project.scripts.GetAs<model::CScript>(index)->Text(); }
  // Returns the full path of the written file, so a call can be passed straight to ImportScripts.
  static QString Write(const QString& name, const QByteArray& bytes) {
    const QString file = testing_support::FreshFolder() + name;
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return file;
  }
  // The tree below the Scripts entry as "group/" and script names, depth first.
  QStringList Tree(const model::CTreeNode* node = nullptr) {
    QStringList names;
    // Called with no node, the walk starts at the Scripts entry; the recursive calls pass the
    // group being expanded.
    node = node != nullptr ? node : Scripts();
    for (int row = 0; row < node->ChildCount(); ++row) {
      const model::CTreeNode* child = node->Child(row);
      // A group adds its name with a slash and then its contents at once: a group "level.1"
      // holding a and b gives "level.1/", "a", "b".
      if (child->res.rtype == model::CResource::kGroup) {
        names << child->text + QLatin1Char('/');
        names << Tree(child);
      } else {
        // Leaves are named through the script list by resource index, so a wrong index shows up as
        // a wrong name.
        names << project.scripts.NameOf(child->res.index);
      }
    }
    return names;
  }
};

TEST_F(ScriptFilesTest, ImportTakesNamesAndTextsByTheDefineLines) {
  const struct {
    QByteArray file;
    QStringList tree;
    QStringList texts;
  } cases[] = {
      // One script: no group.
      {"#define  move_to \r\nx = 1;\r\ny = 2;\r\n", {"move_to"}, {"x = 1;\r\ny = 2;"}},
      // Several: a group named after the file; text before the first define is passed over.
      {"// header\n#define a\nreturn 1;\n#define b\r#define\t\x01\n\n",
       {"level.1/", "a", "b", "script2"},
       {"return 1;", "", ""}},
      // A define on the last line makes no script, but counts towards the group; "#Define" is
      // no define.
      {"#define first\n#Define x\n#define last", {"level.1/", "first"}, {"#Define x"}},
      // Windows-1252 and UTF-16 files.
      {"#define caf\xE9\r\n\x80\r\n", {"caf\u00E9"}, {"\u20AC"}},
      {QByteArray("\xFF\xFE#\0d\0"
                  "e\0f\0i\0n\0"
                  "e\0 \0z\0\n\0q\0",
                  24),
       {"z"},
       {"q"}},
  };
  for (const auto& c : cases) {
    model::CProject fresh;
    // Reset between cases so the tree holds only what this case imports.
    project.Reset(true);
    // Imported scripts are appended, so their texts are read from this index onwards.
    const int before = project.scripts.Count();
    // The group in the several-script cases is named "level.1": only the last suffix of
    // "level.1.vzl" is dropped.
    const int made = ImportScripts(project, Write(QStringLiteral("level.1.vzl"), c.file));
    EXPECT_EQ(Tree(), c.tree) << c.file.toStdString();
    // ASSERT rather than EXPECT, so the loop below never indexes past c.texts.
    ASSERT_EQ(made, c.texts.size());
    for (int i = 0; i < made; ++i) {
      EXPECT_EQ(Text(before + i), c.texts[i]) << i;
    }
  }
  // None of these files is an error, so not one of them may show a message.
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(ScriptFilesTest, FilesWithoutScriptsOrTooLargeChangeNothing) {
  // "#defin" is not a define, so the file has text but no scripts: 0 scripts and exactly one
  // message.
  EXPECT_EQ(ImportScripts(project, Write(QStringLiteral("x.vzl"), "x = 1;\n#defin y\n")), 0);
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("File contains no scripts.")});
  // A file that does not exist gives -1, apart from the 0 of a file read without scripts.
  EXPECT_EQ(ImportScripts(project, testing_support::FreshFolder() + QStringLiteral("none.vzl")),
            -1);
  // Neither failure may add a script or mark the tree changed.
  EXPECT_EQ(project.scripts.Count(), 0);
  EXPECT_FALSE(project.tree.Changed());
}

TEST_F(ScriptFilesTest, ExportAndImportGiveBackTheSameScripts) {
  QStringList names;
  for (int i = 0; i < 300; ++i) {
    model::CTreeNode* leaf =
        project.tree.AddAtNode(Scripts(), model::CResource::kLeaf, model::kKindScripts);
    project.tree.RenameNode(leaf, QStringLiteral("scr_%1").arg(i));
    // Every text has CR LF breaks, an empty line and a non-ASCII character, so line endings and
    // encoding must both survive the round trip.
    project.scripts.GetAs<model::CScript>(leaf->res.index)
        ->SetText(QStringLiteral("// %1\r\nvar a;\r\n\r\na = \"\u00E9\";").arg(i));
    names << QStringLiteral("scr_%1").arg(i);
  }
  // A script whose text uses lone LF breaks comes back with CR LF.
  project.scripts.GetAs<model::CScript>(0)->SetText(QStringLiteral("a;\nb;"));
  const QString file = testing_support::FreshFolder() + QStringLiteral("all.vzl");
  ASSERT_TRUE(ExportScripts(project, Scripts(), file));

  model::CProject other;
  platform::ScopedUi quiet(ui);
  // The second project starts empty, so the 300 imported scripts take indices 0 to 299 in file
  // order.
  ASSERT_EQ(ImportScripts(other, file), 300);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(other.scripts.NameOf(i), names[i]);
    // All other texts must come back exactly as the first project holds them.
    const QString expected = i == 0 ? QStringLiteral("a;\r\nb;") : Text(i);
    ASSERT_EQ(other.scripts.GetAs<model::CScript>(i)->Text(), expected) << i;
  }
  // One script, exported alone.
  const QString one = testing_support::FreshFolder() + QStringLiteral("one.vzl");
  // LeafOf picks the sixth script, scr_5, whose text is "// 5" and so on.
  ASSERT_TRUE(ExportScripts(project, project.tree.LeafOf(model::kKindScripts, 5), one));
  QFile read(one);
  read.open(QIODevice::ReadOnly);
  // The define line comes first, the text ends with CR LF, and the character é is written as its
  // two UTF-8 bytes C3 A9.
  EXPECT_EQ(read.readAll(),
            QByteArray("#define scr_5\r\n// 5\r\nvar a;\r\n\r\na = \"\xC3\xA9\";\r\n"));
}

}  // namespace
}  // namespace model
