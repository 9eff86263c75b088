#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace model {
class CProject;
class CTreeNode;
struct ProjectFileContext;
}  // namespace model

namespace platform {
struct Preferences;
}

namespace shell {

class CRecovery;

// The version shown in the title; the file format has its own number.
inline constexpr const char* kTitleVersion = "8.2";

// "<new game>* - Vorzel 8.2 (Noob Mode)": the file's name without folder (or "<new game>"), a
// star while there are unsaved changes, the version, and the simple-mode mark.
QString TitleText(const QString& fileName, bool changed, bool advancedMode);

// The caption of recent-files menu item `i` (0..7): "&1 name.vz81".
QString RecentCaption(int i, const QString& fileName);
// Removes entry `i` of the recent files, shifting the later ones up; outside 0..7 nothing.
void RemoveRecent(platform::Preferences& prefs, int i);

// The file the program opens at start: the command-line arguments joined with one blank (a
// path with blanks arrives split), or without arguments the newest recent file when LoadLast
// is set and that file exists; empty for none.
QString StartupFileName(const QStringList& arguments, const platform::Preferences& prefs,
                        const std::function<bool(const QString&)>& exists);

// Screens narrower than 800 pixels are warned about at every show.
bool ScreenTooSmall(QSize screen);
inline const QString kSmallScreenQuestion = QStringLiteral(
    "Vorzel requires a screen resolution of at least 800x600. Running it on a lower resolution "
    "can cause serious problems. Do you still want to continue?");

// Where an editor window of `size` at `position` goes so that it stays inside an editor area
// of `area`, 8 pixels off its right and bottom edges, never at negative coordinates.
QPoint CorrectMDIPosition(QPoint position, QSize size, QSize area);

// Whether the game can run or be made into an executable: a room exists. Says why not.
bool CheckRoomToRun(const model::CProject& project);

// The confirmation before deleting `node` (a group or a resource leaf).
QString DeleteQuestion(const model::CTreeNode& node);

// What the tree's commands offer for the selected node (rtype and rkind, -1 for none).
struct RTreeCommands {
  bool create = false;
  bool createGroup = false;
  bool duplicate = false;
  bool remove = false;
  bool rename = false;
  bool properties = false;
  bool sort = false;
  bool exportVisible = false;
  QString createCaption;
  QString createGroupCaption;
  QString exportCaption;
};
// What the program can do for a kind today: whether its records can be made and whether an
// editor window exists for it. Commands that would make a record the program cannot hold stay
// disabled; opening a resource without its window says so in the status bar.
struct RKindSupport {
  bool records = true;
  bool editor = true;
};
RTreeCommands TreeCommandsFor(int rtype, int rkind, RKindSupport support = {});
// The status-bar text when a resource of `kind` is opened that has no window yet.
QString EditorMissingText(int kind);
// The word of a creatable kind in menu captions ("Time Line"); empty for the single entries.
QString KindWord(int kind);
// Kinds 10, 11 and 13 are single entries: opened, never created, grouped or renamed.
bool CreatableKind(int kind);

// The main window's decisions about the open project, free of widgets. It asks and tells the
// user through platform::Ui, and reaches the window through the hooks, so every road that can
// lose the open project is tested without a window.
class CMainLogic {
 public:
  struct Hooks {
    // Closes every editor window without their own save questions (close all).
    std::function<void()> closeAllEditors;
    // The mode was switched: the mode-dependent items follow it.
    std::function<void()> modeChanged;
    // Opens the editor of a resource leaf or of a single entry.
    std::function<void(model::CTreeNode*)> openEditor;
    // Selects a node in the tree and scrolls it into view.
    std::function<void(model::CTreeNode*)> showNode;
  };

  CMainLogic(model::CProject& project, platform::Preferences& prefs, Hooks hooks = {});

  const QString& FileName() const { return m_fileName; }
  QString Title() const;
  bool Advanced() const;

  // True when the caller may go on: no unsaved change, No, or Yes with a save that succeeded.
  // A question while another is open answers "stop".
  bool AskSaveChanges();

  void New();
  void Open();
  // Saves under the current name when it is a current-format file, else as Save As does. True
  // only when the project was written.
  bool Save();
  bool SaveAs();
  void OpenRecent(int i);
  void ClearRecent();
  void ChangeMode();
  // Files dropped onto the window, in the order given.
  void DropFiles(const QStringList& files);
  // The first-show work on the project: a new project, then the start-up file if any.
  void OpenAtStart(const QStringList& arguments);
  // Asks for a name and shows the first resource of that name (objects first).
  void FindResource();
  // Asks, then deletes a group or resource leaf; roots and nothing selected do nothing.
  // `beforeDelete` runs once the user agreed, before anything is gone.
  bool DeleteNode(model::CTreeNode* node,
                  const std::function<void(const model::CTreeNode*)>& beforeDelete = {});

  // Recovery copies of the open project (none when null): offered at start, written by
  // WriteRecovery, removed once the work is saved, left behind on purpose, or the program closes.
  void SetRecovery(CRecovery* recovery) { m_recovery = recovery; }
  // A copy of a project with unsaved changes, unless the preference turns copies off.
  bool WriteRecovery();
  // The program closes after the save question: nothing is left to recover.
  void Closing();

  // The support the program has for a kind: records it can make and editors it has.
  RKindSupport SupportOf(int kind) const;
  RTreeCommands TreeCommands(const model::CTreeNode* node) const;

 private:
  // Loads `fileName` as the open project. On failure the name is forgotten and the project is
  // a new one, so a later Save cannot write an empty project over the unreadable file.
  bool Load(const QString& fileName, bool addToRecent);
  bool SaveTo(const QString& fileName);
  // How the project is written and read, by the preferences and the loaded libraries.
  model::ProjectFileContext FileContext() const;
  // After the project was replaced (new, loaded, or reset after a failed load).
  void ProjectReplaced();
  void AddRecent(const QString& fileName);
  // The open project's file, which the file dialogs also start beside.
  void SetFileName(const QString& fileName);
  // Where Open and Save As start: beside the open project, else where the last game was.
  QString DialogFolder() const;

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  Hooks m_hooks;
  QString m_fileName;
  int m_promptDepth = 0;
  CRecovery* m_recovery = nullptr;
};

}  // namespace shell
