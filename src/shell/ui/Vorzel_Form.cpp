/*
 * Builds the program's main window: the resource tree on the left, an MDI area of editor windows
 * in the middle and a tutorial panel on the right that starts hidden. Every command is made once
 * as a named QAction and then placed in the menus, the tool bar and the tree's context menu by
 * that name. Project-level work such as new, open, save, tree commands and recovery goes to
 * m_logic, which calls back through hooks to close all windows, reapply the mode, open an editor
 * or select a node. Editor windows are kept by (kind, index) in maps of guarded pointers, so
 * opening a resource again raises its window, and deleting nodes closes their windows first.
 * RunVorzel sets up folders, preferences and libraries, runs the event loop, then stores the
 * geometry and the preferences.
 */
#include "shell/ui/Vorzel_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/ui/Event_Chooser.h"
#include "behaviour/ui/Extension_Form.h"
#include "behaviour/ui/Object_Form.h"
#include "behaviour/ui/Object_Info_Form.h"
#include "behaviour/ui/TimeLine_Form.h"
#include "editors/ui/Path_Form.h"
#include "editors/ui/Room_Form.h"
#include "imaging/ui/Image_Editor_Form.h"
#include "imaging/ui/Transparency_Form.h"
#include "model/Background_Class.h"
#include "model/Picture_Watch.h"
#include "model/Project.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "model/Script_Files.h"
#include "model/Sprite_Class.h"
#include "model/ui/Background_Form.h"
#include "model/ui/Constants_Form.h"
#include "model/ui/Font_Form.h"
#include "model/ui/GameInfo_Form.h"
#include "model/ui/Include_Form.h"
#include "model/ui/Picture_Dialog.h"
#include "model/ui/Settings_Form.h"
#include "model/ui/Sprite_Editor_Form.h"
#include "model/ui/Sprite_Form.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_TempFolder.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_QtUi.h"
#include "platform/ui/Platform_Widgets.h"
#include "script/Code_Completion.h"
#include "script/project/Package_Names.h"
#include "script/ui/Code_Editor.h"
#include "script/ui/Code_Form.h"
#include "script/ui/Info_Form.h"
#include "script/ui/Script_Form.h"
#include "script/ui/Trigger_Form.h"
#include "shell/FileTypes.h"
#include "shell/Recovery.h"
#include "shell/Sound_Preview.h"
#include "shell/Tutorials.h"
#include "shell/Vorzel_Icons.h"
#include "shell/ui/Help_Form.h"
#include "shell/ui/Preferences_Form.h"
#include "shell/ui/Resource_Forms.h"
#include "shell/ui/Sound_Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

namespace shell {

namespace {

// The tree model stores each node's pointer as an integer under kNodeRole. An index without that
// role yields 0, and so a null pointer, which every caller checks.
model::CTreeNode* NodeOf(const QModelIndex& index) {
  return reinterpret_cast<model::CTreeNode*>(
      index.data(model::CResourceTree::kNodeRole).value<quintptr>());
}

}  // namespace

// The tree icon of a sprite or background: its picture made small, the colour of the bottom-left
// pixel transparent. Made anew only when the resource was touched since.
class CResourceIcons {
 public:
  explicit CResourceIcons(model::CProject& project) : m_project(project) {}

  // A missing list, an index that no longer exists, or any kind other than sprites and backgrounds
  // gets the kind's plain icon, and nothing is cached for it.
  QIcon IconOf(int kind, int index) {
    const model::CResourceList* list = m_project.List(kind);
    if (list == nullptr || !list->Exists(index) ||
        (kind != model::kKindSprites && kind != model::kKindBackgrounds)) {
      return KindIcon(kind);
    }
    // The list's time for the resource decides freshness: the picture is rebuilt only when it
    // differs from the time cached with the icon.
    const platform::TDateTime time = list->TimeOf(index);
    // operator[] makes an empty entry on first use; its null icon forces the first build.
    RCached& cached = m_icons[{kind, index}];
    if (cached.icon.isNull() || cached.time != time) {
      QImage image = kind == model::kKindSprites
                         ? list->GetAs<model::CSprite>(index)->GetIcon()
                         : list->GetAs<model::CBackground>(index)->GetIcon();
      // The colour of the bottom-left pixel becomes the clear colour, and every pixel of that
      // exact colour anywhere in the image is set to 0, not only those at the edge.
      const QRgb clear = image.pixel(0, image.height() - 1);
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) == clear) {
            image.setPixel(x, y, 0);
          }
        }
      }
      // The time is stored with the icon so the next call can tell whether the picture is still
      // current.
      cached = {time, QIcon(QPixmap::fromImage(image))};
    }
    return cached.icon;
  }
  // Drops every cached picture; the main window calls it on a model reset, since another project
  // reuses the same (kind, index) keys.
  void Clear() { m_icons.clear(); }

 private:
  struct RCached {
    platform::TDateTime time = 0;
    QIcon icon;
  };
  model::CProject& m_project;
  // Keyed by (kind, index), the same pair the main window uses for its editor windows.
  std::map<std::pair<int, int>, RCached> m_icons;
};

namespace {

const QString kScriptFilter = QStringLiteral("Script Files (*.vzl)");
const QString kResourceFilter = QStringLiteral("Vorzel Resource Files (*.vzres)");
// The file name the import and export dialogs propose.
const QString kResourceFile = QStringLiteral("game.vzres");

// A file name the user typed without an extension gets the dialog's.
QString WithExtension(const QString& fileName, const QString& extension) {
  // Only the name part is checked, so a dot in a folder name does not count: "my.dir/game" gets
  // ".vzres" added, while "game.old" is kept as it is.
  return platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()
             ? fileName + extension
             : fileName;
}

shell::RResourceContext ResourceContext() {
  // The extension package table and a callback that reloads the package libraries, both handed to
  // resource import and export.
  return {&behaviour::ExtensionPackages(),
          [] { behaviour::ReloadPackageLibraries(platform::ProgramFolder()); }};
}

// Draws the tree's nodes: roots bold, folder icons that open while expanded with children, and
// the pictures of sprites and backgrounds.
class TResourceDelegate final : public QStyledItemDelegate {
 public:
  TResourceDelegate(QTreeView* view, CResourceIcons& icons)
      : QStyledItemDelegate(view), m_view(view), m_icons(icons) {}

 protected:
  // Runs for each item before it is painted, so the icons follow the current expansion state and
  // the cached pictures.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    model::CTreeNode* node = NodeOf(index);
    // Items without a node keep the default look.
    if (node == nullptr) {
      return;
    }
    if (node->IsTopLevel()) {
      option->font.setBold(true);
    }
    const bool container = node->res.rtype != model::CResource::kLeaf;
    // A container shows the open folder only when it both has children and is expanded; an empty
    // expanded group stays closed.
    option->icon = container ? FolderIcon(node->ChildCount() > 0 && m_view->isExpanded(index))
                             : m_icons.IconOf(node->res.rkind, node->res.index);
    // The decoration feature is set so the icon is drawn even when the model itself gives none.
    option->features |= QStyleOptionViewItem::HasDecoration;
  }

 private:
  QTreeView* m_view;
  CResourceIcons& m_icons;
};

// How long a status-bar note stays, in milliseconds.
constexpr int kStatusMessageTime = 5000;

// The commands that stand for a kind, which show the kind's icon.
constexpr std::pair<const char*, int> kKindCommands[] = {
    {"AddSprite1", model::kKindSprites},
    {"AddSound1", model::kKindSounds},
    {"AddBackground1", model::kKindBackgrounds},
    {"AddPath1", model::kKindPaths},
    {"AddScript1", model::kKindScripts},
    {"AddFont1", model::kKindFonts},
    {"AddTimeLine1", model::kKindTimeLines},
    {"AddObject1", model::kKindObjects},
    {"AddRoom1", model::kKindRooms},
    {"ChangeGameInformation1", model::kKindGameInfo},
    {"ChangeGameOptions1", model::kKindSettings},
    {"ChangeExtensionPackages1", model::kKindExtensions}};

// Names whose actions MakeAction() puts in m_advancedOnly, so ApplyMode() hides them in simple
// mode. The handlers of several of these also check Advanced themselves, so a stray trigger does
// nothing.
bool AdvancedOnlyCommand(const char* name) {
  static const QStringList names{QStringLiteral("ImportResources1"),
                                 QStringLiteral("ExportResources1"),
                                 QStringLiteral("Preferences1"),
                                 QStringLiteral("AddGroup1"),
                                 QStringLiteral("FindResource1"),
                                 QStringLiteral("ExpandResourceTree1"),
                                 QStringLiteral("CollapseResourceTree1"),
                                 QStringLiteral("ShowObjectInformation1"),
                                 QStringLiteral("AddPath1"),
                                 QStringLiteral("AddScript1"),
                                 QStringLiteral("AddFont1"),
                                 QStringLiteral("AddTimeLine1"),
                                 QStringLiteral("ChangeExtensionPackages1"),
                                 QStringLiteral("DefineConstants1"),
                                 QStringLiteral("DefineTriggers1"),
                                 QStringLiteral("IncludedFiles1"),
                                 QStringLiteral("Sort1")};
  // A case-sensitive match against the action's object name.
  return names.contains(QLatin1String(name));
}

}  // namespace

