/*
 * Tests the main window's logic: title text, the recent-file list, choosing a file at startup,
 * keeping editor windows inside the area, enabling tree commands, and CMainLogic's flows for new,
 * open, save, drop, mode change, find and delete. A RecordingUi installed through ScopedUi
 * replaces the dialogs: tests queue replies (ReplyText, ReplyAnswer, ReplyYesNo) before a call and
 * read Questions, Messages and History afterwards. VorzelLogicTest saves two empty projects in
 * fresh folders, opens one and adds an unsaved script, so every road away from it must first ask
 * whether to save. Hooks count close-all calls, record the mode change and capture the node that
 * is shown.
 */
#include "shell/Vorzel_Logic.h"

#include "model/Project.h"
#include "model/Project_File.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>

namespace shell {
namespace {

using platform::Ui;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The texts must match the questions asked exactly, because the first question is compared as a
// string.
const QString kSaveQuestion = QStringLiteral("Game has been changed. Save Changes?");
const QString kModeSaveQuestion = QStringLiteral(
    "The game will be closed before changing the mode. Do you want to save the changes?");

TEST(VorzelTitle, FollowsFileChangesAndMode) {
  const struct {
    const char* file;
    bool changed;
    bool advanced;
    const char* title;
  } cases[] = {
      {"", false, true, "<new game> - Vorzel 8.2"},
      {"", true, false, "<new game>* - Vorzel 8.2 (Noob Mode)"},
      {"/home/u/games/my game.vz81", false, true, "my game.vz81 - Vorzel 8.2"},
      {"C:\\old\\x.vzk", true, true, "x.vzk* - Vorzel 8.2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleText(QString::fromUtf8(c.file), c.changed, c.advanced),
              QString::fromUtf8(c.title))
        << c.file;
  }
}

// Slots without a name stay as empty QStrings, so Names({}) gives a list with every slot empty.
std::array<QString, platform::kRecentCount> Names(std::initializer_list<const char*> names) {
  std::array<QString, platform::kRecentCount> result;
  std::size_t i = 0;
  for (const char* name : names) {
    result[i++] = QString::fromUtf8(name);
  }
  return result;
}

TEST(VorzelRecent, AddRemoveAndCaptions) {
  platform::Preferences prefs;
  prefs.Recent = Names({"a", "b", "c", "d", "e", "f", "g", "h"});
  // An entry already in the list moves to the front without being repeated. In the full
  // eight-entry list, a new name pushes the last one ("h") off the end.
  platform::AddMostRecent(prefs.Recent, QStringLiteral("f"));
  EXPECT_EQ(prefs.Recent, Names({"f", "a", "b", "c", "d", "e", "g", "h"}));
  platform::AddMostRecent(prefs.Recent, QStringLiteral("new"));
  EXPECT_EQ(prefs.Recent, Names({"new", "f", "a", "b", "c", "d", "e", "g"}));

  // Removing index 2 moves the later entries up and leaves an empty slot at the end. Indexes 8 and
  // -1 change nothing.
  RemoveRecent(prefs, 2);
  EXPECT_EQ(prefs.Recent, Names({"new", "f", "b", "c", "d", "e", "g", ""}));
  RemoveRecent(prefs, 8);
  RemoveRecent(prefs, -1);
  EXPECT_EQ(prefs.Recent, Names({"new", "f", "b", "c", "d", "e", "g", ""}));

  model::CProject project;
  CMainLogic logic(project, prefs);
  logic.ClearRecent();
  EXPECT_EQ(prefs.Recent, Names({}));

  // The caption is '&', the 1-based position, a space and the bare file name: index 0 gives "&1"
  // and index 7 gives "&8".
  EXPECT_EQ(RecentCaption(0, QStringLiteral("/games/a b.vz81")), QStringLiteral("&1 a b.vz81"));
  EXPECT_EQ(RecentCaption(7, QStringLiteral("C:\\x\\y.vzk")), QStringLiteral("&8 y.vzk"));
}

TEST(VorzelStartup, ChoosesTheFileToOpen) {
  // Only "/there.vz81" counts as existing, so the last case can check a recent file that has gone.
  const auto exists = [](const QString& name) { return name == QStringLiteral("/there.vz81"); };
  platform::Preferences prefs;
  prefs.Recent[0] = QStringLiteral("/there.vz81");
  prefs.LoadLast = false;
  // With LoadLast off and no arguments, no file is opened.
  EXPECT_EQ(StartupFileName({}, prefs, exists), QString());
  prefs.LoadLast = true;
  EXPECT_EQ(StartupFileName({}, prefs, exists), QStringLiteral("/there.vz81"));
  // Arguments win over LoadLast, and a path split at its blanks is put back together.
  EXPECT_EQ(
      StartupFileName({QStringLiteral("C:\\My"), QStringLiteral("Games\\a.vz81")}, prefs, exists),
      QStringLiteral("C:\\My Games\\a.vz81"));
  prefs.Recent[0] = QStringLiteral("/gone.vz81");
  // A most recent file that no longer exists gives no file, not a path that cannot be opened.
  EXPECT_EQ(StartupFileName({}, prefs, exists), QString());
}

TEST(VorzelStartup, LoadLastWithAMissingFileGivesANewProjectSilently) {
  platform::RecordingUi ui;
  platform::ScopedUi installed(ui);
  platform::Preferences prefs;
  prefs.LoadLast = true;
  prefs.Recent[0] = FreshFolder() + QStringLiteral("deleted.vz81");
  model::CProject project;
  // A script is added first, so the new project that replaces the project can be seen by its
  // script count dropping to 0.
  project.tree.AddAtNode(project.tree.TopLevel(model::kKindScripts), 3, model::kKindScripts);
  CMainLogic logic(project, prefs);
  logic.OpenAtStart({});
  EXPECT_TRUE(logic.FileName().isEmpty());
  EXPECT_EQ(project.scripts.Count(), 0);
  // An empty history means no message and no question: the missing file is passed over silently.
  EXPECT_TRUE(ui.History().empty());
}

TEST(VorzelGeometry, CorrectMDIPositionKeepsEditorsInside) {
  const struct {
    QPoint position;
    QSize size;
    QPoint expected;
  } cases[] = {
      {{10, 20}, {100, 100}, {10, 20}},      // fits
      {{500, 20}, {200, 100}, {292, 20}},    // 500 + 200 > 500 - 8
      {{10, 380}, {100, 100}, {10, 292}},    // too low
      {{50, 50}, {600, 500}, {0, 0}},        // larger than the area: never negative
      {{292, 292}, {200, 100}, {292, 292}},  // exactly on the margin
  };
  for (const auto& c : cases) {
    // In a 500 x 400 area with an 8-pixel margin, x is limited to 500 - 200 - 8 = 292 and y to 400
    // - 100 - 8 = 292. When the window is larger than the area, the result is clamped to 0.
    EXPECT_EQ(CorrectMDIPosition(c.position, c.size, {500, 400}), c.expected)
        << c.position.x() << "," << c.position.y();
  }
}

TEST(VorzelTreeCommands, EnablingAndCaptionsPerSelectedNode) {
  const struct {
    int rtype;
    int rkind;
    RKindSupport support;
    // create, group, duplicate, delete/rename, properties, sort, export visible
    std::array<bool, 7> enabled;
    const char* create;
    const char* group;
  } cases[] = {
      {-1, -1, {}, {false, false, false, false, false, false, false}, "Insert ", "Insert Group"},
      {1, 2, {}, {true, true, false, false, false, true, false}, "Create Sprite", "Create Group"},
      {2,
       12,
       {},
       {true, true, false, true, false, true, false},
       "Create Time Line",
       "Create Group"},
      {3, 4, {}, {true, true, true, true, true, false, false}, "Insert Room", "Insert Group"},
      // Properties on a kind without its window says so rather than doing nothing.
      {3,
       7,
       {true, false},
       {true, true, true, true, true, false, true},
       "Insert Script",
       "Insert Group"},
      {1,
       1,
       {false, false},
       {false, true, false, false, false, true, false},
       "Create Object",
       "Create Group"},
      {3, 11, {}, {false, false, false, false, true, false, false}, "Insert ", "Insert Group"},
      {3,
       10,
       {true, false},
       {false, false, false, false, true, false, false},
       "Insert ",
       "Insert Group"},
  };
  for (const auto& c : cases) {
    // rtype and rkind come from the selected node (-1/-1 when nothing is selected), and the
    // support value is passed through as given in each case.
    const RTreeCommands commands = TreeCommandsFor(c.rtype, c.rkind, c.support);
    // Delete and rename share one column, because they are checked separately to always agree.
    const std::array<bool, 7> enabled{commands.create,       commands.createGroup,
                                      commands.duplicate,    commands.remove && commands.rename,
                                      commands.properties,   commands.sort,
                                      commands.exportVisible};
    EXPECT_EQ(enabled, c.enabled) << c.rtype << "/" << c.rkind;
    EXPECT_EQ(commands.remove, commands.rename);
    EXPECT_EQ(commands.createCaption, QString::fromUtf8(c.create));
    EXPECT_EQ(commands.createGroupCaption, QString::fromUtf8(c.group));
  }
  // The export caption depends on the node type: 1 exports all, 2 a group, and 3 the selected
  // script.
  EXPECT_EQ(TreeCommandsFor(1, 7).exportCaption, QStringLiteral("Export All Scripts..."));
  EXPECT_EQ(EditorMissingText(model::kKindSprites),
            QStringLiteral("The sprite editor is not available yet."));
  EXPECT_EQ(EditorMissingText(model::kKindTimeLines),
            QStringLiteral("The time line editor is not available yet."));
  EXPECT_EQ(EditorMissingText(model::kKindGameInfo),
            QStringLiteral("The game information editor is not available yet."));
  EXPECT_EQ(TreeCommandsFor(2, 7).exportCaption, QStringLiteral("Export Group of Scripts..."));
  EXPECT_EQ(TreeCommandsFor(3, 7).exportCaption, QStringLiteral("Export Selected Script..."));
}

// A project on disk that the logic has open, with one unsaved script added, and a second
// project file to go to.
class VorzelLogicTest : public ::testing::Test {
 public:
  // Also called again on each round of SaveQuestionOnEveryRoad to return to the same starting
  // state.
  void SetUp() override {
    m_ownFolder = FreshFolder();
    m_own = m_ownFolder + QStringLiteral("own.vz81");
    m_other = FreshFolder() + QStringLiteral("other.vz81");
    model::CProject fresh;
    ASSERT_TRUE(model::SaveProject(m_own, fresh, {}, {}));
    ASSERT_TRUE(model::SaveProject(m_other, fresh, {}, {}));
    m_logic.OpenAtStart({m_own});
    ASSERT_EQ(m_logic.FileName(), m_own);
    // The script is added after opening, so the project is changed and has one unsaved script.
    AddScript();
    // Recent and the UI log are cleared after the open, so each test starts with both empty.
    m_prefs.Recent = {};
    m_ui.Clear();
  }

