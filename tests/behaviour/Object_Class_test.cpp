/*
 * Checks the object record in a fresh project: that a registered object list can hold objects, how
 * events are written to a stream and read back, how references to deleted sprites, masks, objects
 * and triggers are dropped, how events are inherited through parents, which malformed records are
 * refused, and how Adjust renumbers references. Each test builds its objects through ObjectFixture
 * and then reads their fields and events directly.
 */
#include "behaviour/Object_Class.h"

#include "behaviour/Behaviour_Records.h"
#include "model/Project.h"
#include "model/Support_Stream.h"

#include <gtest/gtest.h>

namespace behaviour {
namespace {

// Projects made after this can hold objects and time lines.
struct Registered {
  Registered() { RegisterRecordClasses(); }
};

// Registered is listed before ::testing::Test and before the members, so RegisterRecordClasses has
// already run when `owned` builds its project.
struct ObjectFixture : Registered, ::testing::Test {
  std::unique_ptr<model::CProject> owned = std::make_unique<model::CProject>();
  // Declared after `owned` so that it binds to a project that already exists; with the two swapped
  // it would dereference an empty pointer.
  model::CProject& project = *owned;

  // Add returns the new slot's index, which GetAs turns into the object stored there; the tests
  // rely on objects made in turn getting indices 0, 1, 2 and so on.
  CObject& NewObject() { return *project.objects.GetAs<CObject>(project.objects.Add()); }
  static void AddAction(CObject& obj, std::int32_t type, std::int32_t number) {
    // GetEventDirect creates the event when it is missing; the one action added is what makes the
    // event count as present when saving.
    obj.GetEventDirect(type, number)->Add(0, 0);
  }
};

TEST_F(ObjectFixture, RegisteredListsHoldObjectsAndTimeLines) {
  EXPECT_TRUE(project.objects.CanHoldRecords());
  EXPECT_TRUE(project.timelines.CanHoldRecords());
  const int index = project.objects.Add();
  EXPECT_EQ(project.objects.NameOf(index), QStringLiteral("object0"));
  EXPECT_EQ(project.objects.GetAs<CObject>(index)->o_parent, kNoParent);
}

TEST_F(ObjectFixture, SavedEventsGoInDescendingNumbersPerType) {
  // Four objects exist so that collision number 3 names a real object and survives saving.
  CObject& a = NewObject();
  NewObject();
  NewObject();
  NewObject();
  AddAction(a, kEventCollision, 0);
  AddAction(a, kEventCollision, 3);
  a.GetEventDirect(kEventCollision, 2);  // no actions: not written
  AddAction(a, kEventCreate, 0);
  model::CStream out;
  ASSERT_TRUE(a.SaveToStream(out, false));

  out.SetPosition(0);
  std::vector<std::int32_t> header;
  // The nine leading integers are compared as written; the ninth is the one BadRecordsFail varies
  // as `last`.
  for (int i = 0; i < 9; ++i) {
    header.push_back(out.ReadInteger());
  }
  EXPECT_EQ(header, (std::vector<std::int32_t>{430, -1, 0, 1, 0, 0, -100, -1, 11}));
  // Type 0: event 0, then the end marker.
  EXPECT_EQ(out.ReadInteger(), 0);
  // The event body is read into a scratch CEvent only to step past it.
  CEvent skipped;
  ASSERT_TRUE(skipped.LoadFromStream(out));
  EXPECT_EQ(out.ReadInteger(), -1);
  // Each type from 1 up to the collision type holds no events, so only its -1 end marker is
  // written.
  for (int type = 1; type < kEventCollision; ++type) {
    EXPECT_EQ(out.ReadInteger(), -1);
  }
  // Collision events come highest number first: 3, then 0. Event 2 had no actions and is skipped.
  EXPECT_EQ(out.ReadInteger(), 3);
  ASSERT_TRUE(skipped.LoadFromStream(out));
  EXPECT_EQ(out.ReadInteger(), 0);
  ASSERT_TRUE(skipped.LoadFromStream(out));
  EXPECT_EQ(out.ReadInteger(), -1);

  out.SetPosition(0);
  CObject back(project);
  // Loading the same bytes restores the events that had actions, leaves event 2 out, and consumes
  // the stream exactly.
  ASSERT_TRUE(back.LoadFromStream(out));
  EXPECT_TRUE(back.EventExistsDirect(kEventCollision, 3));
  EXPECT_TRUE(back.EventExistsDirect(kEventCreate, 0));
  EXPECT_FALSE(back.EventExistsDirect(kEventCollision, 2));
  EXPECT_EQ(out.Remaining(), 0u);
}

TEST_F(ObjectFixture, CleanUpDropsReferencesToWhatIsGone) {
  CObject& a = NewObject();
  const int b = project.objects.Add();
  const int sprite = project.sprites.Add();
  const int trigger = project.triggers.Add();
  a.o_spriteindex = sprite;
  // Mask 7 names no sprite, since only one sprite was added, so CleanUp resets it to -1 while the
  // existing sprite and parent b are kept.
  a.o_mask = 7;
  a.o_parent = b;
  AddAction(a, kEventCollision, b);
  AddAction(a, kEventTrigger, trigger);
  // No trigger was added at trigger + 1, so CleanUp removes this event.
  AddAction(a, kEventTrigger, trigger + 1);
  a.CleanUp();
  EXPECT_EQ(a.o_spriteindex, sprite);
  EXPECT_EQ(a.o_mask, -1);
  EXPECT_EQ(a.o_parent, b);
  EXPECT_FALSE(a.EventExistsDirect(kEventTrigger, trigger + 1));

  // Once the referenced object, sprite and trigger are deleted, saving by itself clears the parent
  // and sprite and removes the events that named them.
  project.objects.Delete(b);
  project.sprites.Delete(sprite);
  project.triggers.Delete(trigger);
  model::CStream out;
  a.SaveToStream(out, false);
  EXPECT_EQ(a.o_parent, kNoParent);
  EXPECT_EQ(a.o_spriteindex, -1);
  EXPECT_FALSE(a.HasEventDirect(kEventCollision));
  EXPECT_FALSE(a.HasEventDirect(kEventTrigger));
}

TEST_F(ObjectFixture, DeletingAnObjectCleansUpTheOthers) {
  CObject& child = NewObject();
  NewObject();
  child.o_parent = 1;
  AddAction(child, kEventCollision, 1);
  project.objects.Delete(1);
  // CleanUpObjects is what clears the child's parent and its collision event that named the
  // deleted slot 1.
  CleanUpObjects(project);
  EXPECT_EQ(child.o_parent, kNoParent);
  EXPECT_FALSE(child.HasEventDirect(kEventCollision));
}

TEST_F(ObjectFixture, InheritanceAndParentLoops) {
  CObject& child = NewObject();
  CObject& parent = NewObject();
  CObject& grand = NewObject();
  // This forms the chain 0 to 1 to 2, in which only the grandparent has a step event; the child
  // reaches that same event by pointer through GetEventRecursive.
  child.o_parent = 1;
  parent.o_parent = 2;
  AddAction(grand, kEventStep, 0);
  EXPECT_TRUE(child.HasEventRecursive(kEventStep));
  EXPECT_EQ(child.GetEventRecursive(kEventStep, 0), grand.GetEventDirect(kEventStep, 0));
  EXPECT_FALSE(child.HasEventDirect(kEventStep));
  EXPECT_FALSE(child.CheckParentLoop());

  // Even with the chain closed into a loop, the recursive lookups end: a missing draw event is not
  // found, and GetEventRecursive falls back to the child's own direct event.
  grand.o_parent = 0;  // a loop, as a damaged file may hold
  EXPECT_TRUE(child.CheckParentLoop());
  EXPECT_FALSE(child.HasEventRecursive(kEventDraw));
  EXPECT_EQ(child.GetEventRecursive(kEventDraw, 0), child.GetEventDirect(kEventDraw, 0));
  child.o_parent = 0;
  EXPECT_TRUE(child.CheckParentLoop()) << "its own parent";
}

TEST_F(ObjectFixture, BadRecordsFail) {
  // Builds a record from the nine header values with `last` and `number` varied, adds the same
  // three trailing integers in every case, and rewinds it for reading.
  const auto record = [](std::int32_t last, std::int32_t number) {
    model::CStream s;
    for (const std::int32_t v : {430, -1, 0, 1, 0, 0, -100, -1, last, number}) {
      s.WriteInteger(v);
    }
    s.WriteInteger(400);
    s.WriteInteger(0);
    s.WriteInteger(-1);
    s.SetPosition(0);
    return s;
  };
  CObject obj(project);
  model::CStream ok = record(0, 5);
  EXPECT_TRUE(obj.LoadFromStream(ok));
  EXPECT_FALSE(obj.EventExistsDirect(kEventCreate, 5)) << "an event without actions is absent";
  model::CStream noEvents = record(-1, 0);
  EXPECT_TRUE(obj.LoadFromStream(noEvents));
  // A `last` of 12 is refused, as is the event number 1 << 30, while -1 loads with no events.
  model::CStream typeTooHigh = record(12, 0);
  EXPECT_FALSE(obj.LoadFromStream(typeTooHigh));
  model::CStream absurd = record(0, 1 << 30);
  EXPECT_FALSE(obj.LoadFromStream(absurd));
  model::CStream version = record(0, 0);
  // Zeroing the first byte of the leading header integer makes the load fail.
  version.Data()[0] = 0;
  EXPECT_FALSE(obj.LoadFromStream(version));
  // Lookups out of range return null rather than creating an event: type kEventTypes, or a
  // negative alarm number.
  EXPECT_EQ(obj.GetEventDirect(kEventTypes, 0), nullptr);
  EXPECT_EQ(obj.GetEventDirect(kEventAlarm, -1), nullptr);
}

TEST_F(ObjectFixture, AdjustMovesEventsToTheirNewNumbers) {
  CObject& a = NewObject();
  a.o_spriteindex = 0;
  a.o_parent = 1;
  AddAction(a, kEventCollision, 0);
  AddAction(a, kEventCollision, 1);
  AddAction(a, kEventTrigger, 0);
  a.GetEventDirect(kEventCollision, 0)->GetAction(0)->act_functionname = QStringLiteral("was 0");
  // Each map's `to` vector gives the new index for each old index: sprite 0 to 5, objects 0 to 2
  // and 1 to 9, trigger 0 to 0.
  TResourceMaps maps;
  maps.sprites.to = {5};
  maps.objects.to = {2, 9};
  maps.triggers.to = {0};
  maps.objectCount = 3;
  maps.triggerCount = 1;
  // Collision 1 would move to 9, but objectCount is 3, so that event is dropped; the parent moved
  // to 9 is kept, and collision 0 carries its action along to number 2.
  a.Adjust(maps);
  EXPECT_EQ(a.o_spriteindex, 5);
  EXPECT_EQ(a.o_parent, 9);
  EXPECT_TRUE(a.EventExistsDirect(kEventCollision, 2));
  EXPECT_EQ(a.GetEventDirect(kEventCollision, 2)->GetAction(0)->act_functionname,
            QStringLiteral("was 0"));
  EXPECT_FALSE(a.EventExistsDirect(kEventCollision, 9)) << "past the object count";
  EXPECT_FALSE(a.EventExistsDirect(kEventCollision, 0));
  EXPECT_TRUE(a.EventExistsDirect(kEventTrigger, 0));
}

}  // namespace
}  // namespace behaviour
