/*
 * Runs the time line properties editor on the project's own time line record, which it holds by
 * reference, so every edit goes straight into the project. It keeps a copy of the moments and name
 * for Restore. It tracks the selected line, and the action list is given that moment's event as a
 * pointer into the moments vector, so each change to the vector is followed by a new selection.
 * Each moment command asks for numbers, checks what it can and runs the CTimeLine operation,
 * mostly through Apply. Apply marks the record changed only when the moments really differ.
 */
#include "behaviour/TimeLine_Editor.h"

#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "platform/Platform_Ui.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace behaviour {

namespace {

constexpr std::int32_t kMaxStep = std::numeric_limits<std::int32_t>::max();

platform::Ui& Ui() {
  return platform::Ui::Current();
}

// Shared by adding, changing and refusing moments, so the wording is the same everywhere.
const QString& NegativeMoment() {
  static const QString text = QStringLiteral("Moments cannot be negative.");
  return text;
}

// The step after `step`, kept within 32 bits so that a dialog can show it.
std::int32_t Next(std::int32_t step) {
  // At the maximum it returns the maximum rather than overflowing.
  return step < kMaxStep ? step + 1 : kMaxStep;
}

platform::Ui::NumberField Field(const QString& label, std::int32_t value) {
  // Negative numbers are accepted by the field, so that a command can refuse them with its own
  // message.
  return {label, value, std::numeric_limits<std::int32_t>::min(), kMaxStep};
}

// The smallest and largest step in [fromst, tillst]; none when no moment lies there, which is
// when the time line refuses a range as empty rather than for the steps it would make.
std::optional<std::pair<std::int32_t, std::int32_t>> StepsWithin(const CTimeLine& timeline,
                                                                 std::int32_t fromst,
                                                                 std::int32_t tillst) {
  std::optional<std::pair<std::int32_t, std::int32_t>> found;
  // Goes by value rather than position; since the moments are sorted, this covers the same moments
  // Range does.
  for (const CTimeLine::Moment& m : timeline.s_moments) {
    if (m.step >= fromst && m.step <= tillst) {
      found = found ? std::pair{std::min(found->first, m.step), std::max(found->second, m.step)}
                    : std::pair{m.step, m.step};
    }
  }
  return found;
}

// Why the time line refused moments the range held: some would leave the 32-bit range of steps,
// below 0 when `negative`, else above it. A click always answers.
void RefuseSteps(bool negative) {
  Ui().Message(negative ? NegativeMoment()
                        : QStringLiteral("Moments cannot be larger than %1.").arg(kMaxStep));
}

// The position of the first moment with a step of at least `step`; the count when there is none.
int FirstFrom(const CTimeLine& timeline, std::int64_t step) {
  const auto at = std::find_if(timeline.s_moments.begin(), timeline.s_moments.end(),
                               [step](const CTimeLine::Moment& m) { return m.step >= step; });
  // With steps 0, 5, 10, step 7 gives 2 and step 11 gives 3.
  return static_cast<int>(at - timeline.s_moments.begin());
}

}  // namespace

CTimeLineEditor::CTimeLineEditor(model::CProject& project, int index)
    : m_project(project),
      m_index(index),
      m_timeline(*project.timelines.GetAs<CTimeLine>(index)),
      m_saved(std::make_unique<CTimeLine>()),
      m_savedName(project.timelines.NameOf(index)),
      m_actions(QStringLiteral("You need to select or add a moment before you can add actions."),
                [this] { MarkChanged(); }) {
  // Empty moments are dropped before the snapshot, so Restore cannot bring them back.
  m_timeline.CleanUp();
  m_saved->Assign(m_timeline);
  // The first moment, or none when the time line is empty.
  SelectMoment(0);
}

CTimeLineEditor::~CTimeLineEditor() = default;

QString CTimeLineEditor::Name() const {
  return m_project.timelines.NameOf(m_index);
}

QString CTimeLineEditor::Title() const {
  return QStringLiteral("Time Line Properties: ") + Name();
}

void CTimeLineEditor::MarkChanged() {
  m_changed = true;
  m_project.timelines.Touch(m_index);
}

