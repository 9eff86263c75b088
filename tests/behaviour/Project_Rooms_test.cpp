/*
 * Tests that rooms reach objects and sprites through a project lookup, and that writing a project
 * cleans its rooms while reading it back raises the identifier counters. The fixture first
 * registers the record classes, then installs a recording UI for its lifetime, then builds an
 * empty project.
 */
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Room_Class.h"
#include "model/Sprite_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

namespace behaviour {
namespace {

// Listed as the first base so that registration runs before the Test base and the project member
// are constructed.
struct Registered {
  Registered() { RegisterRecordClasses(); }
};

struct ProjectRooms : Registered, ::testing::Test {
  platform::RecordingUi ui;
  // Declared after ui, so ui already exists when it is installed.
  platform::ScopedUi scoped{ui};
  model::CProject project;

  // Assumes a room already exists at index; the result of GetAs is dereferenced without a check.
  model::CRoom& Room(int index = 0) { return *project.rooms.GetAs<model::CRoom>(index); }
};

TEST_F(ProjectRooms, RoomsSeeObjectsAndSpritesThroughTheProject) {
  const int sprite = project.sprites.Add();
  project.sprites.GetAs<model::CSprite>(sprite)->AddBitmap(imaging::TBitmap32(20, 10));
  project.sprites.GetAs<model::CSprite>(sprite)->i_xorig = 5;
  const int obj = project.objects.Add();
  project.objects.GetAs<CObject>(obj)->o_spriteindex = sprite;
  project.objects.GetAs<CObject>(obj)->o_depth = 7;

  const model::CProjectRoomLookup lookup(project);
  EXPECT_TRUE(lookup.ObjectExists(obj));
  EXPECT_FALSE(lookup.ObjectExists(obj + 1));
  EXPECT_EQ(lookup.ObjectSprite(obj), sprite);
  EXPECT_EQ(lookup.ObjectDepth(obj), 7);
  model::RSpriteBox box;
  ASSERT_TRUE(lookup.SpriteBox(sprite, box));
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.xorig, 5);
  EXPECT_FALSE(lookup.SpriteBox(sprite + 1, box));

  project.rooms.Add();
  Room().Add(100, 100, obj, project.lastInstanceId, lookup);
  // The sprite's box, less its origin, is what a click finds.
  EXPECT_EQ(Room().TopInstanceAt(95, 100, lookup), 0);
  // With origin 5 and width 20, an instance placed at x 100 starts at 95, so 94 is one pixel
  // outside and finds nothing.
  EXPECT_EQ(Room().TopInstanceAt(94, 100, lookup), -1);
}

TEST_F(ProjectRooms, SavingDropsInstancesOfDeletedObjectsAndLoadingRaisesTheCounters) {
  const int kept = project.objects.Add();
  const int gone = project.objects.Add();
  project.rooms.Add();
  const model::CProjectRoomLookup lookup(project);
  Room().Add(0, 0, kept, project.lastInstanceId, lookup);
  Room().Add(0, 0, gone, project.lastInstanceId, lookup);
  model::RInstance far = Room().GetInstance(0);
  // A large identifier, so that the reload must raise lastInstanceId past it.
  far.id = 900000;
  Room().SetInstance(0, far);
  model::RTile tile;
  tile.index = 3;  // no such background
  Room().AddTile(tile, project.lastTileId);
  project.objects.Delete(gone);

  model::CStream file;
  ASSERT_TRUE(model::WriteProject(file, project, {}));
  // Writing also changes the project in memory: the instance of the deleted object and the tile
  // without a background are gone.
  EXPECT_EQ(Room().Number(), 1) << "cleaned before writing";
  EXPECT_EQ(Room().TileNumber(), 0);

  model::CProject back;
  // Rewinds the stream so that reading starts at the first byte written.
  file.SetPosition(0);
  ASSERT_TRUE(model::ReadProject(file, back, {}));
  const model::CRoom& room = *back.rooms.GetAs<model::CRoom>(0);
  ASSERT_EQ(room.Number(), 1);
  EXPECT_EQ(room.GetInstance(0).index, kept);
  EXPECT_GE(back.lastInstanceId, 900000) << "no new instance may take an identifier in use";
}

}  // namespace
}  // namespace behaviour
