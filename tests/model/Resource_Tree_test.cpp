/*
 * Tests CResourceTree, the Qt item model over a CProject's resource tree of top-level entries per
 * kind, groups and leaves whose res.index points into the project's resource lists. The fixture
 * installs a RecordingUi that supplies queued replies to prompts and records messages. It also
 * wraps the model in QAbstractItemModelTester, so each edit is also checked for consistent model
 * signals. The tests cover adding, duplicating, deleting, renaming, moving, drag and drop, sorting
 * and simple versus advanced visibility. They also cover the stored and executable section forms,
 * including older and malformed input written by hand through StoredTree, and the path strings
 * written for a kind and parsed back into groups.
 */
#include "model/Resource_Tree.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"

#include <QAbstractItemModelTester>
#include <QMimeData>

#include <gtest/gtest.h>

namespace model {
namespace {

// Lists only the direct children's texts, in order, without descending into groups.
QStringList Texts(const CTreeNode* node) {
  QStringList texts;
  for (int i = 0; i < node->ChildCount(); ++i) {
    texts << node->Child(i)->text;
  }
  return texts;
}

// Reads through the model interface, so entries hidden in simple mode are left out, just as a view
// would show them.
QStringList VisibleTopLevel(const CResourceTree& tree) {
  QStringList texts;
  for (int row = 0; row < tree.rowCount(); ++row) {
    texts << tree.data(tree.index(row, 0)).toString();
  }
  return texts;
}

// Every test runs its operations under Qt's model checker, which fails on any inconsistency
// between the tree and the signals its views rely on.
class ResourceTreeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the tester is attached only after the project and
  // the installed UI exist.
  ResourceTreeTest()
      : m_tester(&m_project.tree, QAbstractItemModelTester::FailureReportingMode::Fatal) {}

  CResourceTree& Tree() { return m_project.tree; }
  CTreeNode* Scripts() { return Tree().TopLevel(kKindScripts); }
  // A new leaf first gets a default name from its index; the rename gives it the test's name.
  CTreeNode* AddScript(CTreeNode* at, const QString& name) {
    CTreeNode* leaf = Tree().AddAtNode(at, CResource::kLeaf, kKindScripts);
    Tree().RenameNode(leaf, name);
    return leaf;
  }
  // Adding a group prompts for its name, so the reply must be queued before the call.
  CTreeNode* AddGroup(CTreeNode* at, const QString& name) {
    m_ui.ReplyText(name);
    return Tree().AddAtNode(at, CResource::kGroup, kKindScripts);
  }

  CProject m_project;
  platform::RecordingUi m_ui;
  // Keeps m_ui installed while the fixture lives, so the tree's prompts and messages reach it.
  platform::ScopedUi m_installed{m_ui};
  QAbstractItemModelTester m_tester;
};

// In advanced mode, which is the default, all twelve entries show; Game Information is a top-level
// leaf rather than an entry that holds children.
TEST_F(ResourceTreeTest, DefaultEntriesFollowTheMode) {
  EXPECT_EQ(VisibleTopLevel(Tree()),
            (QStringList{"Sprites", "Sounds", "Backgrounds", "Paths", "Scripts", "Fonts",
                         "Time Lines", "Objects", "Rooms", "Game Information",
                         "Global Game Settings", "Extension Packages"}));
  EXPECT_EQ(Tree().TopLevel(kKindGameInfo)->res.rtype, CResource::kLeaf);
  EXPECT_EQ(Tree().TopLevel(kKindSprites)->res.rtype, CResource::kTopLevel);

  // Simple mode hides Paths, Scripts, Fonts, Time Lines and Extension Packages; turning advanced
  // mode back on restores Scripts to its fifth row.
  Tree().SetAdvancedMode(false);
  EXPECT_EQ(VisibleTopLevel(Tree()),
            (QStringList{"Sprites", "Sounds", "Backgrounds", "Objects", "Rooms", "Game Information",
                         "Global Game Settings"}));
  EXPECT_FALSE(Tree().IsVisible(Scripts()));
  Tree().SetAdvancedMode(true);
  EXPECT_EQ(VisibleTopLevel(Tree())[4], QStringLiteral("Scripts"));
}

// A leaf added at the Scripts entry creates script resource 0 and takes its default name, script0.
TEST_F(ResourceTreeTest, AddingPlacesNodesAndAsksForGroupNames) {
  CTreeNode* first = Tree().AddAtNode(Scripts(), CResource::kLeaf, kKindScripts);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, QStringLiteral("script0"));
  EXPECT_EQ(first->res.index, 0);
  EXPECT_TRUE(Tree().Changed());

