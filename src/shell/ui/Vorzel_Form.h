#pragma once

#include "platform/Platform_CodeEdit.h"

#include "build/Compile_Form.h"
#include "model/Project_File.h"
#include "script/project/Info_Windows.h"
#include "shell/Resource_Export.h"
#include "shell/Vorzel_Logic.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QPushButton;
class QTextBrowser;
class QTimer;
class QTreeView;

namespace model {
class CPictureWatch;
class CProject;
class CTreeNode;
}  // namespace model

namespace platform {
struct Preferences;
}

namespace shell {

class CRecovery;

class CResourceIcons;
class CSoundPreview;
class CTutorials;

// The main window: the resource tree on the left with the logo under it, the editor windows in
// the middle, the tutorial panel on the right. Each command is one QAction, shared by the menu,
// the tool bar and the tree's context menu, found by its object name (the handler's name
// without "Click": "New1", "AddScript1"...). The decisions live in CMainLogic; this class turns
// events into its calls and shows its answers.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  struct Options {
    // The command-line arguments after the program's name.
    QStringList arguments;
    // Where the preferences are written when the preferences dialog is left with OK.
    QString preferencesFile;
    // The size of the screen the window is shown on (the real primary screen by default).
    std::function<QSize()> screenSize;
    // Ends the program when the user declines to go on with a too small screen.
    std::function<void()> terminate;
    // Where recovery copies are kept and looked for; none without.
    CRecovery* recovery = nullptr;
  };

  TMainForm(model::CProject& project, platform::Preferences& prefs, Options options,
            QWidget* parent = nullptr);
  ~TMainForm() override;

  CMainLogic& Logic() { return m_logic; }
  QMdiArea* EditorArea() const { return m_editors; }
  QTreeView* ResourceTree() const { return m_tree; }
  // Set while CloseAll() closes the editor windows: they then keep their changes unasked.
  bool ClosingAll() const { return m_closingAll; }
  // Keeps an editor window that is being placed inside the editor area.
  void CorrectMDIPosition(QWidget* form) const;

  // The road of every way of closing (the window manager, Exit, a logout): closes the editors,
  // then asks about unsaved changes; true when the program may end.
  bool CloseQuery();
  void CloseAll();
  // Writes the window's normal bounds and maximized state into the preferences.
  void StoreGeometry();
  // The title tick, also run by the timer every 100 ms while the window is shown.
  void UpdateTitle();
  model::CTreeNode* SelectedNode() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QString& shortcut,
                      void (TMainForm::*handler)());
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  // The commands', editor windows' and logo's pictures, drawn for the current palette.
  void ApplyIcons();
  QWidget* BuildTreePanel();
  QWidget* BuildTutorialPanel();
  QAction* Find(const char* name) const;

  void FirstShow();
  void ApplyMode();
  void UpdateTreeCommands();
  void UpdateRecentItems();
  // The open editor windows at the end of the Window menu, the active one checked.
  void UpdateWindowItems();
  void ShowTreeContextMenu(const QPoint& position);
  void SelectNode(model::CTreeNode* node);
  void OpenEditor(model::CTreeNode* node);
  // The resource's window, made when it is not open; none for kinds without one.
  QWidget* MakeResourceEditor(int kind, int index);
  // The code-editing hook of every editor: the user's outside editor when the preferences name
  // one that exists, else the program's code window.
  std::optional<platform::RCodeResult> EditCode(const platform::RCodeRequest& request);
  // Sprites and backgrounds loaded from files follow those files; their windows and icons
  // follow a reload.
  void WatchPictures();
  // Closes, without their own questions, the windows of the resources in the node's subtree.
  void CloseResourceEditors(const model::CTreeNode* node);
  // Sound windows ask about unsaved changes when closed; here they keep them.
  void CloseWithoutQuestion(QMdiSubWindow* frame);
  CSoundPreview& SoundPreview();
  // Shows the information window of a kind, made or recomputed, in front.
  void ShowInfoWindow(script::EInfoWindow window);
  QMdiSubWindow* AddInfoWindow(script::RInfoContent content);
  // Opens what a line of an information window names, when it still exists.
  void OpenInfoTarget(const script::RInfoLine& line);
  // A window of which there is one, made when first asked for, brought to the front.
  QMdiSubWindow* ShowSingleWindow(QPointer<QMdiSubWindow>& slot,
                                  const std::function<QWidget*()>& make);
  // The one trigger window, with trigger `index` selected.
  void ShowTriggers(int index);
  // Opens the resource of this name (F12 in a code editor), the first kind that has it.
  void OpenNamed(const QString& name);
  void ShowTutorial(const QString& name);
  void ShowTutorialPage();

  // Command handlers, named as the commands.
  void New1Click();
  void Open1Click();
  void Save1Click();
  void SaveAs1Click();
  void ClearList1Click();
  void AdvancedMode1Click();
  void Preferences1Click();
  void ransparentBackgroundSettings1Click();
  // Edit > Show Object Information: every object, in one window.
  void ShowObjectInformation1Click();
  // File > Import Resources and Export Resources: resource files.
  void ImportResources1Click();
  void ExportResources1Click();
  // Scripts > Import Scripts and Export Scripts (and the tree's Export): script files.
  void ImportScripts1Click();
  void ExportScripts1Click();
  // ScriptDir with a final '/', when it is a folder; else empty (the dialog's own start).
  QString ScriptFolder() const;
  // The information window of one object, or of all for -1: one window each.
  void ShowObjectInformation(int object);
  void ShowTimeLineInformation(int timeline);
  // An information document in a sub-window of its own.
  QMdiSubWindow* ShowDocument(QWidget* form);
  // The open information window of that key brought forward and made anew; false when none.
  bool RaiseDocument(std::pair<int, int> key);
  void Exit1Click();
  void Add1Click();
  void Duplicate1Click();
  void AddGroup1Click();
  void Delete1Click();
  void Rename1Click();
  void Properties1Click();
  void Sort1Click();
  void FindResource1Click();
  void ExpandResourceTree1Click();
  void CollapseResourceTree1Click();
  void AddSprite1Click();
  void AddObject1Click();
  void AddRoom1Click();
  void AddSound1Click();
  void AddBackground1Click();
  void AddPath1Click();
  void AddScript1Click();
  void AddFont1Click();
  void AddTimeLine1Click();
  void ChangeGameOptions1Click();
  void DefineTriggers1Click();
  void ChangeGameInformation1Click();
  void ChangeExtensionPackages1Click();
  // Help > Extension Packages: a help item per installed package that has a help file.
  void CreateExtensionMenuItems();
  void Run1Click();
  void Debug1Click();
  void Createstandalone1Click();
  // The test run; nothing while a game runs with the window hidden.
  void RunGame(bool debug);
  // The test run and the stand-alone executable of the open project.
  build::TCompileForm CompileForm();
  void DefineConstants1Click();
  void IncludedFiles1Click();
  void ShowBuiltinVariables1Click();
  void ShowBuiltinFunctions1Click();
  void ShowExtensionFunctions1Click();
  void ShowConstants1Click();
  void ShowResourceNames1Click();
  void SearchinScripts1Click();
  void CheckResourceNames1Click();
  void CheckAllScripts1Click();
  void Cascade1Click();
  void ArrangeIcons1Click();
  void CloseAll1Click();
  void Contents1Click();
  void OpenVZFolder1Click();
  void AboutVorzel1Click();
  // Creates a resource of `kind` under its top-level entry and opens its editor.
  void AddResource(int kind);

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  Options m_options;
  CMainLogic m_logic;
  std::unique_ptr<CTutorials> m_tutorials;
  // Made when the first sound window opens, so a machine without sound asks nothing sooner.
  std::unique_ptr<CSoundPreview> m_soundPreview;
  std::unique_ptr<CResourceIcons> m_icons;
  // The windows report their loads to it (CPictureWatch::Current); forgotten with the project.
  std::unique_ptr<model::CPictureWatch> m_pictureWatch;
  // The one editor window of each resource, by kind and slot.
  std::map<std::pair<int, int>, QPointer<QMdiSubWindow>> m_resourceEditors;
  // The one window of each kind of information.
  std::map<script::EInfoWindow, QPointer<QMdiSubWindow>> m_infoWindows;
  // The information windows of objects (index -1: all of them) and time lines, by kind and
  // index; they close with their resource.
  std::map<std::pair<int, int>, QPointer<QMdiSubWindow>> m_documents;
  // The script file last imported: where the export dialog starts.
  QString m_lastScriptFile;
  // The conflict rule and group box of the last import, offered again by the next.
  shell::RImportChoice m_lastImport;
  QPointer<QMdiSubWindow> m_triggers;
  QMenu* m_extensionsMenu = nullptr;
  // What games are written with; the compile window keeps a reference to it.
  model::ProjectFileContext m_gameContext;
  QPointer<QMdiSubWindow> m_constants;
  // Hidden, not closed, between uses.
  QPointer<QMdiSubWindow> m_gameInfo;
  QPointer<QMdiSubWindow> m_includes;

  bool m_firstShow = true;
  bool m_closingAll = false;
  // Set when the window leaves the maximized state, until its restored bounds are fitted.
  bool m_fitWhenRestored = false;

  QTreeView* m_tree = nullptr;
  QMdiArea* m_editors = nullptr;
  QWidget* m_logoPanel = nullptr;
  QLabel* m_logo = nullptr;
  QWidget* m_tutorialPanel = nullptr;
  QListWidget* m_tutorialsList = nullptr;
  QLabel* m_tutorialsLabel = nullptr;
  QTextBrowser* m_tutorialBrowser = nullptr;
  QPushButton* m_previousBtn = nullptr;
  QPushButton* m_nextBtn = nullptr;
  QCheckBox* m_showCheck = nullptr;
  QTimer* m_checkTimer = nullptr;
  // Writes recovery copies at the interval the preferences ask for.
  QTimer* m_recoveryTimer = nullptr;
  void ApplyRecoveryInterval();
  QMenu* m_treeMenu = nullptr;
  QMenu* m_tutorialsMenu = nullptr;
  QMenu* m_windowMenu = nullptr;
  std::vector<QAction*> m_windowItems;
  std::vector<QAction*> m_recentItems;
  // Shown in advanced mode only: the commands, menus and separators that mode hides.
  std::vector<QAction*> m_advancedOnly;
};

// The application's names, set once before any window: the window titles are the program's
// own, so no display name is appended to them.
void ConfigureApplication();

// The program from start to end inside an existing application object: the temporary folder,
// the preferences, the main window with the given arguments, the event loop, and the way back.
// Returns the program's exit code.
int RunVorzel(const QStringList& arguments);

}  // namespace shell
