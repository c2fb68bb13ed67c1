// The page image kept current: a moved frame repaints one sub-rectangle of
// the texture, a swatch edit repaints the page, a patch goes through the same
// proof and ink-limit passes as a whole image, a stale answer of the render
// thread is never shown, 200 edits keep the caches bounded and the patched
// image true, every frame of a typing run equals a fresh render, and the
// colour conversions of the canvas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "compose/compose_cache.h"
#include "doc/asset.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/item.h"
#include "doc/text/story_edit.h"
#include "doc/text/story_ops.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "images/image_cache.h"
#include "images/pixmap.h"
#include "render/page_renderer.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_upload.h"
#include "ui/canvas/scroll_bars.h"
#include "ui/shared/canvas_colors.h"
#include "ui_commands_fixture.h"

namespace pm::canvas {
namespace {

// Keeps the texture's pixels and what each upload touched.
class RecordingTexture final : public CanvasTexture {
 public:
  RecordingTexture(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h) { replace(rgba, w, h); }
  ImTextureID id() const override { return reinterpret_cast<ImTextureID>(std::uintptr_t(1)); }
  void replace(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h) override {
    width_ = w, height_ = h;
    pixels.assign(rgba, rgba + std::size_t(w) * h * 4);
    ++replaced;
  }
  void update(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
              const std::uint8_t* rgba) override {
    updates.push_back({x, y, w, h});
    for (std::uint32_t row = 0; row < h; ++row)
      std::memcpy(&pixels[(std::size_t(y + row) * width_ + x) * 4], rgba + std::size_t(row) * w * 4,
                  std::size_t(w) * 4);
  }
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t(y) * width_ + x) * 4];
  }

  struct Box {
    std::uint32_t x, y, w, h;
  };
  std::vector<std::uint8_t> pixels;
  std::vector<Box> updates;
  int replaced = 0;

 private:
  std::uint32_t width_ = 0, height_ = 0;
};

class CanvasImageTest : public ::testing::Test, public test::UiCommandsFixture {
 protected:
  CanvasImageTest() {
    NewDocumentOptions o;
    o.width = 600;
    o.height = 800;
    o.pages = 1;
    Document doc = document_new(o);
    doc.swatches.push_back(
        Swatch{"Dark Red", SwatchColor{Rgb{0.5f, 0, 0}, ColorType::Process}, false, true, false});
    Item item =
        new_item(issue_id(doc), doc.layers.front().id, Shape::Rectangle, rect_path({100, 100, 200, 200}));
    item.fill.swatch = "Dark Red";
    item_id = item.id;
    EXPECT_TRUE(insert_item(doc, SpreadList::Doc, 0, std::move(item)).has_value());
    add_document(engine, doc_slot_new(std::move(doc)));
    app.canvas_rect = ScreenRect{0, 0, 800, 600};
    *canvas::canvas_view_mut(app) = CanvasViewRecord{-100, -100, 1, 0, true};
    host.make_texture = [this](const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h) {
      auto t = std::make_unique<RecordingTexture>(rgba, w, h);
      texture = t.get();
      return t;
    };
    host.render->worker_started = true;  // no thread: every image is rendered here
  }

  void edit(const std::function<void(Document&)>& change) {
    DocSlot& slot = *engine.active_slot();
    Document copy = *slot.document;
    change(copy);
    slot.document = std::make_shared<const Document>(std::move(copy));
    bump_revision(slot);
  }
  void frame() { keep_image_current(app, host, canvas_layout(app), 1.0); }
  // Two threaded text frames on the page, the first holding `text`; the
  // story's id.
  Id threaded_story(const std::string& text, const Rect& first, const Rect& second) {
    Id story = 0;
    edit([&](Document& d) {
      const Id layer = d.layers.front().id;
      const auto a = new_text_frame(d, SpreadList::Doc, 0, first, layer, text, para_format_default());
      const auto b = new_text_frame(d, SpreadList::Doc, 0, second, layer, "", para_format_default());
      ASSERT_TRUE(a && b);
      ASSERT_TRUE(thread_frames(d, a->first, b->first).has_value());
      story = a->second;
    });
    return story;
  }
  // The texture pixel showing a spread point.
  const std::uint8_t* pixel_at(double x, double y) {
    const CanvasLayout layout = canvas_layout(app);
    const Point p = layout.placements[0].transform.apply({x, y});
    const ImageArea& s = *host.render->shown;
    return texture->at(std::uint32_t((p.x - s.origin_x) * s.zoom),
                       std::uint32_t((p.y - s.origin_y) * s.zoom));
  }