  m_ui.ReplyText(QStringLiteral("Enemies"));
  CTreeNode* group = Tree().AddAtNode(Scripts(), CResource::kGroup, kKindScripts);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(m_ui.History().back().text, QStringLiteral("Provide a name for the group:"));
  // A cancelled prompt (no text) makes no group and returns null.
  m_ui.ReplyText(std::nullopt);
  EXPECT_EQ(Tree().AddAtNode(Scripts(), CResource::kGroup, kKindScripts), nullptr);

  // Added at a leaf, the new node goes just before it.
  Tree().AddAtNode(first, CResource::kLeaf, kKindScripts);
  // script1 sits before script0 because it was added at that leaf, while Enemies stays after them.
  EXPECT_EQ(Texts(Scripts()), (QStringList{"script1", "script0", "Enemies"}));
  Tree().AddAtNode(group, CResource::kLeaf, kKindScripts);
  EXPECT_EQ(Texts(group), QStringList{"script2"});

  // The root kind cannot be added: a message is shown and null is returned, and no unexpected
  // prompt was raised.
  EXPECT_EQ(Tree().AddAtNode(Scripts(), CResource::kTopLevel, kKindScripts), nullptr);
  EXPECT_EQ(m_ui.Messages(), QStringList{"Internal Error: Cannot add root resources."});
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

// The copy is script resource 2, so it is named script2 and is inserted directly after a, ahead of
// b, with a deep copy of a's text.
TEST_F(ResourceTreeTest, DuplicateGoesRightAfterItsSource) {
  CTreeNode* a = AddScript(Scripts(), QStringLiteral("a"));
  AddScript(Scripts(), QStringLiteral("b"));
  m_project.scripts.GetAs<CScript>(a->res.index)->SetText(QStringLiteral("x = 1;"));
  CTreeNode* copy = Tree().DuplicateNode(a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Texts(Scripts()), (QStringList{"a", "script2", "b"}));
  EXPECT_EQ(m_project.scripts.GetAs<CScript>(copy->res.index)->Text(), QStringLiteral("x = 1;"));
  EXPECT_EQ(Tree().DuplicateNode(Scripts()), nullptr) << "top-level entries are not duplicated";
  EXPECT_EQ(Tree().DuplicateNode(Tree().TopLevel(kKindSettings)), nullptr);
}

// Deleting a group deletes every resource beneath it: inner (0) and deep (1) are gone while outer
// (2) remains, and top-level entries and Game Information cannot be deleted.
TEST_F(ResourceTreeTest, DeletingAGroupDeletesEverythingInIt) {
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("g"));
  AddScript(group, QStringLiteral("inner"));
  CTreeNode* sub = AddGroup(group, QStringLiteral("sub"));
  AddScript(sub, QStringLiteral("deep"));
  AddScript(Scripts(), QStringLiteral("outer"));

  EXPECT_TRUE(Tree().DeleteNode(group));
  EXPECT_EQ(Texts(Scripts()), QStringList{"outer"});
  EXPECT_FALSE(m_project.scripts.Exists(0));
  EXPECT_FALSE(m_project.scripts.Exists(1));
  EXPECT_TRUE(m_project.scripts.Exists(2));
  EXPECT_FALSE(Tree().DeleteNode(Scripts()));
  EXPECT_FALSE(Tree().DeleteNode(Tree().TopLevel(kKindGameInfo)));
}

