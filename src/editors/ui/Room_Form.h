#pragma once

#include "editors/Room_Editor.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace model {
class CProject;
}

namespace platform {
struct Preferences;
}

namespace editors {

// The view of the room: the editor's picture at its zoom and scroll, with scroll bars over the
// room's zoomed size. The pointer, the wheel and the Space and C keys go to the editor.
class TRoomCanvas : public QAbstractScrollArea {
  Q_OBJECT

 public:
  TRoomCanvas(CRoomEditor& editor, QWidget* parent = nullptr);
  // Scroll bars and picture after the editor changed.
  void Refresh();
  QSize sizeHint() const override;

 signals:
  void Changed();
  void MenuWanted(ERoomMenu menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  RRoomPointer Pointer(const QMouseEvent& event) const;
  void ShowPointer(const QMouseEvent& event);

  CRoomEditor& m_editor;
  QImage m_picture;
  bool m_syncing = false;
  int m_wheel = 0;
};

// The "Room Properties" window: the tabs of objects, settings, tiles, backgrounds and views
// beside the room's view, its tool bar, mini map and status bar. Thin over CRoomEditor.
class TRoomForm : public QWidget {
  Q_OBJECT

 public:
  TRoomForm(model::CProject& project, int index, platform::Preferences& prefs,
            QWidget* parent = nullptr);
  ~TRoomForm() override;

  CRoomEditor& Editor() const { return *m_editor; }
  TRoomCanvas& Canvas() const { return *m_canvas; }
  // The window's size as the room remembered it, to open at.
  QSize sizeHint() const override;
  // OK, and Close All: closes without the question, keeping the changes.
  Q_INVOKABLE void CloseKeepingChanges();

 signals:
  // "Edit Object": the main window opens the object.
  void ObjectRequested(int object);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* MakeObjectsPage();
  QWidget* MakeSettingsPage();
  QWidget* MakeTilesPage();
  QWidget* MakeBackgroundsPage();
  QWidget* MakeViewsPage();
  void MakeToolBar(QToolBar* bar);
  QAction* AddCommand(QWidget* bar, ERoomCommand command, const QString& tip,
                      const QKeySequence& key = {});
  platform::TNumberField* Number(int minimum, int maximum,
                                 const std::function<int(const model::CRoom&)>& get,
                                 const std::function<void(model::CRoom&, int)>& set);
  QCheckBox* Check(const QString& caption, const std::function<bool(const model::CRoom&)>& get,
                   const std::function<void(model::CRoom&, bool)>& set);
  // Runs the editor's pending changes into the controls.
  void Update();
  void FillFields();
  void FillLayers();
  void FillSelectors();
  void ShowMinimap();
  // The tool bar's pictures in the ink of the palette in force.
  void ApplyIcons();
  void ShowMenu(ERoomMenu menu);
  void ChooseObject();
  void ChooseTileSet();
  bool AllowedToClose() const { return !m_chooserOpen; }

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  std::unique_ptr<CRoomEditor> m_editor;
  platform::CEditorClosing m_closing;
  bool m_chooserOpen = false;
  bool m_filling = false;
  bool m_shown = false;

  QTabWidget* m_tabs = nullptr;
  TRoomCanvas* m_canvas = nullptr;
  QLabel* m_minimap = nullptr;
  QLabel* m_position = nullptr;
  QLabel* m_element = nullptr;
  std::map<ERoomCommand, QAction*> m_actions;
  QAction* m_ok = nullptr;
  // Each control of the room's fields fills itself from the room.
  std::vector<std::function<void()>> m_fillers;

  QLineEdit* m_name = nullptr;
  QPushButton* m_object = nullptr;
  QCheckBox* m_deleteObjects = nullptr;
  QPushButton* m_tileSet = nullptr;
  QCheckBox* m_deleteTiles = nullptr;
  QLabel* m_tilePicture = nullptr;
  QComboBox* m_layers = nullptr;
  QListWidget* m_backgroundList = nullptr;
  QListWidget* m_viewList = nullptr;
  QPushButton* m_colour = nullptr;
};

}  // namespace editors