TMainForm::TMainForm(model::CProject& project, platform::Preferences& prefs, Options options,
                     QWidget* parent)
    : QMainWindow(parent),
      m_project(project),
      m_prefs(prefs),
      m_options(std::move(options)),
      m_logic(project, prefs,
              CMainLogic::Hooks{[this] { CloseAll(); }, [this] { ApplyMode(); },
                                [this](model::CTreeNode* node) { OpenEditor(node); },
                                [this](model::CTreeNode* node) { SelectNode(node); }}),
      m_tutorials(std::make_unique<CTutorials>()),
      m_icons(std::make_unique<CResourceIcons>(project)) {
  setObjectName(QStringLiteral("MainForm"));
  // Tests and callers may supply their own screen size and termination; otherwise the primary
  // screen and a queued application exit are used.
  if (!m_options.screenSize) {
    m_options.screenSize = [] { return platform::PrimaryScreenSize(); };
  }
  if (!m_options.terminate) {
    // Queued: the first show comes before the event loop runs, and an exit asked for before
    // it would be forgotten.
    m_options.terminate = [] {
      QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    };
  }
  // Has to come before BuildMenus(), BuildToolBar(), ApplyIcons() and UpdateTreeCommands(): these
  // look actions up by name with Find(), and ApplyIcons() and UpdateTreeCommands() dereference the
  // result unchecked.
  BuildActions();

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(BuildTreePanel());
  m_editors = new QMdiArea(splitter);
  m_editors->setObjectName(QStringLiteral("EditorArea"));
  m_editors->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_editors->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  splitter->addWidget(m_editors);
  splitter->addWidget(BuildTutorialPanel());
  // Only the editor area takes extra width; the tree and the tutorial panel keep their sizes when
  // the window grows.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  // The starting widths of the tree, the editor area and the tutorial panel, in that order.
  splitter->setSizes({220, 800, 260});
  // The editor area cannot be dragged shut.
  splitter->setCollapsible(1, false);
  setCentralWidget(splitter);

  BuildMenus();
  BuildToolBar();
  // Comes after BuildTreePanel(), because ApplyIcons() also draws the logo into m_logo.
  ApplyIcons();
  statusBar()->setObjectName(QStringLiteral("StatusBar"));

  // Its interval is set, and the timer started, only by ApplyRecoveryInterval(), first called from
  // FirstShow().
  m_recoveryTimer = new QTimer(this);
  // Not while a question or a progress window is open: the work they stand for may be half done.
  connect(m_recoveryTimer, &QTimer::timeout, this, [this] {
    if (QApplication::activeModalWidget() == nullptr) {
      m_logic.WriteRecovery();
    }
  });
  m_logic.SetRecovery(m_options.recovery);
  m_checkTimer = new QTimer(this);
  // Re-reads the title from m_logic every 100 ms while the window is shown; showEvent starts it
  // and hideEvent stops it.
  m_checkTimer->setInterval(100);
  connect(m_checkTimer, &QTimer::timeout, this, &TMainForm::UpdateTitle);
  // A logout takes the road of closing the window. Without leave to ask, unsaved changes
  // stop the logout rather than vanish.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // With leave to interact, the full CloseQuery() runs, and it closes every editor and may ask
    // to save. Without it, the logout may go on only when the project has nothing unsaved.
    const bool mayClose = manager.allowsInteraction() ? CloseQuery() : !m_project.Changed();
    if (!mayClose) {
      manager.cancel();
    }
  });

  // FormCreate.
  RegisterFileTypes();
  // Files dropped on the window reach m_logic through dropEvent().
  setAcceptDrops(true);
  // Stored bounds are used only when both sizes are positive, so a first run keeps the default
  // size.
  if (m_prefs.FormWidth > 0 && m_prefs.FormHeight > 0) {
    // A size stored on a larger screen, or at a smaller scale, is shrunk to this one's.
    setGeometry(m_prefs.FormLeft, m_prefs.FormTop, m_prefs.FormWidth, m_prefs.FormHeight);
    platform::KeepOnScreen(this);
  }
  if (m_prefs.FormMaximized) {
    // Maximizing after setGeometry() keeps the stored bounds as the normal geometry that
    // StoreGeometry() saves later.
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  // Old temporary folders are removed only in advanced mode and only when the preference asks for
  // it.
  if (m_prefs.Advanced && m_prefs.RemoveTemp) {
    platform::RemoveOldTempFolders();
  }
  // F1 and the Help buttons of the code windows open the program's help.
  platform::SetProgramHelpOpener([this] { Contents1Click(); });
  // The image editor opens pictures through the picture dialog, and hands them to the outside
  // editor the preferences name, when one is chosen.
  imaging::SetImageLoader(model::LoadImageForEditor);
  // SpriteEditor() is a process-wide slot, and this lambda captures the window; the destructor
  // empties it again.
  model::TSpriteForm::SpriteEditor() = [this](model::CSprite& sprite, const QString& name,
                                              model::RLoadedFrom* from) {
    return model::EditSprite(sprite, name, m_project.backgrounds, m_project.tree, from);
  };
  imaging::SetOutsideImageEditor(
      [this] { return m_prefs.ImageEditorInternal ? QString() : m_prefs.ImageEditor; });
  // Code requests from anywhere in the program come to EditCode(), which picks the outside or the
  // built-in editor.
  platform::SetCodeEditor(
      [this](const platform::RCodeRequest& request) { return EditCode(request); });
  // The triggers window opens beside the event chooser; the chooser offers what it holds.
  behaviour::TEventChooserForm::SetTriggerEditor([this] { ShowTriggers(0); });
  // Watching pictures, and the first title, mode and command states, all come after the tree panel
  // exists, since they reach m_tree.
  WatchPictures();
  UpdateTitle();
  ApplyMode();
  UpdateTreeCommands();
}

TMainForm::~TMainForm() {
  // The global watch is uninstalled only if it is still this window's, so a watch installed later
  // by someone else stays.
  if (model::CPictureWatch::Current() == m_pictureWatch.get()) {
    model::CPictureWatch::Install(nullptr);
  }
  // Every callback installed in the constructor captures this window and is cleared here, so none
  // outlives it.
  platform::SetProgramHelpOpener({});
  platform::SetCodeEditor({});
  behaviour::TEventChooserForm::SetTriggerEditor({});
  imaging::SetOutsideImageEditor({});
  imaging::SetImageLoader({});
  model::TSpriteForm::SpriteEditor() = {};
}

// Each action is a direct child of the window and is added to it with addAction(), so its shortcut
// works while the window is active even when the action sits in no menu, and Find() reaches it by
// object name.
QAction* TMainForm::MakeAction(const char* name, const QString& caption, const QString& shortcut,
                               void (TMainForm::*handler)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  // An empty shortcut leaves the action without one.
  if (!shortcut.isEmpty()) {
    action->setShortcut(QKeySequence(shortcut));
  }
  if (handler != nullptr) {
    connect(action, &QAction::triggered, this, handler);
  } else {
    // The part that does this comes later; the command waits for it in its place.
    action->setEnabled(false);
  }
  addAction(action);
  // Advanced-only actions are collected here; menu separators and the Scripts menu join the same
  // list in BuildMenus().
  if (AdvancedOnlyCommand(name)) {
    m_advancedOnly.push_back(action);
  }
  return action;
}