// Renaming to the current text returns false and raises no changed flag.
TEST_F(ResourceTreeTest, RenamingToTheSameTextChangesNothing) {
  CTreeNode* leaf = AddScript(Scripts(), QStringLiteral("scr_a"));
  Tree().SetChanged(false);
  m_project.scripts.SetChanged(false);
  EXPECT_FALSE(Tree().RenameNode(leaf, QStringLiteral("scr_a")));
  EXPECT_FALSE(Tree().Changed());

  // Editing through setData renames the node and the script's list name, and both the tree and the
  // list become changed.
  const QModelIndex index = Tree().IndexOf(leaf);
  EXPECT_TRUE(Tree().setData(index, QStringLiteral("scr_b")));
  EXPECT_EQ(m_project.scripts.NameOf(leaf->res.index), QStringLiteral("scr_b"));
  EXPECT_TRUE(Tree().Changed());
  EXPECT_TRUE(m_project.scripts.Changed());
  // Top-level entries refuse renaming and are not editable in views, while leaves are editable.
  EXPECT_FALSE(Tree().RenameNode(Scripts(), QStringLiteral("Code")));
  EXPECT_FALSE(Tree().flags(Tree().IndexOf(Scripts())).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(Tree().flags(index).testFlag(Qt::ItemIsEditable));
}

// The third argument says whether the drop lands in the upper half of the target: onto the Scripts
// entry c goes first; onto a group a goes last; onto leaf i, the upper half puts b before it and
// the lower half puts c after it.
TEST_F(ResourceTreeTest, MovesFollowTheDropRules) {
  CTreeNode* a = AddScript(Scripts(), QStringLiteral("a"));
  CTreeNode* b = AddScript(Scripts(), QStringLiteral("b"));
  CTreeNode* c = AddScript(Scripts(), QStringLiteral("c"));
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("g"));
  CTreeNode* inner = AddScript(group, QStringLiteral("i"));

  EXPECT_TRUE(Tree().MoveNode(c, Scripts(), false));
  EXPECT_EQ(Texts(Scripts()), (QStringList{"c", "a", "b", "g"})) << "onto the entry: first child";
  EXPECT_TRUE(Tree().MoveNode(a, group, true));
  EXPECT_EQ(Texts(group), (QStringList{"i", "a"})) << "onto a group: last child";
  EXPECT_TRUE(Tree().MoveNode(b, inner, true));
  EXPECT_EQ(Texts(group), (QStringList{"b", "i", "a"})) << "upper half: before";
  EXPECT_TRUE(Tree().MoveNode(c, inner, false));
  EXPECT_EQ(Texts(group), (QStringList{"b", "i", "c", "a"})) << "lower half: after";

  // Each refused move below must leave the changed flag down.
  Tree().SetChanged(false);
  EXPECT_FALSE(Tree().MoveNode(group, inner, true)) << "into its own subtree";
  EXPECT_FALSE(Tree().MoveNode(Scripts(), group, true)) << "top-level entries stay";
  EXPECT_FALSE(Tree().MoveNode(inner, Tree().TopLevel(kKindSprites), true)) << "another kind";
  EXPECT_FALSE(Tree().Changed());
}

