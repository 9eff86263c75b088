#include "behaviour/Behaviour_Records.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the runner's reader of a game's data. A crash, a sanitizer report, a
// hang or an exception other than the stream's own read error is a finding. A game written by
// `vorzel-cli build` and unscrambled makes a good seed; so does the output of WriteGameData.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (behaviour::RegisterRecordClasses(), true);
  static model::CProject project;
  (void)registered;
  platform::RecordingUi ui;
  platform::ScopedUi installed(ui);
  project.Reset(true);
  model::CStream stream(data, size);
  QStringList codes;
  try {
    model::ReadGameData(stream, project, {}, codes);
  } catch (const model::StreamError&) {
  }
  return 0;
}