QAction* TMainForm::Find(const char* name) const {
  // Searches direct children only and returns null for a name that was never made.
  return findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void TMainForm::BuildActions() {
  using F = TMainForm;
  MakeAction("New1", QStringLiteral("&New"), QStringLiteral("Ctrl+N"), &F::New1Click);
  MakeAction("Open1", QStringLiteral("&Open..."), QStringLiteral("Ctrl+O"), &F::Open1Click);
  MakeAction("ClearList1", QStringLiteral("&Clear Recent Files"), {}, &F::ClearList1Click);
  MakeAction("Save1", QStringLiteral("&Save"), QStringLiteral("Ctrl+S"), &F::Save1Click);
  MakeAction("SaveAs1", QStringLiteral("Save &As..."), {}, &F::SaveAs1Click);
  MakeAction("Createstandalone1", QStringLiteral("Create &Executable..."), {},
             &F::Createstandalone1Click);
  MakeAction("ImportResources1", QStringLiteral("&Import Resources..."), {},
             &F::ImportResources1Click);
  MakeAction("ExportResources1", QStringLiteral("E&xport Resources..."), {},
             &F::ExportResources1Click);
  QAction* mode =
      MakeAction("AdvancedMode1", QStringLiteral("A&dvanced Mode"), {}, &F::AdvancedMode1Click);
  // Its checked state is set from the preferences by ApplyMode(), not kept by the action itself.
  mode->setCheckable(true);
  MakeAction("Preferences1", QStringLiteral("&Preferences..."), {}, &F::Preferences1Click);
  MakeAction("Exit1", QStringLiteral("E&xit"), QStringLiteral("Alt+F4"), &F::Exit1Click);

  MakeAction("Add1", QStringLiteral("&Create"), {}, &F::Add1Click);
  MakeAction("Duplicate1", QStringLiteral("D&uplicate"), QStringLiteral("Alt+Ins"),
             &F::Duplicate1Click);
  MakeAction("AddGroup1", QStringLiteral("Create &Group"), QStringLiteral("Shift+Ins"),
             &F::AddGroup1Click);
  MakeAction("Delete1", QStringLiteral("&Delete"), QStringLiteral("Shift+Del"), &F::Delete1Click);
  MakeAction("Rename1", QStringLiteral("&Rename"), QStringLiteral("F2"), &F::Rename1Click);
  MakeAction("Properties1", QStringLiteral("&Properties..."), QStringLiteral("Alt+Return"),
             &F::Properties1Click);
  MakeAction("Sort1", QStringLiteral("&Sort by Name"), {}, &F::Sort1Click);
  MakeAction("Export1", QStringLiteral("&Export..."), {}, &F::ExportScripts1Click);
  MakeAction("FindResource1", QStringLiteral("&Find Resource..."), QStringLiteral("Ctrl+R"),
             &F::FindResource1Click);
  MakeAction("ExpandResourceTree1", QStringLiteral("&Expand Resource Tree"), {},
             &F::ExpandResourceTree1Click);
  MakeAction("CollapseResourceTree1", QStringLiteral("C&ollapse Resource Tree"), {},
             &F::CollapseResourceTree1Click);
  MakeAction("ShowObjectInformation1", QStringLiteral("Show &Object Information"), {},
             &F::ShowObjectInformation1Click);
  // This object name is used exactly as written here in BuildMenus().
  MakeAction("ransparentBackgroundSettings1", QStringLiteral("&Transparent Background Settings"),
             {}, &F::ransparentBackgroundSettings1Click);

  MakeAction("AddSprite1", QStringLiteral("Create &Sprite"), QStringLiteral("Shift+Ctrl+S"),
             &F::AddSprite1Click);
  MakeAction("AddSound1", QStringLiteral("Create So&und"), QStringLiteral("Shift+Ctrl+U"),
             &F::AddSound1Click);
  MakeAction("AddBackground1", QStringLiteral("Create &Background"), QStringLiteral("Shift+Ctrl+B"),
             &F::AddBackground1Click);
  MakeAction("AddPath1", QStringLiteral("Create &Path"), QStringLiteral("Shift+Ctrl+P"),
             &F::AddPath1Click);
  MakeAction("AddScript1", QStringLiteral("Create S&cript"), QStringLiteral("Shift+Ctrl+C"),
             &F::AddScript1Click);
  MakeAction("AddFont1", QStringLiteral("Create &Font"), QStringLiteral("Shift+Ctrl+F"),
             &F::AddFont1Click);
  MakeAction("AddTimeLine1", QStringLiteral("Create &Time Line"), QStringLiteral("Shift+Ctrl+T"),
             &F::AddTimeLine1Click);
  MakeAction("AddObject1", QStringLiteral("Create &Object"), QStringLiteral("Shift+Ctrl+O"),
             &F::AddObject1Click);
  MakeAction("AddRoom1", QStringLiteral("Create &Room"), QStringLiteral("Shift+Ctrl+R"),
             &F::AddRoom1Click);
  MakeAction("ChangeGameInformation1", QStringLiteral("Change Game &Information"),
             QStringLiteral("Shift+Ctrl+I"), &F::ChangeGameInformation1Click);
  MakeAction("ChangeGameOptions1", QStringLiteral("Change &Global Game Settings"),
             QStringLiteral("Shift+Ctrl+G"), &F::ChangeGameOptions1Click);
  MakeAction("ChangeExtensionPackages1", QStringLiteral("Select &Extension Packages"),
             QStringLiteral("Shift+Ctrl+E"), &F::ChangeExtensionPackages1Click);
  MakeAction("DefineConstants1", QStringLiteral("Define Co&nstants..."),
             QStringLiteral("Shift+Ctrl+N"), &F::DefineConstants1Click);
  MakeAction("DefineTriggers1", QStringLiteral("&Define Triggers..."),
             QStringLiteral("Shift+Ctrl+D"), &F::DefineTriggers1Click);
  MakeAction("IncludedFiles1", QStringLiteral("Included Fi&les..."), QStringLiteral("Shift+Ctrl+L"),
             &F::IncludedFiles1Click);

  MakeAction("ImportScripts1", QStringLiteral("&Import Scripts..."), {}, &F::ImportScripts1Click);
  MakeAction("ExportScripts1", QStringLiteral("&Export All Scripts..."), {},
             &F::ExportScripts1Click);
  MakeAction("ShowBuiltinVariables1", QStringLiteral("Show Built-in &Variables"), {},
             &F::ShowBuiltinVariables1Click);
  MakeAction("ShowBuiltinFunctions1", QStringLiteral("Show Built-in &Functions"), {},
             &F::ShowBuiltinFunctions1Click);
  MakeAction("ShowExtensionFunctions1", QStringLiteral("Show E&xtension Functions"), {},
             &F::ShowExtensionFunctions1Click);
  MakeAction("ShowConstants1", QStringLiteral("Show &Constants"), {}, &F::ShowConstants1Click);
  MakeAction("ShowResourceNames1", QStringLiteral("Show &Resource Names"), {},
             &F::ShowResourceNames1Click);
  MakeAction("SearchinScripts1", QStringLiteral("&Search in Scripts..."),
             QStringLiteral("Ctrl+Alt+F"), &F::SearchinScripts1Click);
  MakeAction("CheckResourceNames1", QStringLiteral("Check Resource &Names"), {},
             &F::CheckResourceNames1Click);
  MakeAction("CheckAllScripts1", QStringLiteral("Check &All Scripts"), {},
             &F::CheckAllScripts1Click);

  MakeAction("Run1", QStringLiteral("&Run normally"), QStringLiteral("F5"), &F::Run1Click);
  MakeAction("Debug1", QStringLiteral("Run in &Debug mode"), QStringLiteral("F6"), &F::Debug1Click);

  MakeAction("Cascade1", QStringLiteral("&Cascade"), {}, &F::Cascade1Click);
  MakeAction("ArrangeIcons1", QStringLiteral("&Arrange Icons"), {}, &F::ArrangeIcons1Click);
  MakeAction("CloseAll1", QStringLiteral("C&lose All"), {}, &F::CloseAll1Click);

  MakeAction("Contents1", QStringLiteral("&Contents..."), QStringLiteral("F1"), &F::Contents1Click);
  MakeAction("OpenVZFolder1", QStringLiteral("Open Vorzel &Folder"), {}, &F::OpenVZFolder1Click);
  MakeAction("AboutVorzel1", QStringLiteral("&About Vorzel..."), {}, &F::AboutVorzel1Click);
}

void TMainForm::ApplyIcons() {
  // Each action first gets the tool icon named by its object name, if there is one.
  for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QIcon icon = ToolIcon(action->objectName());
    if (!icon.isNull()) {
      action->setIcon(icon);
    }
  }
  // Kind commands then get the kind's icon, which replaces any tool icon set just above. Find()
  // cannot fail here, since every name in kKindCommands is made in BuildActions().
  for (const auto& [name, kind] : kKindCommands) {
    Find(name)->setIcon(KindIcon(kind));
  }
  // Entries whose window has closed remain in the map as null guarded pointers and are skipped.
  for (const auto& [key, frame] : m_resourceEditors) {
    if (frame) {
      frame->setWindowIcon(KindIcon(key.first));
    }
  }
  // The logo is drawn for the current device pixel ratio and palette, so it is redrawn on each
  // palette change.
  m_logo->setPixmap(LogoPixmap(devicePixelRatioF(), palette()));
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Only a change out of the maximized state sets the flag, which resizeEvent() consumes once.
  if (event->type() == QEvent::WindowStateChange &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized) &&
      !isMaximized()) {
    // The restored bounds arrive with the next resize; then the frame is known too.
    m_fitWhenRestored = true;
  }
  // The icons' outlines and the logo's lettering follow the palette.
  if (event->type() == QEvent::PaletteChange) {
    ApplyIcons();
    // Repaints the tree so the delegate draws with the new icons.
    m_tree->viewport()->update();
  }
}

void TMainForm::BuildMenus() {
  // A nullptr in the list stands for a separator.
  auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (name == nullptr) {
        menu->addSeparator();
      } else {
        menu->addAction(Find(name));
      }
    }
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  add(file, {"New1", "Open1"});
  QMenu* recent = file->addMenu(QStringLiteral("&Recent Files"));
  // A fixed set of kRecentCount items is made once. Each captures its slot number, not a name, so
  // a click opens whatever that slot holds at the time; UpdateRecentItems() refreshes the texts
  // each time the File menu opens.
  for (int i = 0; i < platform::kRecentCount; ++i) {
    QAction* item = recent->addAction(QString());
    connect(item, &QAction::triggered, this, [this, i] { m_logic.OpenRecent(i); });
    m_recentItems.push_back(item);
  }
  recent->addSeparator();
  recent->addAction(Find("ClearList1"));
  add(file, {"Save1", "SaveAs1", nullptr, "Createstandalone1"});
  // Separators that only part advanced commands are hidden with them in simple mode.
  m_advancedOnly.push_back(file->addSeparator());
  add(file, {"ImportResources1", "ExportResources1", nullptr, "AdvancedMode1", "Preferences1",
             nullptr, "Exit1"});
  connect(file, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentItems);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  add(edit, {"Add1", "Duplicate1", "AddGroup1", "Delete1", "Rename1", "Properties1"});
  m_advancedOnly.push_back(edit->addSeparator());
  add(edit, {"FindResource1", "ExpandResourceTree1", "CollapseResourceTree1"});
  edit->addSeparator();
  add(edit, {"ShowObjectInformation1", "ransparentBackgroundSettings1"});

  QMenu* resources = menuBar()->addMenu(QStringLiteral("&Resources"));
  add(resources, {"AddSprite1", "AddSound1", "AddBackground1", "AddPath1", "AddScript1", "AddFont1",
                  "AddTimeLine1", "AddObject1", "AddRoom1", nullptr, "ChangeGameInformation1",
                  "ChangeGameOptions1", "ChangeExtensionPackages1"});
  m_advancedOnly.push_back(resources->addSeparator());
  add(resources, {"DefineConstants1", "DefineTriggers1", "IncludedFiles1"});

  QMenu* scripts = menuBar()->addMenu(QStringLiteral("&Scripts"));
  add(scripts,
      {"ImportScripts1", "ExportScripts1", nullptr, "ShowBuiltinVariables1",
       "ShowBuiltinFunctions1", "ShowExtensionFunctions1", "ShowConstants1", "ShowResourceNames1",
       nullptr, "SearchinScripts1", nullptr, "CheckResourceNames1", "CheckAllScripts1"});
  // In simple mode the whole Scripts menu is hidden through its menu action.
  m_advancedOnly.push_back(scripts->menuAction());

  QMenu* run = menuBar()->addMenu(QStringLiteral("R&un"));
  add(run, {"Run1", "Debug1"});

  m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
  m_windowMenu->setObjectName(QStringLiteral("WindowMenu"));
  add(m_windowMenu, {"Cascade1", "ArrangeIcons1", nullptr, "CloseAll1"});
  // The list of open windows below the fixed items is rebuilt each time the menu opens.
  connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowItems);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  add(help, {"Contents1"});
  m_tutorialsMenu = help->addMenu(QStringLiteral("&Tutorials"));
  m_tutorialsMenu->setObjectName(QStringLiteral("TutorialsMenu"));
  for (const QString& caption : m_tutorials->MenuCaptions()) {
    QAction* item = m_tutorialsMenu->addAction(caption);
    // Each item keeps its caption and turns it into a tutorial name only when clicked.
    connect(item, &QAction::triggered, this,
            [this, caption] { ShowTutorial(TutorialNameFromCaption(caption)); });
  }
  m_tutorialsMenu->menuAction()->setVisible(m_tutorials->MenuVisible());
  // Stays empty until FirstShow() fills it through CreateExtensionMenuItems().
  m_extensionsMenu = help->addMenu(QStringLiteral("&Extension Packages"));
  m_extensionsMenu->setObjectName(QStringLiteral("ExtensionsMenu"));
  help->addSeparator();
  add(help, {"OpenVZFolder1", "AboutVorzel1"});

  // The tree's context menu reuses the same actions, so enabling and captions set by
  // UpdateTreeCommands() show here too.
  m_treeMenu = new QMenu(this);
  m_treeMenu->setObjectName(QStringLiteral("ResourceMenu"));
  add(m_treeMenu, {"Add1", "Duplicate1"});
  m_advancedOnly.push_back(m_treeMenu->addSeparator());
  add(m_treeMenu, {"AddGroup1", nullptr, "Delete1", "Rename1", nullptr, "Properties1"});
  m_advancedOnly.push_back(m_treeMenu->addSeparator());
  add(m_treeMenu, {"Sort1", "Export1"});
}