// View drops pass a row: a row means "before that row", a row past the end means "after the last",
// and -1 means onto the parent.
TEST_F(ResourceTreeTest, DragAndDropInAViewFollowsTheSameRules) {
  CTreeNode* a = AddScript(Scripts(), QStringLiteral("a"));
  AddScript(Scripts(), QStringLiteral("b"));
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("g"));
  const QModelIndex scripts = Tree().IndexOf(Scripts());
  const auto drag = [this](CTreeNode* node) {
    return std::unique_ptr<QMimeData>(Tree().mimeData({Tree().IndexOf(node)}));
  };

  // Between rows: before the row below.
  auto data = drag(group);
  // Dropping g at row 1 of Scripts puts it before b; the test expects dropMimeData to report false
  // while the order still changes.
  ASSERT_TRUE(Tree().canDropMimeData(data.get(), Qt::MoveAction, 1, 0, scripts));
  EXPECT_FALSE(Tree().dropMimeData(data.get(), Qt::MoveAction, 1, 0, scripts));
  EXPECT_EQ(Texts(Scripts()), (QStringList{"a", "g", "b"}));
  // Past the last row: after it.
  data = drag(a);
  // Row 3 is past the last of three rows, so a goes to the end.
  Tree().dropMimeData(data.get(), Qt::MoveAction, 3, 0, scripts);
  EXPECT_EQ(Texts(Scripts()), (QStringList{"g", "b", "a"}));
  // Onto a group: its last child.
  data = drag(a);
  Tree().dropMimeData(data.get(), Qt::MoveAction, -1, 0, Tree().IndexOf(group));
  EXPECT_EQ(Texts(group), QStringList{"a"});

  data = drag(a);
  // A script may not be dropped under the Sprites entry, and a group may be dropped neither onto
  // itself nor into its own subtree.
  EXPECT_FALSE(Tree().canDropMimeData(data.get(), Qt::MoveAction, -1, 0,
                                      Tree().IndexOf(Tree().TopLevel(kKindSprites))));
  data = drag(group);
  EXPECT_FALSE(Tree().canDropMimeData(data.get(), Qt::MoveAction, -1, 0, Tree().IndexOf(group)))
      << "onto itself";
  EXPECT_FALSE(Tree().canDropMimeData(data.get(), Qt::MoveAction, 0, 0, Tree().IndexOf(group)))
      << "into its own subtree";
  // Top-level entries produce no drag data.
  EXPECT_EQ(Tree().mimeData({scripts}), nullptr) << "top-level entries are not dragged";
  // A payload of the tree's own mime type that the tree did not produce is refused.
  QMimeData foreign;
  foreign.setData(Tree().mimeTypes().first(), QByteArray::number(quintptr{12345}));
  EXPECT_FALSE(Tree().canDropMimeData(&foreign, Qt::MoveAction, -1, 0, scripts));
}

// Only the direct children of Scripts are sorted; the test pins a first and the group m last,
// keeps both b and B, and leaves the group's z, y order untouched.
TEST_F(ResourceTreeTest, SortIsCaseSensitiveAndNotRecursive) {
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("m"));
  AddScript(group, QStringLiteral("z"));
  AddScript(group, QStringLiteral("y"));
  AddScript(Scripts(), QStringLiteral("b"));
  AddScript(Scripts(), QStringLiteral("B"));
  AddScript(Scripts(), QStringLiteral("a"));
  Tree().SortChildren(Scripts());
  const QStringList sorted = Texts(Scripts());
  EXPECT_EQ(sorted.first(), QStringLiteral("a"));
  EXPECT_EQ(sorted.last(), QStringLiteral("m"));
  EXPECT_TRUE(sorted.indexOf(QStringLiteral("b")) != -1 &&
              sorted.indexOf(QStringLiteral("B")) != -1);
  EXPECT_EQ(Texts(group), (QStringList{"z", "y"}));
}

// A tree in its stored form, written by hand so that the reader is checked against the layout
// rather than against our own writer.
class StoredTree {
 public:
  explicit StoredTree(std::int32_t version, std::vector<std::int32_t> order = {}) {
    m_stream.WriteInteger(version);
    m_stream.WriteInteger(static_cast<std::int32_t>(order.size()));
    for (const std::int32_t room : order) {
      m_stream.WriteInteger(room);
    }
  }
  StoredTree& Node(std::int32_t rtype, std::int32_t rkind, std::int32_t index, const QString& text,
                   std::int32_t children) {
    m_stream.WriteInteger(rtype);
    m_stream.WriteInteger(rkind);
    m_stream.WriteInteger(index);
    m_stream.WriteString(text);
    m_stream.WriteInteger(children);
    return *this;
  }
  // Writes an empty top-level entry for a kind, captioned with the kind's caption.
  StoredTree& Entry(int kind) { return Node(CResource::kTopLevel, kind, 0, KindCaption(kind), 0); }
  CStream& Stream() {
    m_stream.SetPosition(0);
    return m_stream;
  }

 private:
  CStream m_stream;
};

