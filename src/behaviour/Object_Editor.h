#pragma once

#include "behaviour/Event_Class.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace model {
class CProject;
}

namespace behaviour {

class CObject;

// The actions copied or cut in any object or time line window, kept for the whole run.
CEvent& ActionClipboard();

// Opens the editor of one action and says whether the user accepted it (EditAction in the
// windows); tests give their own.
using TActionEditor = std::function<bool(CAction&)>;

// The action list of an object's event or a time line's moment: its selection (several lines
// and a current line) and the commands over it. `changed` runs after every change of the
// actions.
class CActionList {
 public:
  CActionList(QString noEventMessage, std::function<void()> changed);

  // The event shown, or none; the selection goes.
  void SetEvent(CEvent* event);
  CEvent* Event() const { return m_event; }
  int Count() const { return m_event != nullptr ? m_event->Count() : 0; }

  int Current() const { return m_current; }
  const std::set<int>& Selected() const { return m_selected; }
  // The line becomes current; with `only` the selection is that line alone.
  void SetCurrent(int line, bool only = true);
  void SetSelected(int line, bool selected);
  void SelectAll();

  // What the list's menu offers.
  bool HasSelection() const { return !m_selected.empty(); }
  // Tells the owner (the object or time line window) that its actions changed.
  void MarkChanged() { m_changed(); }
  bool CanPaste() const;

  // Edit Values: the current line's action through `edit`; true when it was accepted.
  bool EditCurrent(const TActionEditor& edit);
  void Copy();
  void Cut();
  void Paste();
  void Delete();
  void Clear();

  // A palette button's action, appended (click) or placed at `position` (drop), then edited at
  // once; removed again when the edit is not accepted. Without an event: the message.
  void AddAction(std::int32_t libid, std::int32_t actid, const TActionEditor& edit);
  void DropAction(int position, std::int32_t libid, std::int32_t actid, const TActionEditor& edit);

  // A line dragged from `source` (this list or another), placed at `position`: copied, and
  // moved away from its place unless `copy` (Alt at the press). `sourceChanged` runs when the
  // source was another list and lost the line; that list's owner then calls MarkChanged.
  void DropLine(int position, CEvent& source, int index, bool copy,
                const std::function<void()>& sourceChanged);

 private:
  bool NeedsEvent() const;
  void Placed(int line, const TActionEditor& edit);

  QString m_noEventMessage;
  std::function<void()> m_changed;
  CEvent* m_event = nullptr;
  int m_current = -1;
  std::set<int> m_selected;
};

// The object window without its widgets: the object's properties and its event list, with the
// copy kept for No at closing. Every change touches the object and marks the window changed.
class CObjectEditor {
 public:
  struct REntry {
    std::int32_t type = 0;
    std::int32_t number = 0;
    friend bool operator==(const REntry&, const REntry&) = default;
  };

  CObjectEditor(model::CProject& project, int index);
  ~CObjectEditor();

  CObject& Object() const { return m_object; }
  int Index() const { return m_index; }
  QString Name() const;
  QString Title() const;
  bool IsChanged() const { return m_changed; }
  // No at closing: the object and its name as they were at opening.
  void Restore();

  // The properties; each stores only a value that differs.
  void Rename(const QString& name);
  void SetSprite(int sprite);
  void SetSolid(bool on);
  void SetVisible(bool on);
  void SetPersistent(bool on);
  void SetDepth(std::int32_t depth);
  // Refused, after "This will create a loop in parents.", when the parents would loop.
  void SetParent(int parent);
  void SetMask(int mask);
  // "New": a sprite added at the tree's Sprites entry and given to the object; its index.
  int NewSprite();

  // The event list: the object's events with actions, by type and then number.
  const std::vector<REntry>& Events() const { return m_events; }
  int SelectedEvent() const { return m_selectedEvent; }
  void SelectEvent(int position);
  // Where the pair stands in the list; -1 when it is not listed.
  int Find(std::int32_t type, std::int32_t number) const;
  // Inserts the pair in its place and selects it; an existing pair changes nothing and gives -1.
  int AddEvent(std::int32_t type, std::int32_t number);
  // The selected event's actions move to (or, duplicating, are copied to) the pair; nothing
  // when the pair is listed already.
  void ChangeEvent(std::int32_t type, std::int32_t number);
  void DuplicateEvent(std::int32_t type, std::int32_t number);
  // After the question when the event has actions.
  void DeleteEvent();
  // Collision events of objects that are gone leave the list (on activation).
  void Purge();

  CActionList& Actions() { return m_actions; }

 private:
  void Changed();
  void BuildEvents();
  int Insert(std::int32_t type, std::int32_t number);
  void Remove(int position);
  void MoveEvent(std::int32_t type, std::int32_t number, bool keepOld);

  model::CProject& m_project;
  int m_index;
  CObject& m_object;
  std::unique_ptr<CObject> m_saved;
  QString m_savedName;
  bool m_changed = false;
  std::vector<REntry> m_events;
  int m_selectedEvent = -1;
  CActionList m_actions;
};

}  // namespace behaviour