void TMainForm::BuildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Tools"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  // Tool bar icons are drawn at 24 by 24.
  bar->setIconSize(QSize(24, 24));
  const std::initializer_list<const char*> names{"New1",
                                                 "Open1",
                                                 "Save1",
                                                 nullptr,
                                                 "Createstandalone1",
                                                 nullptr,
                                                 "Run1",
                                                 "Debug1",
                                                 nullptr,
                                                 "AddSprite1",
                                                 "AddSound1",
                                                 "AddBackground1",
                                                 "AddPath1",
                                                 "AddScript1",
                                                 "AddFont1",
                                                 "AddTimeLine1",
                                                 "AddObject1",
                                                 "AddRoom1",
                                                 nullptr,
                                                 "ChangeGameInformation1",
                                                 "ChangeGameOptions1",
                                                 "ChangeExtensionPackages1",
                                                 nullptr,
                                                 "Contents1"};
  // The same nullptr-as-separator rule as the menus' add helper.
  for (const char* name : names) {
    if (name == nullptr) {
      bar->addSeparator();
    } else {
      bar->addAction(Find(name));
    }
  }
}

QWidget* TMainForm::BuildTreePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_tree = new QTreeView(panel);
  m_tree->setObjectName(QStringLiteral("ResourceTree"));
  // The view shows the project's own tree model and does not own it.
  m_tree->setModel(&m_project.tree);
  m_tree->setHeaderHidden(true);
  // The delegate shares m_icons with the window, so the caches that are cleared on a reset are the
  // ones it draws from.
  m_tree->setItemDelegate(new TResourceDelegate(m_tree, *m_icons));
  // Inline renaming starts only from the edit key or from Rename1Click(), never from a click.
  m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  // Nodes are moved within the tree by drag and drop; the model decides which drops it accepts.
  m_tree->setDragDropMode(QAbstractItemView::InternalMove);
  m_tree->setDefaultDropAction(Qt::MoveAction);
  m_tree->setDragEnabled(true);
  m_tree->setAcceptDrops(true);
  m_tree->setDropIndicatorShown(true);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tree->setMinimumWidth(160);
  connect(m_tree, &QTreeView::customContextMenuRequested, this, &TMainForm::ShowTreeContextMenu);
  // The commands follow the current node, so Create and Delete always refer to what is selected.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TMainForm::UpdateTreeCommands);
  // A double click and Enter (and a single click where the desktop asks for that).
  connect(m_tree, &QTreeView::activated, this,
          [this](const QModelIndex& index) { OpenEditor(NodeOf(index)); });
  // An expanded or collapsed node becomes the selected one.
  for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed}) {
    connect(m_tree, signal, this,
            [this](const QModelIndex& index) { m_tree->setCurrentIndex(index); });
  }
  // A reset, a new layout or removed rows may leave the current index on another node or on none,
  // so the commands are evaluated again.
  connect(&m_project.tree, &QAbstractItemModel::modelReset, this, &TMainForm::UpdateTreeCommands);
  // Another project may reuse an index with the same time; its pictures are its own.
  connect(&m_project.tree, &QAbstractItemModel::modelReset, this, [this] { m_icons->Clear(); });
  connect(&m_project.tree, &QAbstractItemModel::layoutChanged, this,
          &TMainForm::UpdateTreeCommands);
  connect(&m_project.tree, &QAbstractItemModel::rowsRemoved, this, &TMainForm::UpdateTreeCommands);
  layout->addWidget(m_tree, 1);

  // Shown or hidden by the NoWebsite preference in showEvent() and after the preferences dialog.
  m_logoPanel = new QWidget(panel);
  m_logoPanel->setObjectName(QStringLiteral("LogoPanel"));
  auto* logoLayout = new QHBoxLayout(m_logoPanel);
  m_logo = new QLabel(m_logoPanel);
  m_logo->setObjectName(QStringLiteral("Logo"));
  m_logo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  logoLayout->addWidget(m_logo);
  layout->addWidget(m_logoPanel);
  return panel;
}

QWidget* TMainForm::BuildTutorialPanel() {
  m_tutorialPanel = new QWidget(this);
  m_tutorialPanel->setObjectName(QStringLiteral("TutorialPanel"));
  auto* layout = new QVBoxLayout(m_tutorialPanel);
  m_tutorialsLabel = new QLabel(QStringLiteral("Tutorials:"), m_tutorialPanel);
  m_tutorialsLabel->setTextFormat(Qt::PlainText);
  m_tutorialsList = new QListWidget(m_tutorialPanel);
  m_tutorialsList->setObjectName(QStringLiteral("TutorialsList"));
  m_tutorialsList->addItems(m_tutorials->Names());
  m_tutorialsList->setMaximumHeight(90);
  // The list and its label show only when the tutorials ask for a list; the panel still works
  // without it.
  m_tutorialsLabel->setVisible(m_tutorials->ListVisible());
  m_tutorialsList->setVisible(m_tutorials->ListVisible());
  connect(m_tutorialsList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTutorial(item->text()); });
  m_tutorialBrowser = new QTextBrowser(m_tutorialPanel);
  m_tutorialBrowser->setObjectName(QStringLiteral("TutorialBrowser"));
  m_tutorialBrowser->setOpenExternalLinks(true);
  m_previousBtn = new QPushButton(QStringLiteral("< &Previous"), m_tutorialPanel);
  m_previousBtn->setObjectName(QStringLiteral("PreviousBtn"));
  m_nextBtn = new QPushButton(QStringLiteral("&Next >"), m_tutorialPanel);
  m_nextBtn->setObjectName(QStringLiteral("NextBtn"));
  auto* hide = new QPushButton(QStringLiteral("&Hide"), m_tutorialPanel);
  hide->setObjectName(QStringLiteral("CancelBtn"));
  m_showCheck = new QCheckBox(QStringLiteral("Show at start-up"), m_tutorialPanel);
  m_showCheck->setObjectName(QStringLiteral("ShowCheck"));
  connect(m_previousBtn, &QPushButton::clicked, this, [this] {
    // The page changes only when there is a previous or next page to move to.
    if (m_tutorials->Previous()) {
      ShowTutorialPage();
    }
  });
  connect(m_nextBtn, &QPushButton::clicked, this, [this] {
    if (m_tutorials->Next()) {
      ShowTutorialPage();
    }
  });
  // Hide only hides the panel; the tutorial's place and the preference stay.
  connect(hide, &QPushButton::clicked, m_tutorialPanel, &QWidget::hide);
  connect(m_showCheck, &QCheckBox::clicked, this,
          [this](bool checked) { m_prefs.Tutorial = checked; });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_previousBtn);
  buttons->addWidget(m_nextBtn);
  buttons->addStretch();
  buttons->addWidget(hide);
  layout->addWidget(m_tutorialsLabel);
  layout->addWidget(m_tutorialsList);
  layout->addWidget(m_tutorialBrowser, 1);
  layout->addLayout(buttons);
  layout->addWidget(m_showCheck);
  // Starts hidden; FirstShow() shows it when the Tutorial preference is set.
  m_tutorialPanel->hide();
  return m_tutorialPanel;
}

void TMainForm::ShowTutorial(const QString& name) {
  // A name the tutorials do not know hides the panel.
  if (!m_tutorials->Show(name)) {
    m_tutorialPanel->hide();
    return;
  }
  m_showCheck->setChecked(m_prefs.Tutorial);
  // Selects the list entry with exactly that name, when the list has one.
  const QList<QListWidgetItem*> items = m_tutorialsList->findItems(name, Qt::MatchExactly);
  if (!items.isEmpty()) {
    m_tutorialsList->setCurrentItem(items.first());
  }
  // The panel is made at least 260 pixels wide, or wider when its contents need it.
  m_tutorialPanel->resize(std::max(260, m_tutorialPanel->minimumSizeHint().width()),
                          m_tutorialPanel->height());
  m_tutorialPanel->show();
  ShowTutorialPage();
}

void TMainForm::ShowTutorialPage() {
  m_tutorialBrowser->setSource(QUrl::fromLocalFile(m_tutorials->PageFile()));
  // The buttons keep their places; the one that leads nowhere is disabled.
  m_previousBtn->setEnabled(m_tutorials->PreviousVisible());
  m_nextBtn->setEnabled(m_tutorials->NextVisible());
}

void TMainForm::showEvent(QShowEvent* event) {
  // Runs on every show, including when the window returns after a game run or an outside code
  // editor hid it.
  QMainWindow::showEvent(event);
  // Now the frame around the window is known.
  platform::KeepOnScreen(this);
  // On a screen judged too small, answering No ends the program through m_options.terminate, which
  // by default is queued behind the event loop.
  if (ScreenTooSmall(m_options.screenSize()) &&
      !platform::Ui::Current().AskYesNo(kSmallScreenQuestion)) {
    m_options.terminate();
    return;
  }
  // The mode, the logo and the title timer are set again on each show.
  ApplyMode();
  m_logoPanel->setVisible(!m_prefs.NoWebsite);
  m_checkTimer->start();
  m_tree->viewport()->update();
  if (m_firstShow) {
    m_firstShow = false;
    // After the window is on screen, so that the questions and messages of loading the
    // start-up project have their parent shown.
    QTimer::singleShot(0, this, &TMainForm::FirstShow);
  }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (m_fitWhenRestored && !isMaximized()) {
    m_fitWhenRestored = false;
    platform::KeepOnScreen(this);
  }
}