  CanvasHost host;
  RecordingTexture* texture = nullptr;
  Id item_id = 0;
};

TEST_F(CanvasImageTest, AMovedFrameUploadsOneSubRectangle) {
  frame();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->replaced, 1);
  frame();  // nothing changed: nothing is rendered
  EXPECT_EQ(texture->replaced, 1);
  EXPECT_TRUE(texture->updates.empty());
  invalidate_canvas_render(app);  // as after switching proof colours
  frame();
  EXPECT_EQ(texture->replaced, 2);

  edit([&](Document& d) { item_by_id_mut(d, item_id)->xf = Affine::translate(50, 0); });
  frame();
  EXPECT_EQ(texture->replaced, 2);
  ASSERT_EQ(texture->updates.size(), 1u);
  EXPECT_EQ(host.render->patch_count, 1u);
  const auto& box = texture->updates[0];
  EXPECT_LT(std::uint64_t(box.w) * box.h, std::uint64_t(texture->width()) * texture->height() / 2);
  EXPECT_EQ(host.render->shown->key.revision, engine.active_slot()->revision);
  EXPECT_EQ(pixel_at(120, 150)[0], 255);  // the old place is paper again
  EXPECT_EQ(pixel_at(220, 150)[0], 128);  // the new place is dark red
}

TEST_F(CanvasImageTest, TwoHundredEditsKeepTheCachesBoundedAndThePatchedImageTrue) {
  // Two threaded frames of text on the page; each edit types or deletes a
  // character in the first, and the frame after it patches the image. The
  // typed word grows past the frame's right edge, and the patch follows it.
  std::string text;
  for (int i = 0; i < 12; ++i)
    text += "Frames hold the text of a story, which flows from one frame into the next one.\n";
  const Id story = threaded_story(text, {50, 250, 550, 350}, {50, 380, 550, 480});
  frame();
  const std::uint64_t patches = host.render->patch_count;
  const FrameGlyphCache& glyphs = host.render->patch_renderer.frameGlyphs;
  std::size_t most_entries = 0, most_compositions = 0;
  std::uint64_t most_line_glyphs = 0;
  for (int i = 0; i < 200; ++i) {
    edit([&](Document& d) {
      Story& s = *story_by_id_mut(d, story);
      if (i % 5 == 4)
        story_delete_range(s, 20, 21);
      else
        story_insert_text(s, 10 + std::uint64_t(i % 40), "e");
    });
    const std::size_t uploads = texture->updates.size();
    frame();
    // A letter typed into the first line patches the lines it changed, not
    // the 100-point frame with its margins.
    if (i == 0) {
      ASSERT_EQ(texture->updates.size(), uploads + 1);
      EXPECT_LT(texture->updates.back().h, 50u);
    }
    most_entries = std::max(most_entries, glyphs.entry_count());
    most_line_glyphs = std::max(most_line_glyphs, glyphs.line_glyphs());
    most_compositions = std::max(most_compositions, engine.cache->entry_count());
  }
  EXPECT_EQ(host.render->patch_count - patches, 200u);
  // Entries of compositions the compose cache let go are dropped: the
  // current and the previous composition's frames at most.
  EXPECT_LE(most_entries, 4u);
  EXPECT_LE(most_line_glyphs, FrameGlyphCache::kLineHigh);
  EXPECT_LE(most_compositions, 1u);
  const std::vector<std::uint8_t> patched = texture->pixels;
  host.render->shown.reset();
  frame();
  ASSERT_EQ(texture->pixels.size(), patched.size());
  std::size_t differ = 0;
  for (std::size_t k = 0; k < patched.size(); ++k)
    differ += std::abs(int(patched[k]) - int(texture->pixels[k])) > 2;
  EXPECT_EQ(differ, 0u);
}

