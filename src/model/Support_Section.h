#pragma once

#include "platform/Support_DateTime.h"

namespace model {

// What a section of the project that is kept as a whole (constants, triggers, game information)
// records about itself: whether it has unsaved changes, and when it last changed.
class CSectionState {
 public:
  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  platform::TDateTime Time() const { return m_time; }
  void SetTime(platform::TDateTime time) { m_time = time; }
  // Time = now and the changed flag set.
  void MarkChanged() {
    m_time = platform::Now();
    m_changed = true;
  }

 protected:
  bool m_changed = false;
  platform::TDateTime m_time = 0;
};

}  // namespace model
