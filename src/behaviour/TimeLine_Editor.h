#pragma once

#include "behaviour/Object_Editor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace model {
class CProject;
}

namespace behaviour {

class CTimeLine;

// The time line window without its widgets: the moment list, the moment commands with their
// dialogs (through platform::Ui), and the copy kept for No at closing. The time line is edited
// in place; every change touches it and marks the window changed, and a command that changes
// nothing (cancelled, refused by the time line, or a no-op) marks nothing.
class CTimeLineEditor {
 public:
  // `index` names an existing time line of `project.timelines`; its moments without actions
  // are dropped first, so the list shows only moments that do something.
  CTimeLineEditor(model::CProject& project, int index);
  ~CTimeLineEditor();

  CTimeLine& TimeLine() const { return m_timeline; }
  int Index() const { return m_index; }
  QString Name() const;
  QString Title() const;
  bool IsChanged() const { return m_changed; }
  // Touches the time line and marks the window changed; for changes made through the action
  // list of another window (a line dragged away from this one).
  void MarkChanged();
  // No at closing: the time line and its name as they were at opening.
  void Restore();
  void Rename(const QString& name);

  // One line per moment, in the time line's order.
  QStringList MomentTexts() const;
  // The selected line, or -1; its moment's event is the one the action list shows.
  int SelectedMoment() const { return m_selected; }
  // Selects the line (none outside the list).
  void SelectMoment(int line);

  // The moment commands. Each asks its dialog, refuses what the time line refuses and then
  // selects the line the change is about (the last line when that lies beyond the end).
  // Add selects the moment asked for, whether it was added or existed already.
  void AddMoment();
  // Needs a selected moment; the same step again leaves everything as it was.
  void ChangeMoment();
  // The moments of the range go; the line where the range began is selected.
  void DeleteMoments();
  // Copies (Duplicate) or the moments themselves (Shift) move so that the range starts at the
  // "To moment:"; the first moment from there on is selected.
  void DuplicateMoments();
  void ShiftMoments();
  // The range joins its first moment, which is selected.
  void MergeMoments();
  // After the question, every moment goes.
  void ClearMoments();
  // The range is stretched from its start by a percentage; its first moment is selected.
  void SpreadMoments();

  CActionList& Actions() { return m_actions; }

 private:
  struct RRange {
    std::int32_t from = 0;
    std::int32_t till = 0;
    std::int32_t third = 0;
  };
  // The range dialog: from and till default to the selected step, `third` (when labelled) is
  // the extra field. Empty when cancelled.
  std::optional<RRange> AskRange(const QString& title, const QString& thirdLabel, int thirdValue);
  // The selected step, or `none` without a selection.
  std::int32_t SelectedStep(std::int32_t none) const;
  // Runs `operation` (true when the time line accepted it); when the moments differ
  // afterwards, the window counts as changed.
  template <typename Operation>
  bool Apply(Operation operation);
  // Selects `line`, or the last line when it lies beyond the end.
  void SelectNear(int line);
  // Selects the first moment with a step of at least `step`.
  void SelectFirstFrom(std::int64_t step);

  model::CProject& m_project;
  int m_index;
  CTimeLine& m_timeline;
  std::unique_ptr<CTimeLine> m_saved;
  QString m_savedName;
  bool m_changed = false;
  int m_selected = -1;
  CActionList m_actions;
};

}  // namespace behaviour
