#include "behaviour/Behaviour_Records.h"

#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"

namespace behaviour {

void RegisterRecordClasses() {
  model::RegisterRecordClass(model::kKindObjects, [](model::CProject& project) {
    return std::make_unique<CObject>(project);
  });
  model::RegisterRecordClass(model::kKindTimeLines,
                             [](model::CProject&) { return std::make_unique<CTimeLine>(); });
}

}  // namespace behaviour
