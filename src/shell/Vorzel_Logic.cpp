/*
 * Holds the main window's project decisions without any widgets: file names, titles, recent files,
 * tree commands and the roads that replace the open project. CMainLogic works on a project and
 * preferences that it only references, talks to the user through platform::Ui, and reaches the
 * window only through its Hooks. New, Open, OpenRecent, DropFiles and ChangeMode all close the
 * editors first, then pass AskSaveChanges, then replace the project through Load or Reset followed
 * by ProjectReplaced. Every successful save, and every replacement of the project, discards the
 * recovery copy.
 */
#include "shell/Vorzel_Logic.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/Object_Class.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "model/Script_Files.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "shell/Recovery.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace shell {

namespace {

const QString kProjectExt = QStringLiteral(".vz81");
const QString kOpenFilter = QStringLiteral(
    "All Vorzel files (*.vz6 *.vzk *.vz81 *.vzd *.gb1 *.gb2 *.gb3 *.gb4 *.gb5 *.gb6 *.gb7 *.gb8 "
    "*.gb9)");
const QString kSaveFilter = QStringLiteral("Vorzel files (*.vz81)");

// Old-format and current-format projects count as project files. ".vzd" and backup files do not,
// so they open but never enter the recent list.
bool IsProjectFile(const QString& fileName) {
  return platform::SameFileExt(fileName, QStringLiteral(".vz6")) ||
         platform::SameFileExt(fileName, QStringLiteral(".vzk")) ||
         platform::SameFileExt(fileName, kProjectExt);
}

// A dialog starts in the remembered folder only while that folder still exists.
QString StartFolder(const QString& folder, const QString& name) {
  // A remembered folder that was deleted or renamed gives the bare name, leaving the start folder
  // to the dialog.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    return QDir(folder).filePath(name);
  }
  return name;
}

// The busy cursor for the length of a load or save, restored on every way out.
class ScopedBusy {
 public:
  // The override cursor needs a GUI application, so under a plain QCoreApplication, as in tests,
  // the cursor is never touched. The destructor checks the same flag so set and restore always
  // pair up.
  ScopedBusy() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_shown) {
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
  }
  ~ScopedBusy() {
    if (m_shown) {
      QGuiApplication::restoreOverrideCursor();
    }
  }
  ScopedBusy(const ScopedBusy&) = delete;
  ScopedBusy& operator=(const ScopedBusy&) = delete;

 private:
  bool m_shown;
};

}  // namespace

// For example ("/games/Maze.vz81", true, false) gives "Maze.vz81* - Vorzel 8.2 (Noob Mode)".
QString TitleText(const QString& fileName, bool changed, bool advancedMode) {
  QString title =
      fileName.isEmpty() ? QStringLiteral("<new game>") : platform::ExtractFileName(fileName);
  if (changed) {
    title += QLatin1Char('*');
  }
  title += QStringLiteral(" - Vorzel ") + QLatin1String(kTitleVersion);
  if (!advancedMode) {
    title += QStringLiteral(" (Noob Mode)");
  }
  return title;
}

// The '&' makes the number the menu item's keyboard mnemonic; i = 0 with "/a/b.vz81" gives "&1
// b.vz81".
QString RecentCaption(int i, const QString& fileName) {
  return QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') +
         platform::ExtractFileName(fileName);
}

void RemoveRecent(platform::Preferences& prefs, int i) {
  if (i < 0 || i >= platform::kRecentCount) {
    return;
  }
  // Later entries move up one place and the freed last slot is emptied; [a, b, c, ...] with i = 1
  // becomes [a, c, ..., ""].
  std::shift_left(prefs.Recent.begin() + i, prefs.Recent.end(), 1);
  prefs.Recent.back().clear();
}