// Typing as a user does while the window catches up: several keys between
// two frames (each composed through the cache, as placing the caret does),
// letters typed at a line's end so that every later line of the paragraph
// rewraps, accented words, a paragraph that gains and loses lines, a
// paragraph break. After every frame the patched image equals a fresh render
// of the document as it is.
TEST_F(CanvasImageTest, EveryFrameWhileTypingEqualsAFreshRender) {
  std::string text;
  for (int i = 0; i < 9; ++i)
    text += "Typing at full speed into a long story, with the mouse and keys, while it rewraps. ";
  text += "\nA second paragraph follows the first and moves down as it grows.\n";
  for (int i = 0; i < 6; ++i) text += "Frames hold the text of a story, which flows into the next one. ";
  const Id story = threaded_story(text, {50, 120, 400, 420}, {50, 450, 550, 640});
  frame();
  CanvasRenderState& st = *host.render;
  const auto composed = [&] {
    return compose_story_cached(*engine.cache, *engine.active_slot()->document, story);
  };
  // The end of line `n` of the first frame, before its line feed or space.
  const auto line_end = [&](std::size_t n) -> std::uint64_t {
    const Shared<ComposedStory> c = composed();
    const auto& lines = c->frames.front().lines;
    return lines[std::min(n, lines.size() - 1)].textEnd - 1;
  };
  struct Key {
    enum { Type, TypeAtLineEnd, Delete } what;
    std::uint64_t at;  // offset, or the line
    std::string text;
  };
  std::vector<std::vector<Key>> frames;
  const std::string typed = " Typing at full speed into a long story, with the mouse and keys. ";
  for (std::size_t i = 0; i < typed.size(); i += 2 + i % 3) {
    std::vector<Key> keys;
    for (std::size_t k = i; k < std::min(typed.size(), i + 2 + i % 3); ++k)
      keys.push_back({Key::Type, 130 + k, typed.substr(k, 1)});
    frames.push_back(keys);
  }
  for (const char* word : {"\xC3\xA9t\xC3\xA9 ", "d\xC3\xA9j\xC3\xA0 ",
                           "\xC3\xA7"
                           "a, ",
                           "o\xC3\xB9?"})
    frames.push_back({{Key::TypeAtLineEnd, 2, word}, {Key::TypeAtLineEnd, 4, "x"}});
  for (int i = 0; i < 3; ++i) frames.push_back({{Key::TypeAtLineEnd, std::uint64_t(1 + i), "mm"}});
  frames.push_back({{Key::Delete, 40, ""}, {Key::Delete, 200, ""}});
  frames.push_back({{Key::Type, 300, "\n"}});
  frames.push_back({{Key::Delete, 300, ""}, {Key::Type, 60, "W"}, {Key::Type, 61, "W"}});
  int checked = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (const Key& key : frames[f]) {
      const std::uint64_t at = key.what == Key::TypeAtLineEnd ? line_end(key.at) : key.at;
      edit([&](Document& d) {
        Story& s = *story_by_id_mut(d, story);
        if (key.what == Key::Delete)
          story_delete_range(s, at, at + 12);
        else
          story_insert_text(s, at, key.text);
      });
      (void)composed();  // the caret is placed in the new composition
    }
    frame();
    ASSERT_EQ(st.shown->key.revision, engine.active_slot()->revision);
    std::optional<RenderRequest> request =
        build_render_request(app, canvas_layout(app).placements, *st.shown, 1.0);
    ASSERT_TRUE(request);
    PageRenderer fresh = page_renderer_new();
    Pixmap image = render_page(fresh, *engine.active_slot()->document, *engine.cache, request->spreads,
                               request->width, request->height, request->view_transform, request->options);
    apply_view_treatments(app, image);
    unpremultiply_pixels(image.pixels.data(), std::size_t(image.width) * image.height);
    ASSERT_EQ(texture->pixels.size(), image.pixels.size());
    std::size_t differ = 0, first = 0;
    for (std::size_t k = 0; k < image.pixels.size(); ++k)
      if (std::abs(int(image.pixels[k]) - int(texture->pixels[k])) > 2 && differ++ == 0) first = k / 4;
    EXPECT_EQ(differ, 0u) << "frame " << f << ": first at (" << first % image.width << ", "
                          << first / image.width << ")";
    ++checked;
  }
  EXPECT_GT(st.patch_count, std::uint64_t(checked) / 2);
}

TEST_F(CanvasImageTest, ASwatchEditRepaintsTheWholePage) {
  frame();
  edit([](Document& d) {
    for (Swatch& s : d.swatches)
      if (s.name == "Dark Red") s.value = SwatchColor{Rgb{0, 0, 1}, ColorType::Process};
  });
  frame();
  // Any swatch may colour anything: the whole image is rendered again.
  EXPECT_EQ(texture->replaced, 2);
  EXPECT_TRUE(texture->updates.empty());
  EXPECT_EQ(host.render->patch_count, 0u);
  EXPECT_EQ(pixel_at(150, 150)[2], 255);
}

