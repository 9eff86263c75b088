#pragma once

#include "platform/Support_DateTime.h"

#include <cstdint>

namespace model {

// A number that grows with every change that may change a name the code can refer to: the
// resources' names, the triggers' constant names and the user constants. Indexes of those names
// stay valid while it stays the same. One count for every project: a change anywhere only costs
// a rebuilt index.
inline std::uint64_t g_namesRevision = 0;
inline std::uint64_t NamesRevision() {
  return g_namesRevision;
}
inline void NamesChanged() {
  ++g_namesRevision;
}

// What a section of the project that is kept as a whole (constants, triggers, game information)
// records about itself: whether it has unsaved changes, and when it last changed.
class CSectionState {
 public:
  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  platform::TDateTime Time() const { return m_time; }
  void SetTime(platform::TDateTime time) { m_time = time; }
  // Time = now and the changed flag set. Any change may be one of the names it holds.
  void MarkChanged() {
    m_time = platform::Now();
    m_changed = true;
    NamesChanged();
  }

 protected:
  bool m_changed = false;
  platform::TDateTime m_time = 0;
};

}  // namespace model