// Runs once after the first show. The extension menu and the news come before the start-up project
// opens; the recovery interval and the tutorial come after.
void TMainForm::FirstShow() {
  CreateExtensionMenuItems();
  ShowNews(false, m_prefs);
  m_logic.OpenAtStart(m_options.arguments);
  ApplyRecoveryInterval();
  if (m_prefs.Tutorial) {
    ShowTutorial(QString::fromLatin1(kFirstTutorial));
  } else {
    m_tutorialPanel->hide();
  }
  UpdateTitle();
  UpdateTreeCommands();
}

void TMainForm::hideEvent(QHideEvent* event) {
  // The title timer does not run while the window is hidden.
  m_checkTimer->stop();
  QMainWindow::hideEvent(event);
}

bool TMainForm::CloseQuery() {
  // Every editor is closed, keeping its changes, before the save question. If the user then
  // cancels, the editors stay closed but the project stays open.
  CloseAll();
  if (!m_logic.AskSaveChanges()) {
    return false;
  }
  // Recovery writing stops only once closing is agreed.
  m_recoveryTimer->stop();
  m_logic.Closing();
  CloseHelp();
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::StoreGeometry() {
  m_prefs.FormMaximized = isMaximized();
  // While maximized, normalGeometry() gives the restored bounds; when it is not valid, the current
  // geometry is stored instead.
  const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
  m_prefs.FormLeft = bounds.left();
  m_prefs.FormTop = bounds.top();
  m_prefs.FormWidth = bounds.width();
  m_prefs.FormHeight = bounds.height();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted; dropEvent() picks out the local files.
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList files;
  // URLs that are not local files are dropped silently, so m_logic may receive an empty list.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      files << url.toLocalFile();
    }
  }
  event->acceptProposedAction();
  m_logic.DropFiles(files);
  // A drop may open a project, so the title is read again.
  UpdateTitle();
}

void TMainForm::UpdateTitle() {
  setWindowTitle(m_logic.Title());
}

void TMainForm::ApplyMode() {
  const bool advanced = m_prefs.Advanced;
  // Hides or shows every advanced-only action, menu separators and the Scripts menu included.
  for (QAction* action : m_advancedOnly) {
    action->setVisible(advanced);
  }
  // The extensions menu shows only in advanced mode and only when it has entries.
  m_extensionsMenu->menuAction()->setVisible(advanced && !m_extensionsMenu->isEmpty());
  Find("AdvancedMode1")->setChecked(advanced);
}

model::CTreeNode* TMainForm::SelectedNode() const {
  const QModelIndex current = m_tree->currentIndex();
  // No current index means no selected node, which the tree commands treat as nothing to act on.
  return current.isValid() ? NodeOf(current) : nullptr;
}

void TMainForm::SelectNode(model::CTreeNode* node) {
  // A node the model cannot find selects nothing, but the commands are still updated.
  const QModelIndex index = m_project.tree.IndexOf(node);
  if (index.isValid()) {
    // Expanded first: a node inside a collapsed one cannot become the current one.
    m_tree->scrollTo(index);
    m_tree->setCurrentIndex(index);
  }
  UpdateTreeCommands();
}

void TMainForm::UpdateTreeCommands() {
  // The rules come from m_logic; this method only applies them to the actions.
  const RTreeCommands commands = m_logic.TreeCommands(SelectedNode());
  // The captions get their mnemonics here: the texts are the program's own, without them.
  Find("Add1")->setEnabled(commands.create);
  Find("Add1")->setText(QLatin1Char('&') + commands.createCaption);
  Find("AddGroup1")->setEnabled(commands.createGroup);
  // Every "Group" in the caption gets a mnemonic: "Create Group" becomes "Create &Group".
  Find("AddGroup1")
      ->setText(QString(commands.createGroupCaption)
                    .replace(QStringLiteral("Group"), QStringLiteral("&Group")));
  Find("Duplicate1")->setEnabled(commands.duplicate);
  Find("Delete1")->setEnabled(commands.remove);
  Find("Rename1")->setEnabled(commands.rename);
  Find("Properties1")->setEnabled(commands.properties);
  Find("Sort1")->setEnabled(commands.sort);
  Find("Export1")->setVisible(commands.exportVisible);
  Find("Export1")->setText(QLatin1Char('&') + commands.exportCaption);
  // The Scripts menu exports what a selected script node names, else every script.
  bool anyScript = false;
  // Stops at the first script that exists; deleted slots do not count.
  for (int i = 0; i < m_project.scripts.Count() && !anyScript; ++i) {
    anyScript = m_project.scripts.Exists(i);
  }
  Find("ExportScripts1")->setEnabled(anyScript);
  Find("ExportScripts1")
      ->setText(QLatin1Char('&') + (commands.exportVisible
                                        ? commands.exportCaption
                                        : QStringLiteral("Export All Scripts...")));
  // The rule of the tree's Create: kinds whose records the program cannot make yet wait.
  for (const auto& [name, kind] : kKindCommands) {
    // Only kinds that can be created are touched; the others keep the state BuildActions() gave
    // them.
    if (CreatableKind(kind)) {
      Find(name)->setEnabled(m_logic.SupportOf(kind).records);
    }
  }
}

void TMainForm::UpdateWindowItems() {
  // The items from the last opening, their separator included, are removed and deleted before the
  // list is built again.
  for (QAction* item : m_windowItems) {
    m_windowMenu->removeAction(item);
    delete item;
  }
  m_windowItems.clear();
  QList<QMdiSubWindow*> windows = m_editors->subWindowList();
  // A window kept hidden between uses (the game information) is not open.
  windows.removeIf([](const QMdiSubWindow* frame) { return frame->isHidden(); });
  // With no visible window, no separator is added either.
  if (windows.isEmpty()) {
    return;
  }
  m_windowItems.push_back(m_windowMenu->addSeparator());
  int number = 0;
  for (QMdiSubWindow* frame : windows) {
    ++number;
    // The first nine can be reached by their number; an "&" in a name is no mnemonic.
    const QString title =
        QString(frame->windowTitle()).replace(QLatin1Char('&'), QStringLiteral("&&"));
    // For example the third window "Sprite A&B" reads "&3 Sprite A&&B", while the tenth window
    // gets its title without a number.
    const QString caption = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title) : title;
    QAction* item = m_windowMenu->addAction(frame->windowIcon(), caption);
    item->setCheckable(true);
    item->setChecked(frame == m_editors->activeSubWindow());
    // The item keeps a guarded pointer, so a window closed meanwhile makes the item do nothing.
    connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
      if (frame) {
        frame->showNormal();
        m_editors->setActiveSubWindow(frame);
      }
    });
    m_windowItems.push_back(item);
  }
}

void TMainForm::UpdateRecentItems() {
  for (int i = 0; i < platform::kRecentCount; ++i) {
    const QString& name = m_prefs.Recent[static_cast<std::size_t>(i)];
    QAction* item = m_recentItems[static_cast<std::size_t>(i)];
    // A slot shows only when recent files are turned on and the slot holds a name.
    item->setVisible(m_prefs.ShowRecent && !name.isEmpty());
    item->setText(RecentCaption(i, name));
  }
}

void TMainForm::ShowTreeContextMenu(const QPoint& position) {
  const QModelIndex index = m_tree->indexAt(position);
  // A right click beside the nodes opens no menu.
  if (!index.isValid()) {
    return;
  }
  // The clicked node becomes current and the commands are evaluated before the popup, so the menu
  // matches that node and not the old selection.
  m_tree->setCurrentIndex(index);
  UpdateTreeCommands();
  m_treeMenu->popup(m_tree->viewport()->mapToGlobal(position));
}

