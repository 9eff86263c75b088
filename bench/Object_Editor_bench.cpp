// The object window's documents and lists on large objects: the information document of a whole
// project beside the project's dump, the lines and indentation of a long event, and the event
// list of an object with many collision events.

#include "behaviour/Action_Text.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "behaviour/Object_Editor.h"
#include "behaviour/Object_Info.h"
#include "behaviour/Project_Dump.h"
#include "model/Project.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 500 objects, each with ten events of twenty actions (a block in every event); the actions are
// of no loaded library, so every line is "Unknown Action" and the work is the documents' own.
model::CProject& Crowded() {
  static std::unique_ptr<model::CProject> project = [] {
    behaviour::RegisterRecordClasses();
    auto made = std::make_unique<model::CProject>();
    for (int i = 0; i < 500; ++i) {
      auto* object = made->objects.GetAs<behaviour::CObject>(made->objects.Add());
      for (int e = 0; e < 10; ++e) {
        behaviour::CEvent& event = *object->GetEventDirect(e, 0);
        for (int a = 0; a < 20; ++a) {
          event.Add(1, 101).act_kind = a == 3    ? behaviour::kActionBeginBlock
                                       : a == 12 ? behaviour::kActionEndBlock
                                                 : behaviour::kActionNormal;
        }
      }
    }
    return made;
  }();
  return *project;
}

void BM_AllObjectsInformation(benchmark::State& state) {
  const model::CProject& project = Crowded();
  for (auto _ : state) {
    benchmark::DoNotOptimize(behaviour::AllObjectsInformation(project));
  }
}
BENCHMARK(BM_AllObjectsInformation)->Unit(benchmark::kMillisecond);

void BM_DumpSameProject(benchmark::State& state) {
  const model::CProject& project = Crowded();
  for (auto _ : state) {
    benchmark::DoNotOptimize(behaviour::DumpProject(project));
  }
}
BENCHMARK(BM_DumpSameProject)->Unit(benchmark::kMillisecond);

// What refilling the action list computes for an event of 10,000 actions: every line's text and
// the indentation of all rows.
void BM_LongEventLines(benchmark::State& state) {
  const model::CProject& project = Crowded();
  behaviour::CEvent event;
  for (int a = 0; a < 10000; ++a) {
    event.Add(1, 101).act_kind = a % 7 == 0   ? behaviour::kActionBeginBlock
                                 : a % 7 == 5 ? behaviour::kActionEndBlock
                                              : behaviour::kActionNormal;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(behaviour::ActionIndents(event));
    for (const behaviour::CAction& action : event.e_actions) {
      benchmark::DoNotOptimize(behaviour::ActionListText(project, action));
    }
  }
}
BENCHMARK(BM_LongEventLines)->Unit(benchmark::kMillisecond);

// The event list of an object with 1,000 collision events, as the window builds it at opening.
void BM_CollisionEventList(benchmark::State& state) {
  static std::unique_ptr<model::CProject> project = [] {
    behaviour::RegisterRecordClasses();
    auto made = std::make_unique<model::CProject>();
    for (int i = 0; i < 1000; ++i) {
      made->objects.Add();
    }
    auto* object = made->objects.GetAs<behaviour::CObject>(0);
    for (int i = 0; i < 1000; ++i) {
      object->GetEventDirect(behaviour::kEventCollision, i)->Add(1, 101);
    }
    return made;
  }();
  for (auto _ : state) {
    behaviour::CObjectEditor editor(*project, 0);
    for (const behaviour::CObjectEditor::REntry& entry : editor.Events()) {
      benchmark::DoNotOptimize(behaviour::EventShortName(*project, entry.type, entry.number));
    }
  }
}
BENCHMARK(BM_CollisionEventList)->Unit(benchmark::kMillisecond);

}  // namespace