TEST_F(CanvasImageTest, APatchGoesThroughTheInkLimitViewLikeAWholeImage) {
  app.ink_limit = 2.0;
  frame();
  const std::uint8_t* whole = pixel_at(150, 150);
  EXPECT_EQ((std::array<int, 3>{whole[0], whole[1], whole[2]}), (std::array<int, 3>{230, 40, 40}));
  edit([&](Document& d) { item_by_id_mut(d, item_id)->xf = Affine::translate(50, 0); });
  frame();
  ASSERT_EQ(texture->updates.size(), 1u);
  const std::uint8_t* patched = pixel_at(220, 150);
  EXPECT_EQ((std::array<int, 4>{patched[0], patched[1], patched[2], patched[3]}),
            (std::array<int, 4>{230, 40, 40, 255}));
}

// While the user scrolls on, each frame supersedes the request before: an
// answer to an older one, of the document as it is, is shown at once rather
// than the image from before the scroll.
TEST_F(CanvasImageTest, AnAnswerToASupersededRequestIsShownAtOnce) {
  frame();
  auto requests = make_channel<RenderRequest>();
  auto results = make_channel<RenderResult>();
  CanvasRenderState& st = *host.render;
  st.worker.emplace(requests, results);
  // A scroll beyond the margin asks the worker.
  canvas::canvas_view_mut(app)->x += 400;
  frame();
  ASSERT_TRUE(st.pending);
  EXPECT_EQ(st.pending_generation, 1u);
  ASSERT_EQ(requests->size(), 1u);
  canvas::canvas_view_mut(app)->x += 400;
  frame();
  EXPECT_EQ(st.pending_generation, 2u);
  const ImageArea before = *st.shown;
  Pixmap image;
  image.width = image.height = 1;
  image.pixels = PixelBytes(std::vector<std::uint8_t>{1, 2, 3, 255});
  results->send(RenderResult{image, 1, 5});  // answers the superseded request
  frame();
  EXPECT_GT(st.shown->origin_x, before.origin_x);
  EXPECT_EQ(texture->width(), 1u);
  EXPECT_TRUE(st.pending);
  EXPECT_EQ(st.pending_generation, 2u);
  results->send(RenderResult{image, 2, 7});
  frame();
  EXPECT_FALSE(st.pending);
  EXPECT_DOUBLE_EQ(host.last_render_ms, 7);
  // An answer of a document since changed is not shown.
  canvas::canvas_view_mut(app)->x += 400;
  frame();
  canvas::canvas_view_mut(app)->x += 400;
  frame();
  const std::uint64_t third = st.pending_generation - 1;
  edit([&](Document& d) { item_by_id_mut(d, item_id)->xf = Affine::translate(5, 0); });
  results->send(RenderResult{image, third, 9});
  frame();
  EXPECT_NE(host.last_render_ms, 9);
}

// The interface thread never waits for a placed file's decoding when a
// render thread can do it: the file shows as a grey box, and the render
// thread is asked for the area (its decoding fills the shared cache).
TEST_F(CanvasImageTest, APlacedFileNotDecodedYetIsLeftToTheRenderThread) {
  frame();
  auto requests = make_channel<RenderRequest>();
  auto results = make_channel<RenderResult>();
  CanvasRenderState& st = *host.render;
  st.worker.emplace(requests, results);
  Pixmap green;
  green.width = green.height = 4;
  green.pixels.resize(4 * 4 * 4);
  for (std::size_t i = 0; i < green.pixels.size(); i += 4) green.pixels[i + 1] = green.pixels[i + 3] = 255;
  const ImageSource png = share(encode_png(green));  // new bytes: not decoded yet
  Id frame_id = 0;
  edit([&](Document& d) {
    Asset asset;
    asset.id = issue_id(d);
    asset.mime = "image/png";
    asset.bytes = png;
    d.assets[asset.id] = share(asset);
    Item item = new_item(issue_id(d), d.layers.front().id, Shape::Rectangle, rect_path({300, 100, 400, 200}));
    Graphic g;
    g.asset = asset.id;
    g.size = {100, 100};
    g.xf = Affine::translate(300, 100);
    item.content = g;
    frame_id = item.id;
    EXPECT_TRUE(insert_item(d, SpreadList::Doc, 0, std::move(item)).has_value());
  });
  frame();
  EXPECT_EQ(host.render->patch_count, 1u);
  EXPECT_FALSE(image_decode_settled(png, 0));
  EXPECT_EQ(pixel_at(350, 150)[0], 178);
  EXPECT_EQ(pixel_at(350, 150)[1], 178);
  ASSERT_EQ(requests->size(), 1u);
  EXPECT_TRUE(st.pending);
  // Once decoded (as the render thread does), an edit here draws it.
  ASSERT_TRUE(decoded_image_cached(png, 0));
  edit([&](Document& d) { item_by_id_mut(d, frame_id)->xf = Affine::translate(0, 100); });
  frame();
  EXPECT_EQ(pixel_at(350, 250)[0], 0);
  EXPECT_EQ(pixel_at(350, 250)[1], 255);
}