QString StartupFileName(const QStringList& arguments, const platform::Preferences& prefs,
                        const std::function<bool(const QString&)>& exists) {
  if (!arguments.isEmpty()) {
    // A path with blanks arrives as several arguments; {"My", "Game.vz81"} becomes "My Game.vz81".
    return arguments.join(QLatin1Char(' '));
  }
  // The newest recent file sits at the front.
  const QString& last = prefs.Recent.front();
  if (prefs.LoadLast && !last.isEmpty() && exists(last)) {
    return last;
  }
  return {};
}

bool ScreenTooSmall(QSize screen) {
  // Only the width is checked; a width of 799 or less is too small.
  return screen.width() <= 799;
}

QPoint CorrectMDIPosition(QPoint position, QSize size, QSize area) {
  int left = position.x();
  int top = position.y();
  // An example is position (700, 100), size (300, 200) and area (900, 600). 700 + 300 passes 892,
  // so left becomes 900 - 300 - 8 = 592. The top stays at 100 because 300 stays within 592.
  if (left + size.width() > area.width() - 8) {
    left = area.width() - size.width() - 8;
  }
  if (top + size.height() > area.height() - 8) {
    top = area.height() - size.height() - 8;
  }
  // A window larger than the area would get a negative corner, so it is pinned to 0 there instead.
  return {std::max(left, 0), std::max(top, 0)};
}

bool CheckRoomToRun(const model::CProject& project) {
  // The room list can hold empty slots, so one slot where Exists is true is enough, and an empty
  // list ends in the error message.
  for (int i = 0; i < project.rooms.Count(); ++i) {
    if (project.rooms.Exists(i)) {
      return true;
    }
  }
  platform::Ui::Current().Message(QStringLiteral("A game must have at least one room to run."),
                                  platform::Ui::MessageKind::Error);
  return false;
}

QString DeleteQuestion(const model::CTreeNode& node) {
  if (node.res.rtype == model::CResource::kGroup) {
    return QStringLiteral("You are about to delete group ") + node.text +
           QStringLiteral(" with all items it contains. This will be permanent. Continue?");
  }
  return QStringLiteral("You are about to delete ") + node.text +
         QStringLiteral(". This will be permanent. Continue?");
}

// Negative kinds pass here, so callers that can pass -1 must check the range themselves, as
// TreeCommandsFor does.
bool CreatableKind(int kind) {
  return kind != model::kKindGameInfo && kind != model::kKindSettings &&
         kind != model::kKindExtensions;
}

QString KindWord(int kind) {
  switch (kind) {
    case model::kKindObjects:
      return QStringLiteral("Object");
    case model::kKindSprites:
      return QStringLiteral("Sprite");
    case model::kKindSounds:
      return QStringLiteral("Sound");
    case model::kKindRooms:
      return QStringLiteral("Room");
    case model::kKindBackgrounds:
      return QStringLiteral("Background");
    case model::kKindScripts:
      return QStringLiteral("Script");
    case model::kKindPaths:
      return QStringLiteral("Path");
    case model::kKindFonts:
      return QStringLiteral("Font");
    case model::kKindTimeLines:
      return QStringLiteral("Time Line");
    // Game information, settings and extensions have no word, since they are never created.
    default:
      return {};
  }
}

QString EditorMissingText(int kind) {
  QString what;
  switch (kind) {
    case model::kKindGameInfo:
      what = QStringLiteral("game information");
      break;
    case model::kKindExtensions:
      what = QStringLiteral("extension package");
      break;
    default:
      // For example the time line kind gives "The time line editor is not available yet."
      what = KindWord(kind).toLower();
  }
  return QStringLiteral("The ") + what + QStringLiteral(" editor is not available yet.");
}

