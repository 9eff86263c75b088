#include "behaviour/Behaviour_Records.h"
#include "model/Project.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Feeds arbitrary bytes to one record reader, chosen by the first byte, and writes what was
// read back out. The project reader reaches record bodies mostly through compressed blocks,
// whose checksums mutations seldom pass; this target reaches them directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  static const bool registered = (behaviour::RegisterRecordClasses(), true);
  static model::CProject project;
  (void)registered;
  platform::RecordingUi ui;
  platform::ScopedUi installed(ui);
  constexpr int kKinds[] = {model::kKindSprites,   model::kKindSounds,  model::kKindBackgrounds,
                            model::kKindPaths,     model::kKindScripts, model::kKindFonts,
                            model::kKindTimeLines, model::kKindObjects, model::kKindRooms};
  model::CResourceList* list = project.List(kKinds[data[0] % std::size(kKinds)]);
  const int index = list->Count() > 0 ? 0 : list->Add();
  model::CRecord* record = list->Get(index);
  model::CStream stream(data + 1, size - 1);
  try {
    if (record->LoadFromStream(stream)) {
      model::CStream out;
      record->SaveToStream(out, false);
    }
  } catch (const model::StreamError&) {
  }
  record->Clear();
  return 0;
}