void TMainForm::OpenEditor(model::CTreeNode* node) {
  // Groups and the top-level roots open nothing.
  if (node == nullptr || node->res.rtype != model::CResource::kLeaf) {
    return;
  }
  const int kind = node->res.rkind;
  // Settings, game information and extensions open their own windows instead of a resource editor.
  if (kind == model::kKindSettings) {
    ChangeGameOptions1Click();
    return;
  }
  if (kind == model::kKindGameInfo) {
    ChangeGameInformation1Click();
    return;
  }
  if (kind == model::kKindExtensions) {
    ChangeExtensionPackages1Click();
    return;
  }
  if (!m_logic.SupportOf(kind).editor) {
    // A kind without an editor gets a five-second note in the status bar.
    statusBar()->showMessage(EditorMissingText(kind), kStatusMessageTime);
    return;
  }
  const std::pair<int, int> key{kind, node->res.index};
  // An open editor for the same (kind, index) is raised instead of a second one being made; a null
  // entry left by a closed window falls through.
  if (const auto open = m_resourceEditors.find(key);
      open != m_resourceEditors.end() && open->second) {
    open->second->showNormal();
    m_editors->setActiveSubWindow(open->second);
    return;
  }
  // MakeResourceEditor() returns null for kinds it has no form for, and nothing opens.
  QWidget* form = MakeResourceEditor(kind, node->res.index);
  if (form == nullptr) {
    return;
  }
  QMdiSubWindow* frame = m_editors->addSubWindow(form);
  // The frame deletes itself on close, and the guarded pointer in m_resourceEditors then reads as
  // null.
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setWindowTitle(form->windowTitle());
  frame->setWindowIcon(KindIcon(kind));
  connect(form, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
  // Every window names its resource in its title, so a new title may be a new name.
  connect(form, &QWidget::windowTitleChanged, this,
          [this, key] { m_project.tree.ResourceRenamed(key.first, key.second); });
  // Overwrites any stale null entry for the same key.
  m_resourceEditors[key] = frame;
  frame->show();
  // The frame is shown before it is fitted and placed, so its size is known when
  // CorrectMDIPosition() checks it against the viewport.
  platform::FitToContents(form);
  CorrectMDIPosition(frame);
}

void TMainForm::WatchPictures() {
  // The watch reaches the resource lists through the project, so it always sees the current
  // project's lists.
  m_pictureWatch =
      std::make_unique<model::CPictureWatch>([this](int kind) { return m_project.List(kind); });
  // Installed process-wide; the destructor removes it only if it is still this one.
  model::CPictureWatch::Install(m_pictureWatch.get());
  // Another project names other resources by the same indexes.
  connect(&m_project.tree, &QAbstractItemModel::modelReset, m_pictureWatch.get(),
          &model::CPictureWatch::Clear);
  connect(m_pictureWatch.get(), &model::CPictureWatch::Reloaded, this, [this](int kind, int index) {
    const auto open = m_resourceEditors.find({kind, index});
    if (open != m_resourceEditors.end() && open->second) {
      // Only sprite and background editors show pictures; any other editor for the key is left
      // alone.
      if (auto* sprite = qobject_cast<model::TSpriteForm*>(open->second->widget())) {
        sprite->Refresh();
      } else if (auto* background = qobject_cast<model::TBackgroundForm*>(open->second->widget())) {
        background->Refresh();
      }
    }
    // The icon is made anew for the new time.
    m_tree->viewport()->update();
  });
  connect(m_pictureWatch.get(), &model::CPictureWatch::ReadFailed, this,
          [this](int kind, int index, const QString& fname) {
            // If the list cannot be found, the message shows an empty resource name.
            const model::CResourceList* list = m_project.List(kind);
            statusBar()->showMessage(
                QStringLiteral("The file %1 could not be read; %2 was kept.")
                    .arg(fname, list != nullptr ? list->NameOf(index) : QString()),
                kStatusMessageTime);
          });
}

QWidget* TMainForm::MakeResourceEditor(int kind, int index) {
  switch (kind) {
    case model::kKindBackgrounds: {
      // Sprite and background editors repaint the tree when they change, so its icons follow.
      auto* form = new model::TBackgroundForm(m_project.backgrounds, index, m_prefs.Advanced);
      connect(form, &model::TBackgroundForm::BackgroundChanged, m_tree->viewport(),
              qOverload<>(&QWidget::update));
      return form;
    }
    case model::kKindSprites: {
      auto* form =
          new model::TSpriteForm(m_project.sprites, index, m_prefs.Advanced, m_prefs.SpriteOrigin);
      connect(form, &model::TSpriteForm::SpriteChanged, m_tree->viewport(),
              qOverload<>(&QWidget::update));
      return form;
    }
    case model::kKindFonts:
      return new model::TFontForm(m_project.fonts, index);
    case model::kKindSounds:
      // All sound windows share one playback engine, made on first use by SoundPreview().
      return new TSoundForm(m_project.sounds, index, SoundPreview());
    case model::kKindScripts: {
      auto* form = new script::TScriptForm(m_project, index, m_prefs);
      // A name clicked in a script opens the resource of that name through OpenNamed().
      connect(form, &script::TScriptForm::ResourceRequested, this, &TMainForm::OpenNamed);
      return form;
    }
    case model::kKindRooms: {
      auto* form = new editors::TRoomForm(m_project, index, m_prefs);
      connect(form, &editors::TRoomForm::ObjectRequested, this, [this](int object) {
        // Rooms and objects open the editors of the objects and sprites they name through the
        // tree's leaf for that index.
        OpenEditor(m_project.tree.LeafOf(model::kKindObjects, object));
      });
      return form;
    }
    case model::kKindPaths:
      return new editors::TPathForm(m_project, index);
    case model::kKindObjects: {
      auto* form = new behaviour::TObjectForm(m_project, index, m_prefs);
      connect(form, &behaviour::TObjectForm::SpriteRequested, this, [this](int sprite) {
        OpenEditor(m_project.tree.LeafOf(model::kKindSprites, sprite));
      });
      connect(form, &behaviour::TObjectForm::InformationRequested, this,
              [this](int object) { ShowObjectInformation(object); });
      return form;
    }
    case model::kKindTimeLines: {
      auto* form = new behaviour::TTimeLineForm(m_project, index, m_prefs);
      connect(form, &behaviour::TTimeLineForm::InformationRequested, this,
              &TMainForm::ShowTimeLineInformation);
      return form;
    }
    default:
      return nullptr;
  }
}

std::optional<platform::RCodeResult> TMainForm::EditCode(const platform::RCodeRequest& request) {
  // The outside editor is used only when the built-in one is not chosen and the named program
  // exists. That path always returns a result, with request.who unchanged.
  if (!m_prefs.CodeEditorInternal && QFileInfo::exists(m_prefs.CodeEditor)) {
    // The outside editor has the user's attention until it ends.
    hide();
    const QString text = platform::EditExternally(request.text, m_prefs.CodeEditor);
    show();
    return platform::RCodeResult{text, request.who};
  }
  script::TCodeForm::ROptions options;
  options.caption = request.caption;
  options.printName = request.caption;
  options.code = request.code;
  options.appliesTo = request.appliesTo;
  options.who = request.who;
  script::TCodeForm form(m_project, m_prefs, request.text, options, this);
  connect(&form, &script::TCodeForm::ResourceRequested, this, &TMainForm::OpenNamed);
  // In the built-in editor, a dialog that was not accepted returns no result, which means the code
  // stays as it was.
  if (form.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return platform::RCodeResult{form.Text(), form.Who()};
}

void TMainForm::ShowObjectInformation1Click() {
  // Passes -1 as the object; the window is kept under the key (objects, -1) like any other.
  ShowObjectInformation(-1);
}

bool TMainForm::RaiseDocument(std::pair<int, int> key) {
  // operator[] inserts an empty entry when the key is new, so the answer is then false. Each frame
  // kept in m_documents has to wrap a behaviour::TDocumentForm for the cast below.
  const QPointer<QMdiSubWindow>& open = m_documents[key];
  if (!open) {
    return false;
  }
  static_cast<behaviour::TDocumentForm*>(open->widget())->Refresh();
  open->showNormal();
  m_editors->setActiveSubWindow(open);
  return true;
}

void TMainForm::ShowObjectInformation(int object) {
  const std::pair key{static_cast<int>(model::kKindObjects), object};
  if (!RaiseDocument(key)) {
    // The new frame is stored under the key, so the next request for the same object raises it.
    m_documents[key] = ShowDocument(new behaviour::TObjectInfoForm(m_project, object));
  }
}

void TMainForm::ShowTimeLineInformation(int timeline) {
  const std::pair key{static_cast<int>(model::kKindTimeLines), timeline};
  if (!RaiseDocument(key)) {
    m_documents[key] = ShowDocument(new behaviour::TTimeLineInfoForm(m_project, timeline));
  }
}

QMdiSubWindow* TMainForm::ShowDocument(QWidget* form) {
  // Like an editor frame, but without a kind icon and without the rename hook.
  QMdiSubWindow* frame = m_editors->addSubWindow(form);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setWindowTitle(form->windowTitle());
  connect(form, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
  frame->show();
  platform::FitToContents(form);
  CorrectMDIPosition(frame);
  return frame;
}

void TMainForm::ShowInfoWindow(script::EInfoWindow window) {
  // One window per kind of report; a second request refreshes and raises the open one.
  QPointer<QMdiSubWindow>& open = m_infoWindows[window];
  if (open) {
    static_cast<script::TInfoForm*>(open->widget())->Refresh();
    open->showNormal();
    m_editors->setActiveSubWindow(open);
    return;
  }
  // Assigning through the reference fills the map entry.
  open = AddInfoWindow(script::InfoContent(window, m_project));
}

QMdiSubWindow* TMainForm::AddInfoWindow(script::RInfoContent content) {
  // Not stored in m_infoWindows, so each search result gets a window of its own.
  auto* form = new script::TInfoForm(std::move(content));
  connect(form, &script::TInfoForm::LineClicked, this, &TMainForm::OpenInfoTarget);
  return ShowDocument(form);
}

void TMainForm::OpenInfoTarget(const script::RInfoLine& line) {
  // Trigger lines open the triggers window, and only when the trigger still exists.
  if (line.kind == script::kTriggerTarget) {
    if (m_project.triggers.Exists(line.index)) {
      ShowTriggers(line.index);
    }
    return;
  }
  const model::CResourceList* list = m_project.List(line.kind);
  // A line naming a resource that was deleted since the report was made does nothing.
  if (list == nullptr || !list->Exists(line.index)) {
    return;
  }
  OpenEditor(m_project.tree.LeafOf(line.kind, line.index));
  // A script opens at the line the report names.
  const auto open = m_resourceEditors.find({line.kind, line.index});
  if (line.kind == model::kKindScripts && line.line > 0 && open != m_resourceEditors.end() &&
      open->second) {
    auto* form = static_cast<script::TScriptForm*>(open->second->widget());
    form->Editor().Model().ShowPosition(line.line - 1, 0);
    form->Editor().Refresh();
  }
}

void TMainForm::OpenNamed(const QString& name) {
  // In the order in which the editor colours names.
  for (const int kind : {model::kKindObjects, model::kKindRooms, model::kKindSprites,
                         model::kKindSounds, model::kKindBackgrounds, model::kKindScripts,
                         model::kKindPaths, model::kKindFonts, model::kKindTimeLines}) {
    // Every kind in the list is taken to have a list; the pointer is not checked.
    const model::CResourceList& list = *m_project.List(kind);
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Exists(i) && list.NameOf(i) == name) {
        OpenEditor(m_project.tree.LeafOf(kind, i));
        return;
      }
    }
  }
}

void TMainForm::CloseWithoutQuestion(QMdiSubWindow* frame) {
  // Windows that ask before closing offer a way to close keeping their changes.
  if (!QMetaObject::invokeMethod(frame->widget(), "CloseKeepingChanges")) {
    frame->close();
  }
}

CSoundPreview& TMainForm::SoundPreview() {
  // Made and initialised once, on the first sound editor; later calls reuse it.
  if (!m_soundPreview) {
    m_soundPreview = std::make_unique<CSoundPreview>();
    m_soundPreview->InitSound();
  }
  return *m_soundPreview;
}

void TMainForm::CloseResourceEditors(const model::CTreeNode* node) {
  if (node == nullptr) {
    return;
  }
  // Depth first, children before the node itself, so deleting a group closes the windows of every
  // resource inside it.
  for (int row = 0; row < node->ChildCount(); ++row) {
    CloseResourceEditors(node->Child(row));
  }
  if (node->res.rtype != model::CResource::kLeaf) {
    return;
  }
  // The node's information window, if one is open, is closed too.
  if (const auto document = m_documents.find({node->res.rkind, node->res.index});
      document != m_documents.end() && document->second) {
    document->second->close();
  }
  const auto open = m_resourceEditors.find({node->res.rkind, node->res.index});
  if (open == m_resourceEditors.end()) {
    return;
  }
  if (QMdiSubWindow* frame = open->second) {
    CloseWithoutQuestion(frame);
  }
  // The entry is erased even when its window had already closed.
  m_resourceEditors.erase(open);
}

void TMainForm::CorrectMDIPosition(QWidget* form) const {
  // Maximized windows keep their place.
  if (form == nullptr || form->isMaximized()) {
    return;
  }
  form->move(shell::CorrectMDIPosition(form->pos(), form->size(), m_editors->viewport()->size()));
}

void TMainForm::CloseAll() {
  // The flag is up while the windows close, so code reached from those closes can tell it is part
  // of closing everything.
  m_closingAll = true;
  const QList<QMdiSubWindow*> windows = m_editors->subWindowList();
  // Closes from the last window to the first.
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    CloseWithoutQuestion(*it);
  }
  // Also drops entries whose windows were already gone.
  m_resourceEditors.clear();
  m_closingAll = false;
}