RTreeCommands TreeCommandsFor(int rtype, int rkind, RKindSupport support) {
  using model::CResource;
  // A root of sprites gives create (when records can be made), create group and sort, with the
  // caption "Create Sprite". A sprite leaf gives create, duplicate, remove, rename and properties,
  // with "Insert Sprite". With no node (-1, -1) every flag stays false.
  const bool creatable = rkind >= 0 && CreatableKind(rkind);
  const bool container = rtype == CResource::kTopLevel || rtype == CResource::kGroup;
  RTreeCommands commands;
  commands.create = creatable && support.records;
  commands.createGroup = creatable;
  commands.duplicate = creatable && support.records && !container;
  // Roots are never removed or renamed; rename always follows remove.
  commands.remove = creatable && rtype != CResource::kTopLevel;
  commands.rename = commands.remove;
  commands.properties = rtype == CResource::kLeaf;
  commands.sort = creatable && container;
  commands.exportVisible = rkind == model::kKindScripts;
  if (rtype == CResource::kTopLevel) {
    commands.exportCaption = QStringLiteral("Export All Scripts...");
  } else if (rtype == CResource::kGroup) {
    commands.exportCaption = QStringLiteral("Export Group of Scripts...");
  } else {
    commands.exportCaption = QStringLiteral("Export Selected Script...");
  }
  commands.createCaption =
      (container ? QStringLiteral("Create ") : QStringLiteral("Insert ")) + KindWord(rkind);
  commands.createGroupCaption =
      container ? QStringLiteral("Create Group") : QStringLiteral("Insert Group");
  return commands;
}

// The project and preferences are held by reference and must outlive this object.
CMainLogic::CMainLogic(model::CProject& project, platform::Preferences& prefs, Hooks hooks)
    : m_project(project), m_prefs(prefs), m_hooks(std::move(hooks)) {}

bool CMainLogic::Advanced() const {
  return m_prefs.Advanced;
}

QString CMainLogic::Title() const {
  return TitleText(m_fileName, m_project.Changed(), m_prefs.Advanced);
}

bool CMainLogic::AskSaveChanges() {
  if (!m_project.Changed()) {
    return true;
  }
  // A second question while one is still open, for example one reached from a nested event loop,
  // answers "stop" rather than stacking another dialog.
  if (m_promptDepth > 0) {
    return false;
  }
  ++m_promptDepth;
  bool goOn = false;
  switch (platform::Ui::Current().AskYesNoCancel(
      QStringLiteral("Game has been changed. Save Changes?"))) {
    case platform::Ui::Answer::Yes:
      // Going on after a failed or cancelled save would throw the changes away.
      goOn = Save();
      break;
    case platform::Ui::Answer::No:
      goOn = true;
      break;
    case platform::Ui::Answer::Cancel:
      break;
  }
  // The depth is lowered on every answer so that later questions are asked again.
  --m_promptDepth;
  return goOn;
}

void CMainLogic::New() {
  // Editors close before the question, so a cancelled New leaves them closed but the project
  // untouched.
  if (m_hooks.closeAllEditors) {
    m_hooks.closeAllEditors();
  }
  if (!AskSaveChanges()) {
    return;
  }
  SetFileName({});
  // The new project is built for the current mode.
  m_project.Reset(m_prefs.Advanced);
  ProjectReplaced();
}

void CMainLogic::ProjectReplaced() {
  // The packages in use decide which libraries the palettes offer.
  behaviour::ReloadPackageLibraries(platform::ProgramFolder());
  // What the copy held was saved or given up when the user answered the save question.
  if (m_recovery != nullptr) {
    m_recovery->Discard();
  }
}

bool CMainLogic::Load(const QString& fileName, bool addToRecent) {
  // The name is set before reading, so platform::SetProjectFile already points at the file while
  // it loads.
  SetFileName(fileName);
  bool loaded = false;
  {
    // The busy cursor lives only in this block, so it is restored before any later question or
    // message.
    ScopedBusy busy;
    loaded = model::LoadProject(fileName, m_project, FileContext());
  }
  if (!loaded) {
    SetFileName({});
    // A file that could not be read at all leaves the old project; a failed load always ends
    // in a new one, so nothing of the old project is later saved under another name unasked.
    m_project.Reset(m_prefs.Advanced);
    ProjectReplaced();
    return false;
  }
  // Only a successful load reaches the recent list.
  ProjectReplaced();
  if (addToRecent) {
    AddRecent(fileName);
  }
  return true;
}

