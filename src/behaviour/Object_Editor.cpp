/*
 * Backs the object editing window: CActionList edits the action list of one event, and
 * CObjectEditor edits an object's properties and the ordered list of its events with actions.
 * CObjectEditor points its CActionList at whichever event is selected, and every change in either
 * ends in Changed, which marks the editor and touches the object's slot in the project list. A
 * copy of the object and its name taken at construction lets Restore undo all edits. Copy, Cut and
 * Paste share one clipboard event, so actions move between any lists.
 */
#include "behaviour/Object_Editor.h"

#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "model/Project.h"
#include "platform/Platform_Ui.h"

#include <algorithm>

namespace behaviour {

namespace {

platform::Ui& Ui() {
  return platform::Ui::Current();
}

}  // namespace

// One clipboard shared by every action list, created on first use.
CEvent& ActionClipboard() {
  static CEvent clipboard;
  return clipboard;
}

CActionList::CActionList(QString noEventMessage, std::function<void()> changed)
    : m_noEventMessage(std::move(noEventMessage)), m_changed(std::move(changed)) {}

// Pointing at another event resets the current line and the selection, as line numbers of the old
// event mean nothing in the new one.
void CActionList::SetEvent(CEvent* event) {
  m_event = event;
  m_current = -1;
  m_selected.clear();
}

// A line outside 0..Count()-1 leaves no current line; only drops the old selection first,
// otherwise the line joins it.
void CActionList::SetCurrent(int line, bool only) {
  if (only) {
    m_selected.clear();
  }
  m_current = line >= 0 && line < Count() ? line : -1;
  if (m_current >= 0) {
    m_selected.insert(m_current);
  }
}

void CActionList::SetSelected(int line, bool selected) {
  if (line < 0 || line >= Count()) {
    return;
  }
  if (selected) {
    m_selected.insert(line);
  } else {
    m_selected.erase(line);
  }
}

void CActionList::SelectAll() {
  for (int i = 0; i < Count(); ++i) {
    m_selected.insert(i);
  }
}

bool CActionList::CanPaste() const {
  return !ActionClipboard().Empty();
}

// True, after telling the user, when no event is set; callers return on true.
bool CActionList::NeedsEvent() const {
  if (m_event == nullptr) {
    Ui().Message(m_noEventMessage);
    return true;
  }
  return false;
}

// The editor returns false when cancelled or refused, and then no change is reported.
bool CActionList::EditCurrent(const TActionEditor& edit) {
  CAction* action = m_event != nullptr ? m_event->GetAction(m_current) : nullptr;
  if (action == nullptr || !edit(*action)) {
    return false;
  }
  m_changed();
  return true;
}

void CActionList::Copy() {
  if (m_event == nullptr) {
    return;
  }
  CEvent& clipboard = ActionClipboard();
  clipboard.Clear();
  // Selected lines are copied in the selection's ascending order, whatever the current line is.
  for (const int line : m_selected) {
    clipboard.e_actions.push_back(m_event->e_actions[static_cast<std::size_t>(line)]);
  }
}

void CActionList::Cut() {
  Copy();
  if (m_current >= 0) {
    Delete();
  }
}

void CActionList::Paste() {
  const CEvent& clipboard = ActionClipboard();
  if (m_event == nullptr || clipboard.Empty()) {
    return;
  }
  // Pasted actions go in front of the current line, or at the end when there is none; the first
  // pasted one becomes current.
  const int at = m_current >= 0 ? m_current : Count();
  m_event->e_actions.insert(m_event->e_actions.begin() + at, clipboard.e_actions.begin(),
                            clipboard.e_actions.end());
  SetCurrent(at);
  m_changed();
}

void CActionList::Delete() {
  if (m_event == nullptr || m_selected.empty()) {
    return;
  }
  // Deleting from the highest selected line down keeps the lower indexes pointing at the same
  // actions.
  for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it) {
    m_event->Delete(*it);
  }
  const int was = m_current;
  m_selected.clear();
  SetCurrent(std::min(was, Count() - 1));
  m_changed();
}

void CActionList::Clear() {
  if (m_event == nullptr || m_event->Empty()) {
    return;
  }
  m_event->Clear();
  SetCurrent(-1);
  m_changed();
}

// Needs a set event and a valid line; callers have just put the new action there.
void CActionList::Placed(int line, const TActionEditor& edit) {
  SetCurrent(line);
  if (!edit(m_event->e_actions[static_cast<std::size_t>(line)])) {
    // A new action whose edit was cancelled or refused goes again.
    m_event->Delete(line);
    SetCurrent(-1);
    return;
  }
  m_changed();
}

void CActionList::AddAction(std::int32_t libid, std::int32_t actid, const TActionEditor& edit) {
  if (NeedsEvent()) {
    return;
  }
  m_event->Add(libid, actid);
  Placed(Count() - 1, edit);
}

void CActionList::DropAction(int position, std::int32_t libid, std::int32_t actid,
                             const TActionEditor& edit) {
  if (NeedsEvent()) {
    return;
  }
  // Positions past either end drop at the start or the end.
  position = std::clamp(position, 0, Count());
  m_event->Insert(position, libid, actid);
  Placed(position, edit);
}