// The stored order 9, 9, 9 is not kept: reading rebuilds it from the room leaves in depth-first
// order, room5, room3 (inside bonus), then title, giving 5, 3, 0.
TEST_F(ResourceTreeTest, RoomOrderIsDepthFirst) {
  StoredTree stored(700, {9, 9, 9});
  for (const int kind : {kKindSprites, kKindSounds, kKindBackgrounds, kKindPaths, kKindScripts,
                         kKindFonts, kKindTimeLines, kKindObjects}) {
    stored.Entry(kind);
  }
  stored.Node(CResource::kTopLevel, kKindRooms, 0, QStringLiteral("Rooms"), 2)
      .Node(CResource::kGroup, kKindRooms, 0, QStringLiteral("levels"), 2)
      .Node(CResource::kLeaf, kKindRooms, 5, QStringLiteral("room5"), 0)
      .Node(CResource::kGroup, kKindRooms, 0, QStringLiteral("bonus"), 1)
      .Node(CResource::kLeaf, kKindRooms, 3, QStringLiteral("room3"), 0)
      .Node(CResource::kLeaf, kKindRooms, 0, QStringLiteral("title"), 0)
      .Node(CResource::kLeaf, kKindGameInfo, 0, QStringLiteral("Game Information"), 0)
      .Node(CResource::kLeaf, kKindSettings, 0, QStringLiteral("Settings (old)"), 0)
      .Node(CResource::kLeaf, kKindExtensions, 0, QStringLiteral("Extension Packages"), 0);
  ASSERT_TRUE(Tree().ReadSection(stored.Stream()));
  EXPECT_EQ(Tree().RoomOrder(), (std::vector<std::int32_t>{5, 3, 0}));
  // A stale Settings caption is replaced with the current one, and loading leaves the tree
  // unchanged.
  EXPECT_EQ(Tree().TopLevel(kKindSettings)->text, QStringLiteral("Global Game Settings"));
  EXPECT_FALSE(Tree().Changed());

  // The executable form is just version 700, count 3, and the three room indices.
  CStream exe;
  Tree().WriteSection(exe, true);
  exe.SetPosition(0);
  EXPECT_EQ(exe.ReadInteger(), 700);
  EXPECT_EQ(exe.ReadInteger(), 3);
  EXPECT_EQ(exe.ReadInteger(), 5);
  EXPECT_EQ(exe.ReadInteger(), 3);
  EXPECT_EQ(exe.ReadInteger(), 0);
  EXPECT_EQ(exe.Remaining(), 0u) << "the executable form holds the room order alone";
}

// This older layout stores a Data Files entry where Fonts now sits; after reading, Fonts is empty
// with its own caption, an Extension Packages entry exists, and the Scripts child survives.
TEST_F(ResourceTreeTest, OlderTreesGetFreshFontsAndExtensionEntries) {
  StoredTree stored(530);
  for (const int kind : {kKindSprites, kKindSounds, kKindBackgrounds, kKindPaths}) {
    stored.Entry(kind);
  }
  stored.Node(CResource::kTopLevel, kKindScripts, 0, QStringLiteral("Scripts"), 1)
      .Node(CResource::kLeaf, kKindScripts, 0, QStringLiteral("scr"), 0)
      .Node(CResource::kTopLevel, 5, 0, QStringLiteral("Data Files"), 1)
      .Node(CResource::kLeaf, 5, 0, QStringLiteral("music"), 0);
  for (const int kind : {kKindTimeLines, kKindObjects, kKindRooms}) {
    stored.Entry(kind);
  }
  stored.Node(CResource::kLeaf, kKindGameInfo, 0, QStringLiteral("Game Information"), 0)
      .Node(CResource::kLeaf, kKindSettings, 0, QStringLiteral("Global Game Settings"), 0);
  // Reading in simple mode still applies the mode's visibility to the new entries.
  Tree().SetAdvancedMode(false);
  ASSERT_TRUE(Tree().ReadSection(stored.Stream()));

  EXPECT_EQ(Tree().TopLevel(kKindFonts)->ChildCount(), 0);
  EXPECT_EQ(Tree().TopLevel(kKindFonts)->text, QStringLiteral("Fonts"));
  EXPECT_NE(Tree().TopLevel(kKindExtensions), nullptr);
  EXPECT_FALSE(Tree().IsVisible(Scripts())) << "simple mode hides scripts";
  Tree().SetAdvancedMode(true);
  EXPECT_TRUE(Tree().IsVisible(Scripts()));
  EXPECT_EQ(Texts(Scripts()), QStringList{"scr"});
}

