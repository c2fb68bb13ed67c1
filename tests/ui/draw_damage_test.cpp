#include "ui/lib/draw_damage.h"

#include <gtest/gtest.h>

namespace pm::ui {
namespace {

const ImTextureID kCanvas = reinterpret_cast<ImTextureID>(std::uintptr_t{7});

// One list: an image quad at (100, 50)-(300, 150) showing all of a texture,
// and a small untextured square (the caret) at `caret_x`.
DrawSnapshot scene(float caret_x, const char* owner = "canvas") {
  DrawSnapshot s;
  s.valid = true;
  s.displaySize = ImVec2(400, 200);
  s.framebufferScale = ImVec2(1, 1);
  DrawSnapshot::List l;
  l.owner = owner;
  const auto vertex = [](float x, float y, float u, float v) {
    ImDrawVert d{};
    d.pos = ImVec2(x, y);
    d.uv = ImVec2(u, v);
    d.col = 0xffffffff;
    return d;
  };
  l.vertices = {vertex(100, 50, 0, 0),         vertex(300, 50, 1, 0),     vertex(300, 150, 1, 1),
                vertex(100, 150, 0, 1),        vertex(caret_x, 60, 0, 0), vertex(caret_x + 2, 60, 0, 0),
                vertex(caret_x + 2, 80, 0, 0), vertex(caret_x, 80, 0, 0)};
  l.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  const ImVec4 clip(0, 0, 400, 200);
  l.commands = {{clip, kCanvas, 6, 0, 0, false}, {clip, nullptr, 6, 6, 0, false}};
  s.lists.push_back(std::move(l));
  return s;
}

TEST(DrawDamage, TheRectangleCoversWhatMovedAndTheTexelsThatChanged) {
  // Nothing changed: nothing to draw.
  std::optional<ImVec4> d = draw_damage(scene(120), scene(120), {});
  ASSERT_TRUE(d);
  EXPECT_LE(d->z, d->x);
  // The caret moved from x 120 to 130: both places, a point around.
  d = draw_damage(scene(120), scene(130), {});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 119);
  EXPECT_FLOAT_EQ(d->z, 133);
  EXPECT_FLOAT_EQ(d->y, 59);
  EXPECT_FLOAT_EQ(d->w, 81);
  // Texels (100, 20)-(110, 30) of a 400 × 200 image shown at half size:
  // screen (150, 60)-(155, 65), with a texel and a point around.
  TextureChange patch{kCanvas, false, 100, 20, 110, 30, 400, 200};
  d = draw_damage(scene(120), scene(120), {patch});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 148);
  EXPECT_FLOAT_EQ(d->z, 157);
  EXPECT_FLOAT_EQ(d->y, 58);
  EXPECT_FLOAT_EQ(d->w, 67);
  // A texture changed whole: all of the quad.
  d = draw_damage(scene(120), scene(120), {TextureChange{kCanvas}});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 99);
  EXPECT_FLOAT_EQ(d->z, 301);
  // A texture that is not drawn changes nothing.
  d = draw_damage(scene(120), scene(120), {TextureChange{reinterpret_cast<ImTextureID>(std::uintptr_t{9})}});
  ASSERT_TRUE(d);
  EXPECT_LE(d->z, d->x);
}

TEST(DrawDamage, WhatCannotBeComparedIsAFullFrameAndNewTrianglesTheirOwnBox) {
  EXPECT_FALSE(draw_damage(DrawSnapshot{}, scene(120), {}));
  EXPECT_FALSE(draw_damage(scene(120, "canvas"), scene(120, "panel"), {}));
  DrawSnapshot resized = scene(120);
  resized.displaySize = ImVec2(500, 200);
  EXPECT_FALSE(draw_damage(scene(120), resized, {}));
  DrawSnapshot callback = scene(120);
  callback.lists[0].commands[1].callback = true;
  EXPECT_FALSE(draw_damage(scene(120), callback, {}));
  // A list that draws a triangle more: the triangles between the common
  // start and end of its commands.
  DrawSnapshot more = scene(120);
  more.lists[0].indices.insert(more.lists[0].indices.end(), {4, 5, 6});
  more.lists[0].commands[1].elements = 9;
  std::optional<ImVec4> d = draw_damage(scene(120), more, {});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 119);
  EXPECT_FLOAT_EQ(d->z, 123);
  // The same, in the frame that uploads a patch of the image: the patched
  // texels too (the caret blinking while a key's lines are repainted).
  d = draw_damage(scene(120), more, {TextureChange{kCanvas, false, 100, 20, 110, 30, 400, 200}});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 119);
  EXPECT_FLOAT_EQ(d->z, 157);
  EXPECT_FLOAT_EQ(d->y, 58);
  EXPECT_FLOAT_EQ(d->w, 81);
  // Commands that no longer pair up: all of both lists.
  more.lists[0].commands[1].texture = kCanvas;
  d = draw_damage(scene(120), more, {});
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->x, 99);
  EXPECT_FLOAT_EQ(d->z, 301);
}

}  // namespace
}  // namespace pm::ui
