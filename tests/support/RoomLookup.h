#pragma once

#include "model/Room_Class.h"

#include <map>

namespace testing_support {

// Objects and sprites as a table for rooms under test: object index to sprite and depth, sprite
// index to its box.
class TableRoomLookup final : public model::CRoomLookup {
 public:
  struct Object {
    int sprite = -1;
    int depth = 0;
    bool visible = true;
  };
  std::map<int, Object> objects;
  std::map<int, model::RSpriteBox> sprites;

  bool ObjectExists(int obj) const override { return objects.count(obj) > 0; }
  int ObjectSprite(int obj) const override { return objects.at(obj).sprite; }
  int ObjectDepth(int obj) const override { return objects.at(obj).depth; }
  bool ObjectVisible(int obj) const override { return objects.at(obj).visible; }
  bool SpriteBox(int spr, model::RSpriteBox& box) const override {
    const auto found = sprites.find(spr);
    if (found == sprites.end()) {
      return false;
    }
    box = found->second;
    return true;
  }
};

}  // namespace testing_support
