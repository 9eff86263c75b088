#pragma once

namespace behaviour {

// Lets projects hold objects and time lines. Called once at start-up by every program, before
// the first project is made; calling it again changes nothing.
void RegisterRecordClasses();

}  // namespace behaviour
