#pragma once

#include "editors/Path_Editor.h"
#include "platform/ui/Platform_Widgets.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QPushButton;
class QToolBar;

namespace model {
class CProject;
}

namespace editors {

class TPathView;

// "Path Properties": one per path, opened from the resource tree. A thin window over
// CPathEditor: the path's settings and point list on the left, the tool bar above, the view of
// the path over an optional room on the right, where the mouse adds, moves and deletes points.
// It edits the live path; closed other than with OK it asks whether to keep the changes, and No
// gives back the path and name it kept at opening.
class TPathForm final : public QWidget {
  Q_OBJECT

 public:
  // `index` names an existing path of `project.paths`.
  TPathForm(model::CProject& project, int index, QWidget* parent = nullptr);
  ~TPathForm() override;

  CPathEditor& Editor() { return m_editor; }
  // Fills every control from the path again, after a change made elsewhere.
  void Refresh();
  // OK, and the main window closing every editor: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildSide();
  void BuildTools();
  QAction* Tool(const char* name, const QString& hint, void (CPathEditor::*run)());
  void ApplyGlyphs();
  // After a change through the editor: every control follows the path.
  void Changed();
  void FillPointList();
  void FillFields();
  void ShowTitle();
  void ShowStatus();
  void UpdateEnabling();
  // The room picture is made again (after the view moved or grew, or another room), then the
  // view.
  void RedrawRoom();
  void RedrawView();
  void EditFields();
  void AddOrInsert(bool insert);
  void ChooseRoom();
  void ViewResized();
  void Pointer(int what, QMouseEvent* event);

  model::CProject& m_project;
  CPathEditor m_editor;
  bool m_busy = false;
  bool m_dontclose = false;
  bool m_viewOpened = false;
  bool m_watchingActivation = false;
  QImage m_roomimg;
  QImage m_picture;
  platform::CEditorClosing m_closing;

  QToolBar* m_tools = nullptr;
  QLineEdit* m_name = nullptr;
  QButtonGroup* m_kind = nullptr;
  QCheckBox* m_closed = nullptr;
  platform::TNumberField* m_precision = nullptr;
  QListWidget* m_points = nullptr;
  platform::TNumberField* m_x = nullptr;
  platform::TNumberField* m_y = nullptr;
  platform::TNumberField* m_speed = nullptr;
  QPushButton* m_insert = nullptr;
  QPushButton* m_delete = nullptr;
  platform::TNumberField* m_hsnap = nullptr;
  platform::TNumberField* m_vsnap = nullptr;
  QAction* m_undo = nullptr;
  QAction* m_grid = nullptr;
  TPathView* m_view = nullptr;
  std::array<QLabel*, 4> m_status{};
};

}  // namespace editors