void CActionList::DropLine(int position, CEvent& source, int index, bool copy,
                           const std::function<void()>& sourceChanged) {
  if (NeedsEvent() || index < 0 || index >= source.Count()) {
    return;
  }
  position = std::clamp(position, 0, Count());
  // Copied by value before the insert, which may reallocate the very vector the source line lives
  // in.
  const CAction moved = source.e_actions[static_cast<std::size_t>(index)];
  m_event->e_actions.insert(m_event->e_actions.begin() + position, moved);
  const bool same = &source == m_event;
  // Within one event, inserting at or before the source pushes it down one line.
  if (same && index >= position) {
    ++index;
  }
  if (!copy) {
    source.Delete(index);
    // Removing a source line above the drop point moves the dropped action up one; e.g. A B C with
    // A dropped at 3: A B C A, A at 0 deleted, B C A, current 2.
    if (same && index < position) {
      --position;
    }
    // A change to this list is reported by m_changed below; only a different source needs its own
    // notice.
    if (!same && sourceChanged) {
      sourceChanged();
    }
  }
  SetCurrent(position);
  m_changed();
}

// index must hold a CObject of the project, as the GetAs result is dereferenced; m_object refers
// into the project's list, while m_saved is a separate copy.
CObjectEditor::CObjectEditor(model::CProject& project, int index)
    : m_project(project),
      m_index(index),
      m_object(*project.objects.GetAs<CObject>(index)),
      m_saved(std::make_unique<CObject>(project)),
      m_savedName(project.objects.NameOf(index)),
      m_actions(QStringLiteral("You need to select or add an event before you can add actions."),
                [this] { Changed(); }) {
  m_saved->Assign(m_object);
  BuildEvents();
}

CObjectEditor::~CObjectEditor() = default;

QString CObjectEditor::Name() const {
  return m_project.objects.NameOf(m_index);
}

QString CObjectEditor::Title() const {
  return QStringLiteral("Object Properties: ") + Name();
}

// Touch marks the project's entry for this object as modified.
void CObjectEditor::Changed() {
  m_changed = true;
  m_project.objects.Touch(m_index);
}

// Puts back the object and name as they were when the editor opened, then rebuilds the event list,
// selecting the first event.
void CObjectEditor::Restore() {
  m_object.Assign(*m_saved);
  m_project.objects.SetName(m_index, m_savedName);
  BuildEvents();
}

void CObjectEditor::Rename(const QString& name) {
  if (name != Name()) {
    m_project.objects.SetName(m_index, name);
    Changed();
  }
}

namespace {

// Writes value only when it differs and says whether it did, so setting an equal value marks
// nothing changed.
template <typename T>
bool Store(T& field, T value) {
  if (field == value) {
    return false;
  }
  field = value;
  return true;
}

}  // namespace

void CObjectEditor::SetSprite(int sprite) {
  if (Store(m_object.o_spriteindex, sprite)) {
    Changed();
  }
}

void CObjectEditor::SetSolid(bool on) {
  if (Store(m_object.o_solid, on)) {
    Changed();
  }
}

void CObjectEditor::SetVisible(bool on) {
  if (Store(m_object.o_visible, on)) {
    Changed();
  }
}

void CObjectEditor::SetPersistent(bool on) {
  if (Store(m_object.o_persistent, on)) {
    Changed();
  }
}

void CObjectEditor::SetDepth(std::int32_t depth) {
  if (Store(m_object.o_depth, depth)) {
    Changed();
  }
}

// A negative parent means none. The new value is stored first because CheckParentLoop walks from
// the object's own o_parent; on a loop the old parent comes back.
void CObjectEditor::SetParent(int parent) {
  const std::int32_t before = m_object.o_parent;
  if (!Store(m_object.o_parent, parent < 0 ? kNoParent : parent)) {
    return;
  }
  Changed();
  if (m_object.CheckParentLoop()) {
    Ui().Message(QStringLiteral("This will create a loop in parents."));
    m_object.o_parent = before;
  }
}

void CObjectEditor::SetMask(int mask) {
  if (Store(m_object.o_mask, mask)) {
    Changed();
  }
}

// Adds a sprite under the tree's top-level sprites node and gives it to this object; -1 when no
// node was made.
int CObjectEditor::NewSprite() {
  const model::CTreeNode* node = m_project.tree.AddAtNode(
      m_project.tree.TopLevel(model::kKindSprites), 3, model::kKindSprites);
  if (node == nullptr) {
    return -1;
  }
  SetSprite(node->res.index);
  return node->res.index;
}

// Lists every event with actions by type and then ascending number, the same order Insert keeps.
void CObjectEditor::BuildEvents() {
  m_events.clear();
  for (std::int32_t type = 0; type < kEventTypes; ++type) {
    for (const auto& [number, event] : m_object.o_events[static_cast<std::size_t>(type)]) {
      if (!event.Empty()) {
        m_events.push_back({type, number});
      }
    }
  }
  SelectEvent(m_events.empty() ? -1 : 0);
}