void CTimeLineEditor::Restore() {
  m_timeline.Assign(*m_saved);
  m_project.timelines.SetName(m_index, m_savedName);
  // The vector's contents were replaced, so the selection is redone to give the action list a
  // current event.
  SelectNear(m_selected);
}

void CTimeLineEditor::Rename(const QString& name) {
  if (name != Name()) {
    m_project.timelines.SetName(m_index, name);
    MarkChanged();
  }
}

QStringList CTimeLineEditor::MomentTexts() const {
  QStringList texts;
  for (const CTimeLine::Moment& m : m_timeline.s_moments) {
    // One line per moment in vector order, so a list line number is the moment's index.
    texts << QStringLiteral("Step ") + QString::number(m.step);
  }
  return texts;
}

void CTimeLineEditor::SelectMoment(int line) {
  // MomentEvent(-1) gives nullptr, so the action list then has no event.
  m_selected = line >= 0 && line < m_timeline.Count() ? line : -1;
  m_actions.SetEvent(m_timeline.MomentEvent(m_selected));
}

void CTimeLineEditor::SelectNear(int line) {
  SelectMoment(std::min(line, m_timeline.Count() - 1));
}

void CTimeLineEditor::SelectFirstFrom(std::int64_t step) {
  SelectNear(FirstFrom(m_timeline, step));
}

std::int32_t CTimeLineEditor::SelectedStep(std::int32_t none) const {
  return m_selected >= 0 ? m_timeline.MomentStep(m_selected) : none;
}

template <typename Operation>
bool CTimeLineEditor::Apply(Operation operation) {
  // The full copy is compared afterwards, so an operation that changes nothing leaves the changed
  // flag alone, whatever it returns.
  const std::vector<CTimeLine::Moment> before = m_timeline.s_moments;
  const bool accepted = operation();
  if (m_timeline.s_moments != before) {
    // The moments may have moved in memory: the action list must not keep the old event.
    SelectNear(m_selected);
    MarkChanged();
  }
  return accepted;
}

std::optional<CTimeLineEditor::RRange> CTimeLineEditor::AskRange(const QString& title,
                                                                 const QString& thirdLabel,
                                                                 int thirdValue) {
  // Both range fields start at the selected step, or at 0 with nothing selected.
  const std::int32_t selected = SelectedStep(0);
  std::vector<platform::Ui::NumberField> fields{Field(QStringLiteral("From moment:"), selected),
                                                Field(QStringLiteral("Till moment:"), selected)};
  if (!thirdLabel.isEmpty()) {
    fields.push_back(Field(thirdLabel, thirdValue));
  }
  const std::optional<std::vector<int>> values = Ui().PromptNumbers(title, fields);
  // Cancelling, or an answer with the wrong number of values, does nothing.
  if (!values || values->size() != fields.size()) {
    return std::nullopt;
  }
  // A negative From is raised to 0 without a message; third stays 0 when no third field was shown.
  RRange range{std::max((*values)[0], 0), (*values)[1], 0};
  if (!thirdLabel.isEmpty()) {
    range.third = (*values)[2];
  }
  return range;
}

void CTimeLineEditor::AddMoment() {
  // Proposes the step after the selection, or 0 with nothing selected.
  const std::int32_t start = m_selected >= 0 ? Next(SelectedStep(0)) : 0;
  const std::optional<std::vector<int>> values = Ui().PromptNumbers(
      QStringLiteral("Adding a Moment"), {Field(QStringLiteral("Indicate the moment:"), start)});
  if (!values || values->empty()) {
    return;
  }
  const std::int32_t step = values->front();
  if (step < 0) {
    Ui().Message(NegativeMoment());
    return;
  }
  // An existing step is only selected, not counted as a change.
  int line = m_timeline.Find(step);
  if (line < 0) {
    line = m_timeline.Add(step);
    MarkChanged();
  }
  SelectMoment(line);
}