// An entry takes the kind of the position it is stored in, so the first entry becomes Sprites with
// its child, and the real Sounds entry stays empty.
TEST_F(ResourceTreeTest, AnEntryStoredUnderAnotherKindTakesTheKindOfItsPlace) {
  StoredTree stored(700);
  stored.Node(CResource::kTopLevel, kKindSounds, 0, QStringLiteral("Sprites"), 1)
      .Node(CResource::kLeaf, kKindSprites, 0, QStringLiteral("spr"), 0);
  for (const int kind : {kKindSounds, kKindBackgrounds, kKindPaths, kKindScripts, kKindFonts,
                         kKindTimeLines, kKindObjects, kKindRooms}) {
    stored.Entry(kind);
  }
  stored.Node(CResource::kLeaf, kKindGameInfo, 0, QStringLiteral("Game Information"), 0)
      .Node(CResource::kLeaf, kKindSettings, 0, QStringLiteral("Global Game Settings"), 0)
      .Node(CResource::kLeaf, kKindExtensions, 0, QStringLiteral("Extension Packages"), 0);
  ASSERT_TRUE(Tree().ReadSection(stored.Stream()));
  ASSERT_NE(Tree().TopLevel(kKindSprites), nullptr);
  EXPECT_EQ(Texts(Tree().TopLevel(kKindSprites)), QStringList{"spr"});
  EXPECT_EQ(Tree().TopLevel(kKindSounds)->ChildCount(), 0);

  // Writing the corrected tree and reading it into a fresh project keeps spr under Sprites.
  CStream written;
  Tree().WriteSection(written, false);
  CProject other;
  written.SetPosition(0);
  ASSERT_TRUE(other.tree.ReadSection(written));
  EXPECT_EQ(Texts(other.tree.TopLevel(kKindSprites)), QStringList{"spr"}) << "nothing lost";
}

// The round trip keeps group structure, order and each leaf's resource index: a in g is 0, and b
// is 1.
TEST_F(ResourceTreeTest, StoredFormRoundTrips) {
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("g"));
  AddScript(group, QStringLiteral("a"));
  AddScript(Scripts(), QStringLiteral("b"));
  CStream stream;
  Tree().WriteSection(stream, false);

  CProject other;
  stream.SetPosition(0);
  ASSERT_TRUE(other.tree.ReadSection(stream));
  EXPECT_EQ(stream.Remaining(), 0u);
  const CTreeNode* scripts = other.tree.TopLevel(kKindScripts);
  EXPECT_EQ(Texts(scripts), (QStringList{"g", "b"}));
  EXPECT_EQ(Texts(scripts->Child(0)), QStringList{"a"});
  EXPECT_EQ(scripts->Child(0)->Child(0)->res.index, 0);
  EXPECT_EQ(scripts->Child(1)->res.index, 1);
}

// Reading refuses a nesting deeper than kMaxTreeDepth, a negative child count and an unknown
// version.
TEST_F(ResourceTreeTest, HostileTreesAreRefused) {
  const auto nested = [](int depth) {
    StoredTree stored(700);
    stored.Node(CResource::kTopLevel, kKindSprites, 0, QStringLiteral("Sprites"), 1);
    for (int i = 0; i < depth; ++i) {
      stored.Node(CResource::kGroup, kKindSprites, 0, QStringLiteral("g"), 1);
    }
    stored.Node(CResource::kLeaf, kKindSprites, 0, QStringLiteral("s"), 0);
    return stored;
  };
  StoredTree deep = nested(100000);
  EXPECT_FALSE(Tree().ReadSection(deep.Stream()));

  StoredTree negative(700);
  negative.Node(CResource::kTopLevel, kKindSprites, 0, QStringLiteral("Sprites"), -1);
  EXPECT_FALSE(Tree().ReadSection(negative.Stream()));

  StoredTree wrongVersion(701);
  EXPECT_FALSE(Tree().ReadSection(wrongVersion.Stream()));
  // After the refusals the tree still has its twelve default top-level entries.
  EXPECT_EQ(VisibleTopLevel(Tree()).size(), 12) << "a refused tree leaves the old one";
}