  void AddScript() {
    m_project.tree.AddAtNode(m_project.tree.TopLevel(model::kKindScripts), 3, model::kKindScripts);
  }

  // The open project is the one with the unsaved script, untouched.
  bool Kept() const {
    // True only if the same file is still open with its one unsaved script and changes still
    // pending.
    return m_logic.FileName() == m_own && m_project.scripts.Count() == 1 && m_project.Changed();
  }

  platform::RecordingUi m_ui;
  // Declared after m_ui, so it is installed once m_ui exists and removed before m_ui is destroyed.
  platform::ScopedUi m_installed{m_ui};
  platform::Preferences m_prefs;
  model::CProject m_project;
  int m_closeAll = 0;
  bool m_modeChanged = false;
  bool m_allowed = false;
  model::CTreeNode* m_shown = nullptr;
  // Declared after m_project and m_prefs, which it keeps references to, so both are built first.
  // The hooks count close-all calls, record the mode change, leave the third slot empty and
  // capture the shown node.
  CMainLogic m_logic{m_project, m_prefs,
                     CMainLogic::Hooks{[this] { ++m_closeAll; },
                                       [this] { m_modeChanged = true; },
                                       {},
                                       [this](model::CTreeNode* node) { m_shown = node; }}};
  QString m_ownFolder;
  QString m_own;
  QString m_other;
};

TEST_F(VorzelLogicTest, SaveQuestionOnEveryRoad) {
  enum class Reply { SaveOk, SaveFails, No, Cancel };
  struct Road {
    const char* name;
    std::function<void(VorzelLogicTest&)> run;
    // Tells whether the road reached its end: the new file is open, the close was allowed, or the
    // mode changed.
    std::function<bool(VorzelLogicTest&)> wentOn;
    QString question;
  };
  const Road roads[] = {
      {"new", [](VorzelLogicTest& t) { t.m_logic.New(); },
       [](VorzelLogicTest& t) {
         return t.m_logic.FileName().isEmpty() && t.m_project.scripts.Count() == 0;
       },
       kSaveQuestion},
      {"open",
       [](VorzelLogicTest& t) {
         t.m_ui.ReplyText(t.m_other);
         t.m_logic.Open();
       },
       [](VorzelLogicTest& t) { return t.m_logic.FileName() == t.m_other; }, kSaveQuestion},
      {"recent",
       [](VorzelLogicTest& t) {
         t.m_prefs.Recent[3] = t.m_other;
         t.m_logic.OpenRecent(3);
       },
       [](VorzelLogicTest& t) {
         return t.m_logic.FileName() == t.m_other && t.m_prefs.Recent[0] == t.m_other;
       },
       kSaveQuestion},
      {"drop",
       [](VorzelLogicTest& t) {
         // The mp3 is not a project and is skipped; only the second file is loaded.
         t.m_logic.DropFiles({QStringLiteral("/x/song.mp3"), t.m_other});
       },
       [](VorzelLogicTest& t) { return t.m_logic.FileName() == t.m_other; }, kSaveQuestion},
      {"close", [](VorzelLogicTest& t) { t.m_allowed = t.m_logic.AskSaveChanges(); },
       [](VorzelLogicTest& t) { return t.m_allowed; }, kSaveQuestion},
      {"mode", [](VorzelLogicTest& t) { t.m_logic.ChangeMode(); },
       [](VorzelLogicTest& t) {
         // The fixture starts in advanced mode, so a mode change must leave it off with no file
         // open.
         return t.m_modeChanged && !t.m_prefs.Advanced && t.m_logic.FileName().isEmpty();
       },
       kModeSaveQuestion},
  };
  const struct {
    Reply reply;
    bool goesOn;
  } replies[] = {
      {Reply::SaveOk, true}, {Reply::SaveFails, false}, {Reply::No, true}, {Reply::Cancel, false}};
  for (const Road& road : roads) {
    for (const auto& r : replies) {
      SCOPED_TRACE(testing::Message() << road.name << " reply " << static_cast<int>(r.reply));
      // Returns to the same starting state for each road-and-reply pair.
      SetUp();
      m_prefs.Advanced = true;
      m_modeChanged = false;
      m_allowed = false;
      if (r.reply == Reply::SaveFails) {
        // The project's folder went away: the save cannot write the file.
        ASSERT_TRUE(QDir(m_ownFolder).removeRecursively());
      }
      // SaveOk and SaveFails both answer Yes; only the removed folder makes the second one fail.
      m_ui.ReplyAnswer(r.reply == Reply::Cancel ? Ui::Answer::Cancel
                       : r.reply == Reply::No   ? Ui::Answer::No
                                                : Ui::Answer::Yes);
      road.run(*this);
      ASSERT_FALSE(m_ui.Questions().isEmpty());
      EXPECT_EQ(m_ui.Questions().front(), road.question);
      if (r.goesOn) {
        EXPECT_TRUE(road.wentOn(*this));
      } else {
        EXPECT_TRUE(Kept());
        EXPECT_FALSE(road.wentOn(*this));
      }
      // After a successful save, the file on disk must hold the unsaved script.
      if (r.reply == Reply::SaveOk) {
        model::CProject reread;
        ASSERT_TRUE(model::LoadProject(m_own, reread, {}));
        EXPECT_EQ(reread.scripts.Count(), 1);
      }
      // A message appears only when the save failed.
      EXPECT_EQ(m_ui.Messages().isEmpty(), r.reply != Reply::SaveFails)
          << m_ui.Messages().join('|').toStdString();
    }
  }
}

// Answers the save question by asking it once more from inside, as a second event would.
class ReenteringUi final : public Ui {
 public:
  // AskYesNoCancel re-enters AskSaveChanges and then answers No. SaveFileName records the proposed
  // path and cancels. Every other prompt declines.
  explicit ReenteringUi(CMainLogic& logic) : m_logic(logic) {}
  void Message(const QString&, MessageKind) override {}
  bool AskYesNo(const QString&) override { return false; }
  Answer AskYesNoCancel(const QString&) override {
    ++asked;
    innerAnswer = m_logic.AskSaveChanges();
    return Answer::No;
  }
  bool AskOkCancel(const QString&) override { return false; }
  Answer AskYesNoOr(const QString&, const QString&) override { return Answer::No; }
  std::optional<QString> PromptText(const QString&, const QString&, const QString&) override {
    return {};
  }
  std::optional<std::vector<int>> PromptNumbers(const QString&,
                                                const std::vector<NumberField>&) override {
    return {};
  }
  void ProgressBegin(const QString&) override {}
  void ProgressStep(int) override {}
  void ProgressEnd() override {}
  std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
    return {};
  }
  std::optional<QString> SaveFileName(const QString&, const QString&,
                                      const QString& initialPath) override {
    savePath = initialPath;
    return {};
  }