TEST_F(CanvasImageTest, SyncRenderStartsNoThreadAndRendersZoomsHere) {
  host.render->worker_started = false;
  ::setenv("PRESSMERE_SYNC_RENDER", "", 1);
  frame();
  ::unsetenv("PRESSMERE_SYNC_RENDER");
  EXPECT_TRUE(host.render->worker_started);
  EXPECT_FALSE(host.render->worker);
  canvas::zoom_at(app, 400, 300, 2);
  frame();
  EXPECT_FALSE(host.render->pending);
  EXPECT_DOUBLE_EQ(host.render->shown->zoom, 2);
  EXPECT_EQ(texture->replaced, 2);
}

TEST_F(CanvasImageTest, ScrollBarsOnlyOnAnUnturnedLargeEnoughView) {
  CanvasViewRecord* view = canvas::active_canvas_view(app);
  EXPECT_TRUE(scroll_bars_shown(app, view, ScreenRect{0, 0, 96, 96}));
  EXPECT_FALSE(scroll_bars_shown(app, view, ScreenRect{0, 0, 95, 400}));
  view->rotation = 1;
  EXPECT_FALSE(scroll_bars_shown(app, view, ScreenRect{0, 0, 800, 600}));
  view->rotation = 0;
  app.state.screenMode = ScreenMode::Presentation;
  EXPECT_FALSE(scroll_bars_shown(app, view, ScreenRect{0, 0, 800, 600}));
}

TEST(CanvasColors, ConvertPremultipliedOnce) {
  EXPECT_EQ(to_imgui(Rgba8{38, 45, 49, 255}), IM_COL32(38, 45, 49, 255));
  EXPECT_EQ(to_imgui(Rgba8{100, 50, 0, 128}), IM_COL32(199, 100, 0, 128));
  EXPECT_EQ(to_imgui(Rgba8{0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
  EXPECT_EQ(color_at(Rgba8{208, 210, 204, 255}, 0.55), (Rgba8{114, 116, 112, 140}));
  std::uint8_t px[8] = {64, 0, 32, 128, 10, 20, 30, 255};
  unpremultiply_pixels(px, 2);
  EXPECT_EQ((std::array<int, 8>{px[0], px[1], px[2], px[3], px[4], px[5], px[6], px[7]}),
            (std::array<int, 8>{128, 0, 64, 128, 10, 20, 30, 255}));
}

TEST(CanvasInkLimit, MarksPixelsOverTheLimit) {
  struct Case {
    std::array<std::uint8_t, 4> in;
    double limit;
    std::array<std::uint8_t, 4> out;
  } cases[] = {
      {{128, 0, 0, 255}, 2.0, {230, 40, 40, 255}},  // C0 M1 Y1 K0.498
      {{0, 0, 0, 255}, 2.0, {0, 0, 0, 255}},        // K1 only
      {{128, 0, 0, 255}, 3.0, {128, 0, 0, 255}},    // never over 300 %
      {{0, 0, 0, 0}, 2.0, {255, 255, 255, 255}},    // transparent: white
  };
  for (const Case& k : cases) {
    Pixmap p;
    p.width = p.height = 1;
    p.pixels = PixelBytes(std::vector<std::uint8_t>(k.in.begin(), k.in.end()));
    ink_limit_view(p, k.limit);
    EXPECT_EQ((std::array<std::uint8_t, 4>{p.pixels[0], p.pixels[1], p.pixels[2], p.pixels[3]}), k.out);
  }
}

}  // namespace
}  // namespace pm::canvas