// Each leaf is written as a path from the entry, with '/' and '\' in names escaped by a backslash,
// followed by its index; an empty path with -1 ends the list.
TEST_F(ResourceTreeTest, PathsEscapeSlashesAndCreateGroups) {
  CTreeNode* group = AddGroup(Scripts(), QStringLiteral("grp"));
  AddScript(group, QStringLiteral("a/b"));
  AddScript(Scripts(), QStringLiteral("back\\slash"));
  CStream paths;
  Tree().WritePaths(paths, kKindScripts);
  paths.SetPosition(0);
  EXPECT_EQ(paths.ReadString(), QStringLiteral("/grp/a\\/b"));
  EXPECT_EQ(paths.ReadInteger(), 0);
  EXPECT_EQ(paths.ReadString(), QStringLiteral("/back\\\\slash"));
  EXPECT_EQ(paths.ReadInteger(), 1);
  EXPECT_EQ(paths.ReadString(), QString());
  EXPECT_EQ(paths.ReadInteger(), -1);

  CProject other;
  CTreeNode* scripts = other.tree.TopLevel(kKindScripts);
  // Parsing undoes the escape, so "/a\/b" is one leaf named a/b directly under Scripts.
  CTreeNode* slash = other.tree.CreateFromPath(scripts, kKindScripts, QStringLiteral("/a\\/b"));
  ASSERT_NE(slash, nullptr);
  EXPECT_EQ(slash->text, QStringLiteral("a/b"));
  EXPECT_EQ(slash->Parent(), scripts);

  // Missing groups on the path are created, and existing ones are reused by the second path.
  CTreeNode* x = other.tree.CreateFromPath(scripts, kKindScripts, QStringLiteral("/grp/sub/x"));
  CTreeNode* y = other.tree.CreateFromPath(scripts, kKindScripts, QStringLiteral("/grp/sub/y"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->text, QStringLiteral("x"));
  EXPECT_EQ(x->Parent()->text, QStringLiteral("sub"));
  EXPECT_EQ(x->Parent()->Parent()->text, QStringLiteral("grp"));
  EXPECT_EQ(y->Parent(), x->Parent()) << "existing groups are reused";
  EXPECT_EQ(CResourceTree::PathOf(y), QStringLiteral("/grp/sub/y"));
  // A path without a leading slash is refused.
  EXPECT_EQ(other.tree.CreateFromPath(scripts, kKindScripts, QStringLiteral("no-slash")), nullptr);
  // The reader refuses trees deeper than this, so a project holding one could not be read back.
  const QString deepest = QStringLiteral("/g").repeated(CResourceTree::kMaxTreeDepth - 1) + "/x";
  CTreeNode* deep = other.tree.CreateFromPath(scripts, kKindScripts, deepest);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(CResourceTree::DepthOf(deep), CResourceTree::kMaxTreeDepth);
  const int resources = other.scripts.Count();
  EXPECT_EQ(other.tree.CreateFromPath(scripts, kKindScripts, "/g" + deepest), nullptr);
  EXPECT_EQ(other.scripts.Count(), resources) << "nothing made";

  // A kind with no leaves, such as Game Information, writes only the end marker.
  CStream single;
  Tree().WritePaths(single, kKindGameInfo);
  single.SetPosition(0);
  EXPECT_EQ(single.ReadString(), QString());
  EXPECT_EQ(single.ReadInteger(), -1);
}

}  // namespace
}  // namespace model