model::ProjectFileContext CMainLogic::FileContext() const {
  model::ProjectFileContext context;
  // A fresh context each call picks up the current mode and whatever libraries and packages are
  // loaded now.
  context.advancedMode = m_prefs.Advanced;
  context.libraryInitCodes = behaviour::ActionLibraries().InitCodes();
  behaviour::AttachPackages(context, behaviour::ExtensionPackages());
  return context;
}

bool CMainLogic::SaveTo(const QString& fileName) {
  ScopedBusy busy;
  const model::BackupPolicy backups{m_prefs.Backup, m_prefs.MaxBackup};
  const bool saved = model::SaveProject(fileName, m_project, FileContext(), backups);
  // A failed save keeps the recovery copy, since the work still exists nowhere else.
  if (saved && m_recovery != nullptr) {
    m_recovery->Discard();
  }
  return saved;
}

bool CMainLogic::WriteRecovery() {
  // Without a recovery object, or with an interval of 0 or less, nothing is written and the result
  // is false.
  return m_recovery != nullptr && m_prefs.RecoveryInterval > 0 &&
         m_recovery->Write(m_project, m_fileName, FileContext());
}

void CMainLogic::Closing() {
  if (m_recovery != nullptr) {
    m_recovery->Discard();
  }
}

QString CMainLogic::DialogFolder() const {
  // A new project's dialogs start in the last game folder.
  return m_fileName.isEmpty() ? m_prefs.GameDir : QFileInfo(m_fileName).absolutePath();
}

void CMainLogic::SetFileName(const QString& fileName) {
  m_fileName = fileName;
  platform::SetProjectFile(fileName);
}

void CMainLogic::AddRecent(const QString& fileName) {
  platform::AddMostRecent(m_prefs.Recent, fileName);
}

void CMainLogic::Open() {
  if (m_hooks.closeAllEditors) {
    m_hooks.closeAllEditors();
  }
  if (!AskSaveChanges()) {
    return;
  }
  const std::optional<QString> chosen = platform::Ui::Current().OpenFileName(
      QStringLiteral("Load a game"), kOpenFilter, StartFolder(DialogFolder(), {}));
  // A cancelled dialog or an empty name changes nothing.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  const QString fileName = *chosen;
  if (platform::SameFileExt(fileName, QStringLiteral(".vzd")) &&
      !platform::Ui::Current().AskYesNo(
          QStringLiteral("You are loading a game created with an older version of Vorzel.This "
                         "file can be loaded but due to changes in the program it might  not "
                         "work correctly. Do you still want to load it?"))) {
    return;
  }
  // The folder is remembered even if the load then fails.
  m_prefs.GameDir = QFileInfo(fileName).absolutePath();
  // Backups and ".vzd" files open but are no place to come back to.
  Load(fileName, IsProjectFile(fileName));
}

bool CMainLogic::Save() {
  // A ".vz6" or ".vzk" file is never overwritten in place. "old.vz6" goes to Save As, which
  // proposes "old.vz81".
  if (!m_fileName.isEmpty() && platform::SameFileExt(m_fileName, kProjectExt)) {
    return SaveTo(m_fileName);
  }
  return SaveAs();
}

bool CMainLogic::SaveAs() {
  // Only the file name is proposed; StartFolder adds the folder.
  const QString proposed =
      m_fileName.isEmpty()
          ? QString()
          : platform::ChangeFileExt(platform::ExtractFileName(m_fileName), kProjectExt);
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save the game"), kSaveFilter, StartFolder(DialogFolder(), proposed));
  if (!chosen || chosen->isEmpty()) {
    return false;
  }
  QString fileName = *chosen;
  // The extension is read from the name without its folder, so a dot in a folder such as
  // "/my.games/Maze" does not count. That name becomes "Maze.vz81", while "Maze.txt" is kept as
  // given.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += kProjectExt;
  }
  m_prefs.GameDir = QFileInfo(fileName).absolutePath();
  if (!SaveTo(fileName)) {
    // The project still belongs to the file it came from; the failed name is no recent file.
    return false;
  }
  // The file name and recent list change only after the write succeeded.
  SetFileName(fileName);
  AddRecent(fileName);
  return true;
}