// An out-of-range position selects nothing and detaches the action list; any selection resets the
// action selection.
void CObjectEditor::SelectEvent(int position) {
  m_selectedEvent = position >= 0 && position < static_cast<int>(m_events.size()) ? position : -1;
  m_actions.SetEvent(
      m_selectedEvent < 0
          ? nullptr
          : m_object.GetEventDirect(m_events[static_cast<std::size_t>(m_selectedEvent)].type,
                                    m_events[static_cast<std::size_t>(m_selectedEvent)].number));
}

int CObjectEditor::Find(std::int32_t type, std::int32_t number) const {
  const auto at = std::find(m_events.begin(), m_events.end(), REntry{type, number});
  return at == m_events.end() ? -1 : static_cast<int>(at - m_events.begin());
}

// Fails with -1 for an entry already listed or a type or number GetEventDirect refuses; otherwise
// the object gains an empty event. The entry goes before the first one sorting after it, e.g.
// (0,0),(3,5),(8,1) plus (3,2) gives position 1. The selected index shifts so the same event stays
// selected without touching the action list.
int CObjectEditor::Insert(std::int32_t type, std::int32_t number) {
  if (Find(type, number) >= 0 || m_object.GetEventDirect(type, number) == nullptr) {
    return -1;
  }
  const auto at = std::find_if(m_events.begin(), m_events.end(), [&](const REntry& e) {
    return e.type > type || (e.type == type && e.number > number);
  });
  const int position = static_cast<int>(at - m_events.begin());
  m_events.insert(at, {type, number});
  if (m_selectedEvent >= position) {
    ++m_selectedEvent;
  }
  return position;
}

// The event is emptied, not erased, so it stays in the object's map but no longer counts as
// present or gets saved.
void CObjectEditor::Remove(int position) {
  const REntry entry = m_events[static_cast<std::size_t>(position)];
  m_object.GetEventDirect(entry.type, entry.number)->Clear();
  m_events.erase(m_events.begin() + position);
  // When the selected entry goes, the one now at its place takes the selection, or the new last;
  // otherwise the same event stays selected at its shifted index.
  if (m_selectedEvent == position) {
    SelectEvent(std::min(position, static_cast<int>(m_events.size()) - 1));
  } else {
    SelectEvent(m_selectedEvent > position ? m_selectedEvent - 1 : m_selectedEvent);
  }
}

int CObjectEditor::AddEvent(std::int32_t type, std::int32_t number) {
  const int position = Insert(type, number);
  if (position >= 0) {
    SelectEvent(position);
  }
  return position;
}

void CObjectEditor::MoveEvent(std::int32_t type, std::int32_t number, bool keepOld) {
  if (m_selectedEvent < 0 || Find(type, number) >= 0) {
    return;
  }
  // The actions are copied before Insert adds the target entry, since Remove empties the old event
  // afterwards.
  const REntry old = m_events[static_cast<std::size_t>(m_selectedEvent)];
  const CEvent copy = *m_object.GetEventDirect(old.type, old.number);
  const int position = Insert(type, number);
  if (position < 0) {
    return;
  }
  // Read after Insert, which may have shifted the selected index past the new entry.
  const int oldPosition = m_selectedEvent;
  m_object.GetEventDirect(type, number)->Assign(copy);
  SelectEvent(position);
  if (!keepOld) {
    Remove(oldPosition);
  }
  Changed();
}

void CObjectEditor::ChangeEvent(std::int32_t type, std::int32_t number) {
  MoveEvent(type, number, false);
}

void CObjectEditor::DuplicateEvent(std::int32_t type, std::int32_t number) {
  MoveEvent(type, number, true);
}

void CObjectEditor::DeleteEvent() {
  if (m_selectedEvent < 0) {
    return;
  }
  const REntry entry = m_events[static_cast<std::size_t>(m_selectedEvent)];
  // Only an event with actions asks for confirmation.
  if (!m_object.GetEventDirect(entry.type, entry.number)->Empty() &&
      !Ui().AskYesNo(
          QStringLiteral("Are you sure you want to remove the event with all its actions?"))) {
    return;
  }
  Remove(m_selectedEvent);
  Changed();
}

// Only collision entries of objects no longer in the project leave the list; their map entries
// stay in the object.
void CObjectEditor::Purge() {
  const REntry selected =
      m_selectedEvent >= 0 ? m_events[static_cast<std::size_t>(m_selectedEvent)] : REntry{-1, 0};
  std::erase_if(m_events, [this](const REntry& e) {
    return e.type == kEventCollision && !m_project.objects.Exists(e.number);
  });
  const int kept = Find(selected.type, selected.number);
  if (kept >= 0 && kept == m_selectedEvent) {
    // The same event at the same place: its action selection stays.
    return;
  }
  // Otherwise the same event at its new place, or the first event when it is gone.
  SelectEvent(kept >= 0 ? kept : (m_events.empty() ? -1 : 0));
}

}  // namespace behaviour