void TMainForm::New1Click() {
  // After every project command the title is read again, since the file name or the changed state
  // may have moved.
  m_logic.New();
  UpdateTitle();
}

void TMainForm::Open1Click() {
  m_logic.Open();
  UpdateTitle();
}

void TMainForm::Save1Click() {
  m_logic.Save();
  UpdateTitle();
}

void TMainForm::SaveAs1Click() {
  m_logic.SaveAs();
  UpdateTitle();
}

void TMainForm::ClearList1Click() {
  m_logic.ClearRecent();
}

void TMainForm::AdvancedMode1Click() {
  m_logic.ChangeMode();
  ApplyMode();
  UpdateTitle();
}

void TMainForm::Preferences1Click() {
  // Only in advanced mode; the logo and the recovery timer follow what the dialog changed.
  if (!m_prefs.Advanced) {
    return;
  }
  ShowPreferences(m_prefs, m_options.preferencesFile, this);
  m_logoPanel->setVisible(!m_prefs.NoWebsite);
  ApplyRecoveryInterval();
}

void TMainForm::ApplyRecoveryInterval() {
  if (m_options.recovery == nullptr || m_prefs.RecoveryInterval <= 0) {
    m_recoveryTimer->stop();
  } else {
    // The interval is kept in seconds: 300 becomes 300000 ms. Calling start() again restarts the
    // countdown.
    m_recoveryTimer->start(m_prefs.RecoveryInterval * 1000);
  }
}

// No editor that draws the backdrop is open yet, so accepting needs no repaint here.
void TMainForm::ransparentBackgroundSettings1Click() {
  imaging::ShowTransparencySettings(this);
}

void TMainForm::Exit1Click() {
  // Goes through closeEvent(), and so through CloseQuery().
  close();
}

void TMainForm::Add1Click() {
  model::CTreeNode* node = SelectedNode();
  // The same check that enables the command is repeated here, so a stale selection does nothing.
  if (node == nullptr || !m_logic.TreeCommands(node).create) {
    return;
  }
  model::CTreeNode* added =
      m_project.tree.AddAtNode(node, model::CResource::kLeaf, node->res.rkind);
  if (added != nullptr) {
    SelectNode(added);
    OpenEditor(added);
  }
}

void TMainForm::Duplicate1Click() {
  model::CTreeNode* node = SelectedNode();
  if (node == nullptr || !m_logic.TreeCommands(node).duplicate) {
    return;
  }
  if (model::CTreeNode* copy = m_project.tree.DuplicateNode(node)) {
    SelectNode(copy);
    OpenEditor(copy);
  }
}

void TMainForm::AddGroup1Click() {
  model::CTreeNode* node = SelectedNode();
  // Groups are made only in advanced mode.
  if (!m_prefs.Advanced || node == nullptr || !m_logic.TreeCommands(node).createGroup) {
    return;
  }
  if (model::CTreeNode* group =
          m_project.tree.AddAtNode(node, model::CResource::kGroup, node->res.rkind)) {
    SelectNode(group);
  }
}

void TMainForm::Delete1Click() {
  model::CTreeNode* node = SelectedNode();
  // The windows hold their resources; they go before the resources do, once the user agreed.
  m_logic.DeleteNode(node,
                     [this](const model::CTreeNode* doomed) { CloseResourceEditors(doomed); });
  UpdateTreeCommands();
}

void TMainForm::Rename1Click() {
  if (m_logic.TreeCommands(SelectedNode()).rename) {
    // Starts inline editing of the current node; the model takes the new name.
    m_tree->edit(m_tree->currentIndex());
  }
}

void TMainForm::Properties1Click() {
  if (m_logic.TreeCommands(SelectedNode()).properties) {
    OpenEditor(SelectedNode());
  }
}

void TMainForm::Sort1Click() {
  model::CTreeNode* node = SelectedNode();
  if (m_prefs.Advanced && node != nullptr && m_logic.TreeCommands(node).sort) {
    // Sorts only the children of the selected node.
    m_project.tree.SortChildren(node);
  }
}

void TMainForm::FindResource1Click() {
  m_logic.FindResource();
}

void TMainForm::ExpandResourceTree1Click() {
  if (m_prefs.Advanced) {
    m_tree->expandAll();
  }
}

void TMainForm::CollapseResourceTree1Click() {
  if (m_prefs.Advanced) {
    m_tree->collapseAll();
  }
}

void TMainForm::AddResource(int kind) {
  if (!m_logic.SupportOf(kind).records) {
    return;
  }
  // Unlike Add1Click(), the new resource goes under the kind's top-level node, whatever is
  // selected.
  model::CTreeNode* root = m_project.tree.TopLevel(kind);
  if (model::CTreeNode* added = m_project.tree.AddAtNode(root, model::CResource::kLeaf, kind)) {
    SelectNode(added);
    OpenEditor(added);
  }
}

void TMainForm::AddSprite1Click() {
  AddResource(model::kKindSprites);
}

void TMainForm::AddObject1Click() {
  AddResource(model::kKindObjects);
}

void TMainForm::AddRoom1Click() {
  AddResource(model::kKindRooms);
}

void TMainForm::AddSound1Click() {
  AddResource(model::kKindSounds);
}

void TMainForm::AddBackground1Click() {
  AddResource(model::kKindBackgrounds);
}

void TMainForm::AddPath1Click() {
  // Paths, scripts, fonts and time lines can be made only in advanced mode, matching
  // AdvancedOnlyCommand().
  if (m_prefs.Advanced) {
    AddResource(model::kKindPaths);
  }
}

void TMainForm::AddScript1Click() {
  if (m_prefs.Advanced) {
    AddResource(model::kKindScripts);
  }
}

void TMainForm::AddFont1Click() {
  if (m_prefs.Advanced) {
    AddResource(model::kKindFonts);
  }
}

void TMainForm::AddTimeLine1Click() {
  if (m_prefs.Advanced) {
    AddResource(model::kKindTimeLines);
  }
}

void TMainForm::ChangeGameOptions1Click() {
  // A modal dialog; the project changes only through it.
  model::TOptionForm form(m_project, m_prefs.Advanced, this);
  form.setWindowIcon(KindIcon(model::kKindSettings));
  form.exec();
}

void TMainForm::Cascade1Click() {
  m_editors->cascadeSubWindows();
}

void TMainForm::ArrangeIcons1Click() {
  // Minimized editors line up along the bottom edge, left to right.
  int left = 0;
  for (QMdiSubWindow* window : m_editors->subWindowList()) {
    if (window->isMinimized()) {
      // For example two minimized windows 160 pixels wide go to x = 0 and x = 160, each with its
      // bottom on the viewport's bottom edge.
      window->move(left, m_editors->viewport()->height() - window->height());
      left += window->width();
    }
  }
}

QMdiSubWindow* TMainForm::ShowSingleWindow(QPointer<QMdiSubWindow>& slot,
                                           const std::function<QWidget*()>& make) {
  // The form is made only when the slot is empty. The frame deletes itself on close, so the next
  // call makes a new form.
  if (!slot) {
    QWidget* form = make();
    slot = m_editors->addSubWindow(form);
    slot->setAttribute(Qt::WA_DeleteOnClose);
    slot->setWindowTitle(form->windowTitle());
    slot->show();
    platform::FitToContents(form);
    CorrectMDIPosition(slot);
  }
  // Made or reused, the window is always shown normal and activated.
  slot->showNormal();
  m_editors->setActiveSubWindow(slot);
  return slot;
}

void TMainForm::ShowTriggers(int index) {
  QMdiSubWindow* frame =
      ShowSingleWindow(m_triggers, [this] { return new script::TTriggerForm(m_project, m_prefs); });
  // m_triggers is filled only by this method, so its widget is a TTriggerForm.
  static_cast<script::TTriggerForm*>(frame->widget())->ShowTrigger(index);
}

void TMainForm::ImportResources1Click() {
  if (!m_prefs.Advanced) {
    return;
  }
  const std::optional<QString> chosen = platform::Ui::Current().OpenFileName(
      QStringLiteral("Import Resources"), kResourceFilter, kResourceFile);
  // An empty name counts the same as a cancelled dialog.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  // Every editor closes, keeping its changes, before the import changes the project.
  CloseAll();
  shell::ImportResources(
      m_project, *chosen,
      [this](shell::RImportChoice& choice) {
        // m_lastImport carries the answers of the last import into the next question.
        return shell::TImportForm::Ask(choice, m_lastImport, this);
      },
      ResourceContext());
  UpdateTreeCommands();
  UpdateTitle();
}

void TMainForm::ExportResources1Click() {
  if (!m_prefs.Advanced) {
    return;
  }
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Export Resources"), kResourceFilter, kResourceFile);
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  // A name typed without an extension gets ".vzres".
  const QString fileName = WithExtension(*chosen, QStringLiteral(".vzres"));
  shell::ExportResources(
      m_project, fileName,
      [this](shell::TResourceParts& parts) { return shell::TExportForm::Ask(parts, this); },
      ResourceContext());
}

void TMainForm::ImportScripts1Click() {
  if (!m_prefs.Advanced) {
    return;
  }
  const std::optional<QString> chosen = platform::Ui::Current().OpenFileName(
      QStringLiteral("Import Scripts"), kScriptFilter, ScriptFolder());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  m_prefs.ScriptDir = QFileInfo(*chosen).absolutePath();
  // The chosen file becomes the name proposed by the next script export.
  m_lastScriptFile = *chosen;
  model::ImportScripts(m_project, *chosen);
  UpdateTreeCommands();
}

