#pragma once

#include "behaviour/Object_Editor.h"

#include <QListWidget>
#include <QPointer>

namespace model {
class CProject;
}

namespace behaviour {

// Action and event hints are at most this wide, in pixels; longer lines break.
inline constexpr int kHintWidth = 600;

// The list of one event's (or moment's) actions in the object and time line windows: one
// owner-drawn line per action (its picture at the indentation + 2, its text at + 30, bold or
// italic as its template says), several selected lines and a current one, the list menu (Edit
// Values, Cut, Copy, Paste, Delete, Select All, Clear), double click to edit, hints when the
// preference asks for them, drops of palette buttons, and drags of lines between lists of the
// same kind of window (Alt at the press copies). It keeps the CActionList it is given in step.
class TActionListView : public QListWidget {
  Q_OBJECT

 public:
  // Which windows' lines a list accepts: lines move between object windows, and between time
  // line windows, never across.
  enum class EKind { Object, TimeLine };

  TActionListView(model::CProject& project, CActionList& list, EKind kind,
                  QWidget* parent = nullptr);

  // The lines anew from the action list, with its selection.
  void Refill();
  CActionList& List() const { return m_list; }
  // The list's menu commands, as the window's own menu items run them.
  void EditValues();
  void CutLines();
  void CopyLines();
  void PasteLines();
  void DeleteLines();
  void SelectAllLines();
  void ClearLines();
  // A palette click: the action appended to the event and edited at once.
  void AddFromPalette(int libid, int actid);

 signals:
  // The actions changed through this list (the window marks itself changed).
  void Changed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool Accepts(const QMimeData* data) const;
  int DropPosition(QPoint at) const;
  void SelectionToList();
  void AfterChange();

  model::CProject& m_project;
  CActionList& m_list;
  EKind m_kind;
  QPoint m_pressAt;
  bool m_filling = false;
};

}  // namespace behaviour