  int asked = 0;
  bool innerAnswer = true;
  QString savePath;

 private:
  CMainLogic& m_logic;
};

// The inner call, made while the outer question is still open, returns false without asking. The
// outer call, answered No, returns true.
TEST_F(VorzelLogicTest, ASecondSaveQuestionWhileOneIsOpenAnswersStop) {
  ReenteringUi ui(m_logic);
  platform::ScopedUi installed(ui);
  EXPECT_TRUE(m_logic.AskSaveChanges());
  EXPECT_EQ(ui.asked, 1);
  EXPECT_FALSE(ui.innerAnswer);
  // The guard is lowered again afterwards.
  EXPECT_TRUE(m_logic.AskSaveChanges());
  EXPECT_EQ(ui.asked, 2);
}

TEST_F(VorzelLogicTest, SavingAnOlderFormatProposesTheCurrentExtension) {
  const QString old = m_ownFolder + QStringLiteral("x.vzk");
  ASSERT_TRUE(QFile::copy(m_other, old));
  // Clears the pending change so the drop opens the old file without a save question.
  m_project.ClearChanged();
  m_logic.DropFiles({old});
  ASSERT_EQ(m_logic.FileName(), old);
  ReenteringUi ui(m_logic);
  platform::ScopedUi installed(ui);
  // Save of an older-format file goes through the save dialog, which ReenteringUi cancels, so it
  // returns false. The proposed name is x.vz81 and the old file is left as it was.
  EXPECT_FALSE(m_logic.Save());
  EXPECT_EQ(QFileInfo(ui.savePath).fileName(), QStringLiteral("x.vz81"));
  EXPECT_EQ(ReadWholeFile(old), ReadWholeFile(m_other));
}

TEST_F(VorzelLogicTest, AFailedLoadForgetsTheFileSoSaveCannotOverwriteIt) {
  const QString broken = m_ownFolder + QStringLiteral("broken.vz81");
  WriteWholeFile(broken, QByteArrayLiteral("not a project"));
  // No to the save question, then the broken file's path as the file to open.
  m_ui.ReplyAnswer(Ui::Answer::No).ReplyText(broken);
  m_logic.Open();
  EXPECT_FALSE(m_ui.Messages().isEmpty());
  EXPECT_TRUE(m_logic.FileName().isEmpty());
  EXPECT_EQ(m_prefs.Recent[0], QString());
  EXPECT_EQ(m_project.scripts.Count(), 0);

  AddScript();
  m_ui.Clear();
  // With no reply text the save dialog is cancelled, so the only history entry is that dialog.
  m_ui.ReplyText(std::nullopt);
  EXPECT_FALSE(m_logic.Save());
  ASSERT_EQ(m_ui.History().size(), 1u);
  EXPECT_EQ(m_ui.History()[0].text, QStringLiteral("Save the game"));
  EXPECT_EQ(ReadWholeFile(broken), QByteArrayLiteral("not a project"));
}

TEST_F(VorzelLogicTest, SaveAsKeepsTheNewNameOnlyWhenTheSaveSucceeded) {
  // The folder does not exist, so the save fails and the project keeps its old name, stays out of
  // Recent and keeps its pending change.
  m_ui.ReplyText(QStringLiteral("/no/such/folder/elsewhere.vz81"));
  EXPECT_FALSE(m_logic.SaveAs());
  EXPECT_FALSE(m_ui.Messages().isEmpty());
  EXPECT_EQ(m_logic.FileName(), m_own);
  EXPECT_EQ(m_prefs.Recent[0], QString());
  EXPECT_TRUE(m_project.Changed());

  const QString renamed = FreshFolder() + QStringLiteral("renamed");
  m_ui.ReplyText(renamed);
  EXPECT_TRUE(m_logic.SaveAs());
  // A name without an extension gets ".vz81" added once the save succeeds.
  EXPECT_EQ(m_logic.FileName(), renamed + QStringLiteral(".vz81"));
  EXPECT_EQ(m_prefs.Recent[0], m_logic.FileName());
  EXPECT_FALSE(m_project.Changed());
}

TEST_F(VorzelLogicTest, FileDialogsStartBesideTheOpenProject) {
  EXPECT_EQ(platform::UserFilesFolder(), m_ownFolder);
  // The last dialog ended elsewhere; the open project's folder still comes first.
  m_prefs.GameDir = FreshFolder();
  const QString elsewhere = FreshFolder();
  // Finds the newest open or save dialog in the history and returns its starting path, or an empty
  // string if there is none.
  const auto startedAt = [this] {
    const auto& history = m_ui.History();
    const auto dialog = std::find_if(history.rbegin(), history.rend(), [](const auto& shown) {
      return shown.what == platform::RecordingUi::What::OpenFile ||
             shown.what == platform::RecordingUi::What::SaveFile;
    });
    return dialog != history.rend() ? dialog->initialPath : QString();
  };
  m_ui.ReplyText(elsewhere + QStringLiteral("moved"));
  ASSERT_TRUE(m_logic.SaveAs());
  EXPECT_EQ(startedAt(), m_ownFolder + QStringLiteral("own.vz81"));
  EXPECT_EQ(platform::UserFilesFolder(), elsewhere);

  m_ui.ReplyText(std::nullopt);
  m_logic.Open();
  // Compared through QDir so a difference of a trailing slash does not matter.
  EXPECT_EQ(QDir(startedAt()), QDir(elsewhere));

  // Without a file, the place of the last game, or else the user's files.
  m_logic.New();
  EXPECT_EQ(platform::UserFilesFolder(), QDir::homePath() + QLatin1Char('/'));
}

TEST_F(VorzelLogicTest, OpenOlderVersionAsksAndKeepsBackupsOutOfRecent) {
  // Reset(true) leaves the project unchanged, so opening asks no save question and the only
  // question is the one about the older version.
  m_project.Reset(true);
  const QString older = m_ownFolder + QStringLiteral("old.VZD");
  ASSERT_TRUE(QFile::copy(m_other, older));
  m_ui.ReplyText(older).ReplyYesNo(false);
  m_logic.Open();
  ASSERT_EQ(m_ui.Questions().size(), 1);
  EXPECT_TRUE(m_ui.Questions()[0].startsWith(
      QStringLiteral("You are loading a game created with an older version of Vorzel.This")));
  // Declining the older-version question keeps the current file open.
  EXPECT_EQ(m_logic.FileName(), m_own);

  m_ui.ReplyText(older).ReplyYesNo(true);
  m_logic.Open();
  EXPECT_EQ(m_logic.FileName(), older);
  // A file opened from an older version is kept out of Recent, but its folder becomes GameDir.
  EXPECT_EQ(m_prefs.Recent[0], QString());
  EXPECT_EQ(m_prefs.GameDir, QFileInfo(older).absolutePath());
}

TEST_F(VorzelLogicTest, RecentEntryOfAMissingFileIsReportedAndRemoved) {
  m_prefs.Recent[0] = QStringLiteral("/gone/a.vz81");
  m_prefs.Recent[1] = m_other;
  m_logic.OpenRecent(0);
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Cannot find the file.")});
  // The missing entry is removed, so the next one moves up to slot 0. The open project stays and
  // nothing is closed.
  EXPECT_EQ(m_prefs.Recent[0], m_other);
  EXPECT_TRUE(Kept());
  EXPECT_EQ(m_closeAll, 0);
}

TEST_F(VorzelLogicTest, DroppedProjectsLoadInTurnAndOtherFilesAreIgnored) {
  // With the project unchanged, both dropped projects load without any question.
  m_project.Reset(true);
  const QString second = m_ownFolder + QStringLiteral("second.VZ81");
  ASSERT_TRUE(QFile::copy(m_other, second));
  m_logic.DropFiles({m_other, QStringLiteral("/x/a.png"), second, QStringLiteral("/x/b.txt")});
  EXPECT_EQ(m_logic.FileName(), second);
  EXPECT_EQ(m_prefs.Recent[0], second);
  EXPECT_EQ(m_prefs.Recent[1], m_other);
  // Each loaded project closes all editors once. The last one loaded stays open, and Recent lists
  // both, newest first.
  EXPECT_EQ(m_closeAll, 2);
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  EXPECT_TRUE(m_ui.Messages().isEmpty());
}

TEST_F(VorzelLogicTest, DroppedScriptFilesAddTheirScriptsToTheOpenProject) {
  m_project.Reset(true);
  const QString scripts = m_ownFolder + QStringLiteral("tools.VZL");
  {
    QFile file(scripts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file with a "#define" header line gives one script named after it.
    file.write("#define scr_tool\r\nreturn 0;\r\n");
  }
  m_logic.DropFiles({scripts});
  ASSERT_EQ(m_project.scripts.Count(), 1);
  EXPECT_EQ(m_project.scripts.NameOf(0), QStringLiteral("scr_tool"));
  EXPECT_EQ(m_closeAll, 0) << "the project stays open";
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

TEST_F(VorzelLogicTest, ModeChangeWithoutChanges) {
  m_project.ClearChanged();
  // A named project is closed only after the user agrees.
  m_ui.ReplyYesNo(false);
  m_logic.ChangeMode();
  EXPECT_EQ(m_ui.Questions(),
            QStringList{QStringLiteral("The game will be closed before changing the mode.")});
  EXPECT_TRUE(m_prefs.Advanced);
  EXPECT_EQ(m_logic.FileName(), m_own);

  m_ui.ReplyYesNo(true);
  m_logic.ChangeMode();
  EXPECT_FALSE(m_prefs.Advanced);
  EXPECT_TRUE(m_modeChanged);
  EXPECT_TRUE(m_logic.FileName().isEmpty());
  EXPECT_FALSE(m_project.tree.AdvancedMode());

  // A new, unchanged project has nothing to lose: no question.
  m_ui.Clear();
  // The project is now new and unchanged, so the mode switches back to advanced without asking.
  m_logic.ChangeMode();
  EXPECT_TRUE(m_ui.History().empty());
  EXPECT_TRUE(m_prefs.Advanced);
}

TEST_F(VorzelLogicTest, FindResourceShowsTheFirstMatchOrReports) {
  m_ui.ReplyText(QStringLiteral("script0"));
  m_logic.FindResource();
  ASSERT_NE(m_shown, nullptr);
  EXPECT_EQ(m_shown->res.rkind, model::kKindScripts);
  EXPECT_EQ(m_shown->res.index, 0);

  // The search is case sensitive: "script0" finds the script from SetUp, but "Script0" does not.
  m_ui.ReplyText(QStringLiteral("Script0"));
  m_logic.FindResource();
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Cannot find resource Script0")});

  // Refused in simple mode: not even the question.
  m_prefs.Advanced = false;
  m_ui.Clear();
  m_logic.FindResource();
  EXPECT_TRUE(m_ui.History().empty());
}

TEST_F(VorzelLogicTest, DeleteAsksWithTheNodeTextAndSparesRoots) {
  model::CTreeNode* root = m_project.tree.TopLevel(model::kKindScripts);
  // A top-level node and null are refused without asking anything.
  EXPECT_FALSE(m_logic.DeleteNode(root));
  EXPECT_FALSE(m_logic.DeleteNode(nullptr));
  EXPECT_TRUE(m_ui.History().empty());

  // The queued text becomes the name of the group (type 2) that AddAtNode creates, and
  // DeleteQuestion quotes it.
  m_ui.ReplyText(QStringLiteral("tools"));
  model::CTreeNode* group = m_project.tree.AddAtNode(root, 2, model::kKindScripts);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(DeleteQuestion(*group),
            QStringLiteral("You are about to delete group tools with all items it contains. This "
                           "will be permanent. Continue?"));
  // The first child is the script added by SetUp.
  model::CTreeNode* script = root->Child(0);
  m_ui.ReplyYesNo(false);
  // Answering No keeps the script. Answering Yes deletes it and returns true.
  EXPECT_FALSE(m_logic.DeleteNode(script));
  EXPECT_EQ(m_ui.Questions().back(),
            QStringLiteral("You are about to delete script0. This will be permanent. Continue?"));
  EXPECT_TRUE(m_project.scripts.Exists(0));
  m_ui.ReplyYesNo(true);
  EXPECT_TRUE(m_logic.DeleteNode(script));
  EXPECT_FALSE(m_project.scripts.Exists(0));
}

}  // namespace
}  // namespace shell