void CMainLogic::OpenRecent(int i) {
  if (i < 0 || i >= platform::kRecentCount ||
      m_prefs.Recent[static_cast<std::size_t>(i)].isEmpty()) {
    return;
  }
  const QString fileName = m_prefs.Recent[static_cast<std::size_t>(i)];
  // A vanished file leaves the list before any editor is closed or any question is asked.
  if (!QFileInfo::exists(fileName)) {
    platform::Ui::Current().Message(QStringLiteral("Cannot find the file."));
    RemoveRecent(m_prefs, i);
    return;
  }
  if (m_hooks.closeAllEditors) {
    m_hooks.closeAllEditors();
  }
  if (!AskSaveChanges()) {
    return;
  }
  Load(fileName, true);
}

void CMainLogic::ClearRecent() {
  // Removing from the last entry down makes each removal shift only entries that are already
  // empty.
  for (int i = platform::kRecentCount - 1; i >= 0; --i) {
    RemoveRecent(m_prefs, i);
  }
}

void CMainLogic::ChangeMode() {
  platform::Ui& ui = platform::Ui::Current();
  // A changed project gets Yes/No/Cancel, and Yes stops the switch if the save fails. An unchanged
  // named project gets OK/Cancel, and an unchanged new project gets no question.
  if (m_project.Changed()) {
    switch (ui.AskYesNoCancel(QStringLiteral(
        "The game will be closed before changing the mode. Do you want to save the changes?"))) {
      case platform::Ui::Answer::Yes:
        if (!Save()) {
          return;
        }
        break;
      case platform::Ui::Answer::No:
        break;
      case platform::Ui::Answer::Cancel:
        return;
    }
  } else if (!m_fileName.isEmpty() &&
             !ui.AskOkCancel(QStringLiteral("The game will be closed before changing the mode."))) {
    return;
  }
  if (m_hooks.closeAllEditors) {
    m_hooks.closeAllEditors();
  }
  // Whatever was open, the mode switch always ends in a new, unnamed project for the new mode.
  m_prefs.Advanced = !m_prefs.Advanced;
  SetFileName({});
  m_project.Reset(m_prefs.Advanced);
  ProjectReplaced();
  if (m_hooks.modeChanged) {
    m_hooks.modeChanged();
  }
}

void CMainLogic::DropFiles(const QStringList& files) {
  // Project files and script files are taken; sounds, sprites, backgrounds and images come
  // with the parts that read them, and until then they are ignored like any other file.
  for (const QString& fileName : files) {
    // A script file is imported into the open project with no save question.
    if (fileName.endsWith(QStringLiteral(".vzl"), Qt::CaseInsensitive)) {
      model::ImportScripts(m_project, fileName);
      continue;
    }
    if (!IsProjectFile(fileName)) {
      continue;
    }
    if (m_hooks.closeAllEditors) {
      m_hooks.closeAllEditors();
    }
    // A declined question skips only this file; the rest of the list is still handled.
    if (!AskSaveChanges()) {
      continue;
    }
    // With several project files dropped, each asks and loads in turn, so the last one loaded
    // stays open.
    Load(fileName, true);
  }
}