void TMainForm::ExportScripts1Click() {
  if (!m_prefs.Advanced) {
    return;
  }
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Export Scripts"), kScriptFilter,
      m_lastScriptFile.isEmpty() ? ScriptFolder() : m_lastScriptFile);
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  const QString fileName = WithExtension(*chosen, QStringLiteral(".vzl"));
  m_prefs.ScriptDir = QFileInfo(fileName).absolutePath();
  const model::CTreeNode* node = SelectedNode();
  // A selected node of the script kind, leaf, group or root, limits the export to what it holds;
  // otherwise all scripts go.
  if (node == nullptr || node->res.rkind != model::kKindScripts) {
    node = m_project.tree.TopLevel(model::kKindScripts);
  }
  model::ExportScripts(m_project, node, fileName);
}

QString TMainForm::ScriptFolder() const {
  // The trailing slash makes the dialog open inside the folder; a folder that no longer exists
  // gives an empty start.
  return QFileInfo(m_prefs.ScriptDir).isDir() ? m_prefs.ScriptDir + QLatin1Char('/') : QString();
}

void TMainForm::DefineTriggers1Click() {
  ShowTriggers(0);
}

void TMainForm::CreateExtensionMenuItems() {
  m_extensionsMenu->clear();
  const behaviour::CPackageTable& table = behaviour::ExtensionPackages();
  // Only packages that have a help file get an item.
  for (int i = 0; i < table.PackageCount(); ++i) {
    if (table.PackageHelpFile(i).isEmpty()) {
      continue;
    }
    // Each new item goes on top, and carries the name: an index would go stale on a reload.
    const QString name = table.PackageName(i);
    // A package's name is shown as it is: an "&" in it is no mnemonic.
    auto* item = new QAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                             m_extensionsMenu);
    connect(item, &QAction::triggered, this, [name] {
      const behaviour::CPackageTable& packages = behaviour::ExtensionPackages();
      behaviour::OpenPackageHelp(packages, packages.FindPackage(name));
    });
    // value(0) is null while the menu is empty, and insertAction() then appends, so packages A, B,
    // C end up listed as C, B, A.
    m_extensionsMenu->insertAction(m_extensionsMenu->actions().value(0), item);
  }
  m_extensionsMenu->menuAction()->setVisible(m_prefs.Advanced && !m_extensionsMenu->isEmpty());
}

void TMainForm::ChangeExtensionPackages1Click() {
  if (!m_prefs.Advanced) {
    return;
  }
  behaviour::TExtensionForm form(
      behaviour::ExtensionPackages(),
      [] { behaviour::ReloadPackageLibraries(platform::ProgramFolder()); }, this);
  form.exec();
  // The menu is rebuilt after the dialog, as the set of packages may have changed.
  CreateExtensionMenuItems();
  UpdateTitle();
}

build::TCompileForm TMainForm::CompileForm() {
  // The game context is brought up to date on every build: the mode, the libraries' init codes and
  // the packages.
  m_gameContext.advancedMode = m_prefs.Advanced;
  m_gameContext.libraryInitCodes = behaviour::ActionLibraries().InitCodes();
  behaviour::AttachPackages(m_gameContext, behaviour::ExtensionPackages());
  build::TCompileForm::Hooks hooks;
  hooks.hideWindows = [this] {
    // The game information window is closed keeping its changes, but only when it is showing.
    if (m_gameInfo && !m_gameInfo->isHidden()) {
      CloseWithoutQuestion(m_gameInfo);
    }
    hide();
  };
  hooks.showMainWindow = [this] {
    show();
    activateWindow();
  };
  return build::TCompileForm({m_project, m_gameContext, m_logic.FileName()}, m_prefs, hooks);
}

void TMainForm::RunGame(bool debug) {
  // While a game runs with the window hidden, a second run waits its turn.
  if (!isVisible() || platform::WaitingForProgram() || !CheckRoomToRun(m_project)) {
    return;
  }
  // Both runs build from the current project and file name; the flag alone picks debug mode.
  CompileForm().Run(0, m_logic.FileName(), debug);
}

void TMainForm::Run1Click() {
  RunGame(false);
}

void TMainForm::Debug1Click() {
  RunGame(true);
}

void TMainForm::Createstandalone1Click() {
  // Making an executable does not need the window to be visible.
  if (CheckRoomToRun(m_project)) {
    CompileForm().SaveOutput(0, m_logic.FileName());
  }
}

void TMainForm::ChangeGameInformation1Click() {
  // One window for the whole run: closing hides it, and it shows the page as it is now.
  if (!m_gameInfo) {
    auto* form = new model::THelpForm(m_project.gameInfo);
    m_gameInfo = m_editors->addSubWindow(form);
    // Closing only hides this frame, so the same window and its pointer last for the whole run.
    m_gameInfo->setAttribute(Qt::WA_DeleteOnClose, false);
    m_gameInfo->setWindowTitle(form->windowTitle());
  } else if (m_gameInfo->isHidden()) {
    // Reloaded only when shown again after being hidden, so an open window keeps what it shows.
    static_cast<model::THelpForm*>(m_gameInfo->widget())->Reload();
  }
  m_gameInfo->showNormal();
  platform::FitToContents(m_gameInfo->widget());
  CorrectMDIPosition(m_gameInfo);
  m_editors->setActiveSubWindow(m_gameInfo);
}

void TMainForm::DefineConstants1Click() {
  ShowSingleWindow(m_constants, [this] { return new model::TConstantsForm(m_project.constants); });
}

void TMainForm::IncludedFiles1Click() {
  ShowSingleWindow(m_includes, [this] { return new model::TIncludeForm(m_project.includedFiles); });
}

void TMainForm::ShowBuiltinVariables1Click() {
  ShowInfoWindow(script::EInfoWindow::BuiltinVariables);
}

void TMainForm::ShowBuiltinFunctions1Click() {
  ShowInfoWindow(script::EInfoWindow::BuiltinFunctions);
}

void TMainForm::ShowExtensionFunctions1Click() {
  ShowInfoWindow(script::EInfoWindow::ExtensionNames);
}

void TMainForm::ShowConstants1Click() {
  ShowInfoWindow(script::EInfoWindow::Constants);
}

void TMainForm::ShowResourceNames1Click() {
  ShowInfoWindow(script::EInfoWindow::ResourceNames);
}

void TMainForm::SearchinScripts1Click() {
  // Each search opens a new results window; a cancelled search opens none.
  if (std::optional<script::RInfoContent> search = script::AskScriptSearch(m_project)) {
    AddInfoWindow(std::move(*search));
  }
}

void TMainForm::CheckResourceNames1Click() {
  ShowInfoWindow(script::EInfoWindow::NameReport);
}

void TMainForm::CheckAllScripts1Click() {
  ShowInfoWindow(script::EInfoWindow::ScriptCheck);
}

void TMainForm::CloseAll1Click() {
  CloseAll();
}

void TMainForm::Contents1Click() {
  ShowHelpContents(this);
}

void TMainForm::OpenVZFolder1Click() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(platform::ProgramFolder()));
}

void TMainForm::AboutVorzel1Click() {
  QMessageBox about(QMessageBox::Information, QStringLiteral("About Vorzel"),
                    QStringLiteral("Vorzel ") + QLatin1String(kTitleVersion) +
                        QStringLiteral("\n\nAn environment for making two-dimensional games."),
                    QMessageBox::Ok, this);
  // Plain text, so nothing in the version string is read as markup.
  about.setTextFormat(Qt::PlainText);
  about.exec();
}

void ConfigureApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Vorzel"));
  QCoreApplication::setApplicationVersion(QLatin1String(kTitleVersion));
  // An empty display name keeps Qt from appending one to the window titles, which the title
  // tick builds in full.
  QGuiApplication::setApplicationDisplayName(QString());
  QGuiApplication::setWindowIcon(ProgramIcon());
}

int RunVorzel(const QStringList& arguments) {
  ConfigureApplication();
  behaviour::RegisterRecordClasses();
  platform::QtUi ui;
  // Installs the Qt dialogs as the program's Ui for the whole run.
  platform::ScopedUi installed(ui);

  // Before any window: the temporary folder, then the preferences (a first run asks the mode).
  platform::CreateTempFolder();
  platform::RemoveTempFolderAtExit();
  platform::Preferences& prefs = platform::Preferences::Current();
  const QString prefsFile = platform::PreferencesFile();
  // The screen size is passed in with the file, so stored sizes can be judged against the current
  // screen.
  platform::ReadPreferences(prefs, prefsFile, platform::PrimaryScreenSize());
  if (const int code = platform::TerminationRequested()) {
    // Ended during the first-run question: nothing was chosen, so nothing is written.
    platform::RemoveTempFolder();
    return code;
  }

  // The user's folders, the installed packages, then the libraries with those of the packages.
  behaviour::StartPackages(platform::ProgramFolder(), model::Project().extensions);
  behaviour::ActionLibraries().LoadActionLibraries(
      behaviour::PackageLibraryFolders(platform::ProgramFolder()));
  script::InstallPackageNames();
  // What the code editors offer while typing; missing files leave them without.
  script::LoadHelpNames(platform::ProgramFolder() + QStringLiteral("fnames"));
  script::LoadSnippets(platform::ProgramFolder() + QStringLiteral("snippets.txt"));

  int result = 0;
  {
    CRecovery recovery;
    TMainForm::Options options;
    options.arguments = arguments;
    options.preferencesFile = prefsFile;
    options.recovery = &recovery;
    TMainForm window(model::Project(), prefs, options);
    // Dialogs take the main window as their parent during the event loop; this is undone before
    // the window is destroyed.
    ui.SetParent(&window);
    window.show();
    result = QApplication::exec();
    ui.SetParent(nullptr);
    // The geometry is read after the loop ends, while the window still exists, and is written with
    // the preferences below.
    window.StoreGeometry();
  }
  platform::WritePreferences(prefs, prefsFile);
  platform::RemoveTempFolder();
  return result;
}

}  // namespace shell
