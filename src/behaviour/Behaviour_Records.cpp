/*
 * Registers with the model how to make two record kinds: objects, which are built with their
 * owning project, and time lines, which are not. It also registers how to read an object's sprite
 * index, depth and visibility. That reader casts the record to CObject, so it must only be given
 * object records.
 */
#include "behaviour/Behaviour_Records.h"

#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"

namespace behaviour {

void RegisterRecordClasses() {
  model::RegisterRecordClass(model::kKindObjects, [](model::CProject& project) {
    return std::make_unique<CObject>(project);
  });
  model::RegisterObjectInfo([](const model::CRecord& record) {
    const auto& object = static_cast<const CObject&>(record);
    return model::RObjectInfo{object.o_spriteindex, object.o_depth, object.o_visible};
  });
  model::RegisterRecordClass(model::kKindTimeLines,
                             [](model::CProject&) { return std::make_unique<CTimeLine>(); });
}

}  // namespace behaviour