void CMainLogic::OpenAtStart(const QStringList& arguments) {
  // The project and name are cleared first, so a declined recovery and a missing start-up file
  // both end in a new project.
  m_project.Reset(m_prefs.Advanced);
  SetFileName({});
  if (m_recovery != nullptr) {
    // The project is handed to the offer, so it is reset again when nothing is recovered.
    if (const std::optional<QString> file = OfferRecovery(*m_recovery, m_project, FileContext())) {
      // The recovered work belongs to the user's file, and the next Save writes it there. Its
      // copy stays, this program's now, until the work is saved or copied again.
      SetFileName(*file);
      // ProjectReplaced is skipped here because it would discard the recovery copy just taken in.
      // Marking the settings changed gives the title its star and brings the save question.
      behaviour::ReloadPackageLibraries(platform::ProgramFolder());
      m_project.settings.SetChanged(true);
      return;
    }
    m_project.Reset(m_prefs.Advanced);
  }
  const QString fileName = StartupFileName(
      arguments, m_prefs, [](const QString& name) { return QFileInfo::exists(name); });
  if (!fileName.isEmpty()) {
    Load(fileName, true);
  }
}

void CMainLogic::FindResource() {
  // Find works only in advanced mode.
  if (!m_prefs.Advanced) {
    return;
  }
  const std::optional<QString> name = platform::Ui::Current().PromptText(
      QStringLiteral("Finding a Resource"), QStringLiteral("Resource name:"), QString());
  if (!name) {
    return;
  }
  // The kinds are searched in this order and the first match wins, so an object named like a room
  // is the one found.
  constexpr std::array kOrder{model::kKindObjects, model::kKindRooms,       model::kKindSprites,
                              model::kKindSounds,  model::kKindBackgrounds, model::kKindPaths,
                              model::kKindFonts,   model::kKindTimeLines,   model::kKindScripts};
  for (const int kind : kOrder) {
    const model::CResourceList* list = m_project.List(kind);
    const int index = list != nullptr ? list->Find(*name) : -1;
    if (index < 0) {
      continue;
    }
    model::CTreeNode* node = m_project.tree.LeafOf(kind, index);
    // The node is shown in the tree before its editor opens.
    if (node != nullptr && m_hooks.showNode) {
      m_hooks.showNode(node);
    }
    if (node != nullptr && m_hooks.openEditor) {
      m_hooks.openEditor(node);
    }
    return;
  }
  platform::Ui::Current().Message(QStringLiteral("Cannot find resource ") + *name);
}

bool CMainLogic::DeleteNode(model::CTreeNode* node,
                            const std::function<void(const model::CTreeNode*)>& beforeDelete) {
  // Roots, empty selections and single entries are refused before any question is asked.
  if (node == nullptr || node->IsTopLevel() || !CreatableKind(node->res.rkind)) {
    return false;
  }
  if (!platform::Ui::Current().AskYesNo(DeleteQuestion(*node))) {
    return false;
  }
  if (beforeDelete) {
    beforeDelete(node);
  }
  // The kind is read while the node still exists; it is not read after the tree deletes it.
  const bool objects = node->res.rkind == model::kKindObjects;
  if (!m_project.tree.DeleteNode(node)) {
    return false;
  }
  if (objects) {
    // Deleting objects, whether one object or a group of them, calls for cleaning up what refers
    // to them.
    behaviour::CleanUpObjects(m_project);
  }
  return true;
}

RKindSupport CMainLogic::SupportOf(int kind) const {
  RKindSupport support;
  const model::CResourceList* list = m_project.List(kind);
  // A kind without a list, such as a single entry, counts as able to hold records.
  support.records = list == nullptr || list->CanHoldRecords();
  // The kinds whose editor windows exist so far.
  support.editor =
      kind == model::kKindSettings || kind == model::kKindExtensions ||
      kind == model::kKindBackgrounds || kind == model::kKindSprites || kind == model::kKindFonts ||
      kind == model::kKindSounds || kind == model::kKindScripts || kind == model::kKindRooms ||
      kind == model::kKindPaths || kind == model::kKindObjects || kind == model::kKindTimeLines;
  return support;
}

RTreeCommands CMainLogic::TreeCommands(const model::CTreeNode* node) const {
  if (node == nullptr) {
    // No selection gives a command set with every flag false.
    return TreeCommandsFor(-1, -1, {});
  }
  return TreeCommandsFor(node->res.rtype, node->res.rkind, SupportOf(node->res.rkind));
}

}  // namespace shell