void CTimeLineEditor::ChangeMoment() {
  if (m_selected < 0) {
    return;
  }
  const std::int32_t step = SelectedStep(0);
  const std::optional<std::vector<int>> values = Ui().PromptNumbers(
      QStringLiteral("Changing a Moment"), {Field(QStringLiteral("Indicate new moment:"), step)});
  // Keeping the same step leaves everything as it was.
  if (!values || values->empty() || values->front() == step) {
    return;
  }
  const std::int32_t newstep = values->front();
  if (newstep < 0) {
    Ui().Message(NegativeMoment());
    return;
  }
  // Checked here so that Change only ever gets a free step and returns a valid line.
  if (m_timeline.Find(newstep) >= 0) {
    Ui().Message(QStringLiteral("New moment already exists."));
    return;
  }
  const std::int32_t line = m_timeline.Change(step, newstep);
  SelectMoment(line);
  MarkChanged();
}

void CTimeLineEditor::DeleteMoments() {
  const auto range = AskRange(QStringLiteral("Deleting Moments"), {}, 0);
  if (!range) {
    return;
  }
  // Taken before deleting. After the erase this position holds the moment that followed; when it
  // is past the end, SelectNear falls back to the last moment.
  const int begin = FirstFrom(m_timeline, range->from);
  if (Apply([&] { return m_timeline.Delete(range->from, range->till); })) {
    SelectNear(begin);
  }
}

void CTimeLineEditor::DuplicateMoments() {
  const auto range = AskRange(QStringLiteral("Duplicate Moments"), QStringLiteral("To moment:"),
                              Next(SelectedStep(0)));
  if (!range) {
    return;
  }
  // Taken before the operation moves any steps; the smallest one plus delta is where the first
  // copy lands.
  const auto within = StepsWithin(m_timeline, range->from, range->till);
  const std::int64_t delta = std::int64_t{range->third} - range->from;
  if (Apply([&] { return m_timeline.Duplicate(range->from, range->till, range->third); }) &&
      within) {
    SelectFirstFrom(within->first + delta);
  } else if (within) {
    RefuseSteps(within->first + delta < 0);
  }
}

void CTimeLineEditor::ShiftMoments() {
  const auto range = AskRange(QStringLiteral("Shift Moments"), QStringLiteral("To moment:"),
                              Next(SelectedStep(0)));
  if (!range) {
    return;
  }
  // Same selection and refusal rules as DuplicateMoments, with the moments moved instead of
  // copied.
  const auto within = StepsWithin(m_timeline, range->from, range->till);
  const std::int64_t delta = std::int64_t{range->third} - range->from;
  if (Apply([&] { return m_timeline.Shift(range->from, range->till, range->third); }) && within) {
    SelectFirstFrom(within->first + delta);
  } else if (within) {
    RefuseSteps(within->first + delta < 0);
  }
}

void CTimeLineEditor::MergeMoments() {
  const auto range = AskRange(QStringLiteral("Merging Moments"), {}, 0);
  if (!range) {
    return;
  }
  // Merge always counts as accepted; Apply still compares the moments to decide whether anything
  // changed.
  Apply([&] {
    m_timeline.Merge(range->from, range->till);
    return true;
  });
  // From is at least 0 after AskRange, so Merge has kept or created the moment at From and Find
  // returns it.
  SelectMoment(m_timeline.Find(range->from));
}

void CTimeLineEditor::ClearMoments() {
  // Clearing does not go through Apply, so it marks the change itself below.
  if (m_timeline.Count() == 0 ||
      !Ui().AskYesNo(QStringLiteral("Are you sure you want to remove all moments?"))) {
    return;
  }
  m_timeline.Clear();
  // Drops the action list's pointer into the emptied vector.
  SelectMoment(-1);
  MarkChanged();
}

void CTimeLineEditor::SpreadMoments() {
  // 100 percent is the default and keeps the steps as they are.
  const auto range = AskRange(QStringLiteral("Spread Moments"), QStringLiteral("Percentage:"), 100);
  if (!range) {
    return;
  }
  if (range->third < 0) {
    Ui().Message(QStringLiteral("Percentage cannot be negative."));
    return;
  }
  const auto within = StepsWithin(m_timeline, range->from, range->till);
  if (Apply([&] { return m_timeline.Spread(range->from, range->till, range->third); }) && within) {
    // Every spread step stays at or above From, so this selects the first moment from the start of
    // the range.
    SelectFirstFrom(range->from);
  } else if (within) {
    // Spreading from a start of 0 or more cannot go below it.
    RefuseSteps(false);
  }
}

}  // namespace behaviour
