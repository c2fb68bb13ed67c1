#include "ui/panels/pages/pages_panel.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "geom/shapes.h"
#include "panel_probe.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/pages/page_selection.h"
#include "ui/panels/pages/page_thumbnails.h"
#include "ui_commands_fixture.h"
#include "ui_finder.h"
#include "widget_harness.h"

namespace pm {
namespace {

class PagesTest : public test::UiCommandsFixture, public ::testing::Test {
 protected:
  const Document& doc() { return *engine.docs[0].document; }
};

TEST_F(PagesTest, ClicksFollowShiftAndCtrl) {
  open_document(12);
  PageSelection s;
  page_selection_click(s, doc(), 2, false, false, 0);
  page_selection_click(s, doc(), 6, true, false, 0);
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{2, 3, 4, 5, 6}));
  page_selection_click(s, doc(), 4, true, false, 0);
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{2, 3, 4}));
  page_selection_click(s, doc(), 3, false, true, 0);  // Ctrl: out
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{2, 4}));
  page_selection_click(s, doc(), 9, true, true, 0);  // Ctrl+Shift: range from the anchor (3) added
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  // A right click on a selected page keeps the selection, on another takes it alone.
  page_selection_secondary_click(s, doc(), 5);
  EXPECT_EQ(s.pages.size(), 8u);
  page_selection_secondary_click(s, doc(), 11);
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{11}));
}

TEST_F(PagesTest, ShiftWithoutAnchorStartsAtTheCurrentPageAndAnEmptySelectionTakesIt) {
  open_document(12);
  PageSelection s;
  page_selection_click(s, doc(), 7, true, false, 4);
  EXPECT_EQ(selected_page_indices(s, doc()), (std::vector<std::size_t>{4, 5, 6, 7}));
  PageSelection empty;
  default_page_selection(empty, doc(), 3);
  EXPECT_EQ(selected_page_indices(empty, doc()), (std::vector<std::size_t>{3}));
  PageSelection beyond;
  default_page_selection(beyond, doc(), 40);
  EXPECT_TRUE(beyond.pages.empty());
}

TEST_F(PagesTest, DropsSendMoveOrParent) {
  open_document(12);
  command("layout.pages.move");
  command("layout.pages.applyParent");
  apply_page_drop(app, {PageDragPage{0}, 3});
  apply_page_drop(app, {PageDragPage{2}, 2});  // onto itself: nothing
  apply_page_drop(app, {PageDragNoParent{}, 5});
  apply_page_drop(app, {PageDragParent{"A"}, 1});
  ASSERT_EQ(calls_of("layout.pages.move").size(), 1u);
  EXPECT_EQ(test::answer(calls_of("layout.pages.move")[0]), R"({"from":0,"to":3})");
  const auto parents = calls_of("layout.pages.applyParent");
  ASSERT_EQ(parents.size(), 2u);
  EXPECT_EQ(test::answer(parents[0]), R"({"pages":[5],"parent":null})");
  EXPECT_EQ(test::answer(parents[1]), R"({"pages":[1],"parent":"A"})");
  // Dropped between thumbnails: before the page at the insertion point.
  struct Gap {
    std::size_t from, insertion, to;
  };
  for (const Gap& g : {Gap{0, 3, 2}, Gap{5, 2, 2}, Gap{3, 12, 11}, Gap{4, 0, 0}, Gap{4, 5, 4}, Gap{4, 4, 4}})
    EXPECT_EQ(page_gap_move_target(g.from, g.insertion), g.to) << g.from << " before " << g.insertion;
}

TEST_F(PagesTest, FooterInBothLanguagesAndTheSizeMenuRange) {
  open_document(12);
  const std::size_t spreads = doc().spreads.size();
  EXPECT_EQ(pages_footer_text(doc()), "12 Pages in " + std::to_string(spreads) + " Spreads");
  set_french_interface(true);
  EXPECT_EQ(pages_footer_text(doc()), "12 pages sur " + std::to_string(spreads) + " planches");
  set_french_interface(false);
  EXPECT_EQ(selected_pages_label(3), "3 page(s) sélectionnée(s)");
  EXPECT_EQ(page_menu_clamp(2500, 10, 2000), 2000);  // "Largeur (mm)"
  EXPECT_EQ(page_menu_clamp(5, 10, 2000), 10);
}

TEST_F(PagesTest, ContextMenuEntries) {
  open_document(12);
  for (const char* id : {"layout.pages.insert", "layout.pages.delete", "layout.pages.toSpread"}) command(id);
  test::WidgetHarness ui;
  // The menu's buttons drawn in a plain window: click each by its label.
  auto body = [&] { page_context_menu(app, doc(), 4, 2, {3, 4, 7}); };
  ui.frame(body);
  ImGuiWindow* w = ImGui::FindWindowByName("test");
  auto click_label = [&](std::string_view label) {
    // Buttons are known by their English text after "###". The scan starts
    // below the two submenus, which open when hovered.
    const std::string key = "###" + std::string(label);
    const ImGuiID id = w->GetID(key.c_str());
    for (float y = 66; y < 300; y += 4) {
      ui.move_to(ImVec2(30, y));
      ui.frame(body);
      if (ImGui::GetCurrentContext()->HoveredId == id) {
        ui.click(ImVec2(30, y), body);
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(click_label("Insert Page After"));
  ASSERT_TRUE(click_label("Delete Page"));
  ASSERT_TRUE(click_label("Add to Previous Spread"));
  EXPECT_EQ(test::answer(calls_of("layout.pages.insert").at(0)), R"({"after":4,"count":1})");
  EXPECT_EQ(test::answer(calls_of("layout.pages.delete").at(0)), R"({"pages":[3,4,7]})");
  EXPECT_EQ(test::answer(calls_of("layout.pages.toSpread").at(0)), R"({"page":5,"spread":1})");
}

// The size submenu's width typed as 2500 mm stays 2000 mm.
TEST_F(PagesTest, AWidthTypedBeyondTheSizeMenusRangeIsHeldTo2000) {
  open_document(12);
  test::WidgetHarness ui;
  auto body = [&] { page_context_menu(app, doc(), 4, 2, {3, 4}); };
  ui.frame(body);
  ImGuiWindow* w = ImGui::FindWindowByName("test");
  const ImGuiID entry = w->GetID(test::toolkit_label("Dimensions des pages sélectionnées…").c_str());
  const std::optional<ImVec2> at = test::find_hovered(ui, entry, ImVec2(12, 10), ImVec2(300, 80), body, 4);
  ASSERT_TRUE(at);
  ui.click(*at, body);
  ImGuiWindow* menu = nullptr;
  for (ImGuiWindow* win : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(win->Name).starts_with("##Menu_") && win->Active) menu = win;
  ASSERT_NE(menu, nullptr);
  auto find_in_menu = [&](const std::string& key) {
    return test::find_hovered(ui, menu->GetID(key.c_str()), menu->Pos,
                              ImVec2(menu->Pos.x + menu->Size.x, menu->Pos.y + menu->Size.y), body, 3);
  };
  const std::optional<ImVec2> field = find_in_menu("##w");
  ASSERT_TRUE(field);
  ImGui::GetIO().KeyCtrl = true;  // a Ctrl-click types into a drag field
  ui.click(*field, body);
  ui.press(ImGuiKey_A, body);
  ImGui::GetIO().KeyCtrl = false;
  ui.type("2500");
  ui.frame(body);
  ui.press(ImGuiKey_Enter, body);
  // The menu keeps the typed size for its Apply button.
  const std::optional<std::array<float, 2>> size =
      ui::memory_get_temp<std::array<float, 2>>(ui.context(), menu->GetID("page_selection_dimensions"));
  ASSERT_TRUE(size);
  EXPECT_EQ((*size)[0], 2000);
  EXPECT_NEAR((*size)[1], 300 * 25.4 / 72, 1e-3);  // the page's own height
}

TEST_F(PagesTest, SpineOfFacingAndSingleSpreads) {
  Spread facing;
  facing.pages = {Page{}, Page{}};
  facing.pages[0].side = PageSide::Left;
  facing.pages[0].width = 100;
  facing.pages[1].side = PageSide::Right;
  facing.pages[1].x = 100;
  facing.pages[1].width = 100;
  EXPECT_EQ(spread_spine(facing), 100);
  Spread single;
  single.pages = {Page{}};
  single.pages[0].x = 10;
  single.pages[0].width = 100;
  EXPECT_EQ(spread_spine(single), 60);
}

// --------------------------------------------------------------- thumbnails

// A texture that remembers its first pixel (the test's revision stamp).
class StampTexture : public CanvasTexture {
 public:
  explicit StampTexture(std::uint8_t stamp) : stamp_(stamp) {}
  ImTextureID id() const override { return nullptr; }
  void replace(const std::uint8_t* rgba, std::uint32_t, std::uint32_t) override {
    stamp_ = rgba[0];
    ++replaced;
  }
  void update(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) override {}
  std::uint32_t width() const override { return 1; }
  std::uint32_t height() const override { return 1; }
  std::uint8_t stamp() const { return stamp_; }
  int replaced = 0;

 private:
  std::uint8_t stamp_;
};

class ThumbnailTest : public PagesTest {
 protected:
  ThumbnailTest() {
    host.make_texture = [](const std::uint8_t* rgba, std::uint32_t, std::uint32_t) {
      return std::make_unique<StampTexture>(rgba[0]);
    };
    host.repaint_after = [this](double s) { repaints.push_back(s); };
    // The test plays the worker: it keeps the channels.
    host.start_worker = [this](std::shared_ptr<Channel<ThumbnailRequest>> req,
                               std::shared_ptr<Channel<ThumbnailResult>> res) {
      requests = std::move(req);
      results = std::move(res);
      return true;
    };
  }
  const DocSlot& slot() { return engine.docs[0]; }
  // One panel frame at `now`: the upkeep, then every page's texture.
  void frame_at(double now) {
    host.now = now;
    thumbnail_upkeep(cache, host, slot(), engine.cache);
    std::size_t index = 0;
    for (const Shared<Spread>& s : slot().document->spreads)
      for (const Page& p : s->pages) page_thumbnail_texture(cache, host, slot(), engine.cache, p, index++);
  }
  std::vector<ThumbnailRequest> take_requests() {
    std::vector<ThumbnailRequest> out;
    while (auto r = requests->try_recv()) out.push_back(std::move(*r));
    return out;
  }
  // The fake renderer: a 1 × 1 image whose red byte is the revision.
  void answer(const ThumbnailRequest& r, std::uint64_t revision) {
    ThumbnailResult res;
    res.image = Pixmap{PixelBytes{std::uint8_t(revision), 0, 0, 255}, 1, 1};
    res.doc_uid = r.doc_uid;
    res.page_id = r.page_id;
    res.revision = revision;
    res.pixels_per_point = r.pixels_per_point;
    results->send(std::move(res));
  }
  StampTexture* texture_of(Id page) {
    auto& thumbs = cache.documents.at(slot().uid).thumbnails;
    auto it = thumbs.find(page);
    return it == thumbs.end() ? nullptr : static_cast<StampTexture*>(it->second.texture.get());
  }
  // Puts a small rectangle on the page at that index, as typing there would
  // change it, and raises the revision.
  void edit_page(std::size_t index) {
    Document d = *slot().document;
    std::size_t first = 0;
    for (std::size_t s = 0; s < d.spreads.size(); ++s) {
      const Spread& spread = *d.spreads[s];
      if (index < first + spread.pages.size()) {
        const Page& p = spread.pages[index - first];
        Item item;
        item.path = rect_path(Rect{p.x + 20, 20, p.x + 40, 40});
        ASSERT_TRUE(insert_item(d, SpreadList::Doc, s, std::move(item)).has_value());
        break;
      }
      first += spread.pages.size();
    }
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].revision += 1;
  }
  void edit_parent() {
    Document d = *slot().document;
    Item item;
    item.path = rect_path(Rect{20, 20, 40, 40});
    ASSERT_TRUE(insert_item(d, SpreadList::Parent, 0, std::move(item)).has_value());
    engine.docs[0].document = share(std::move(d));
    engine.docs[0].revision += 1;
  }

  ThumbnailCache cache;
  ThumbnailHost host;
  std::shared_ptr<Channel<ThumbnailRequest>> requests;
  std::shared_ptr<Channel<ThumbnailResult>> results;
  std::vector<double> repaints;
};

TEST_F(ThumbnailTest, TwelvePagesAskTwelveRendersThenShowThem) {
  open_document(12);
  frame_at(0);
  std::vector<ThumbnailRequest> sent = take_requests();
  ASSERT_EQ(sent.size(), 12u);
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].page_index, i);
  EXPECT_NEAR(sent[0].scale, 37.0 / slot().document->spreads[0]->pages[0].height, 1e-12);
  frame_at(0.1);
  EXPECT_TRUE(take_requests().empty());  // pending: asked once per revision
  for (const ThumbnailRequest& r : sent) answer(r, 1);
  frame_at(0.2);
  for (const ThumbnailRequest& r : sent) ASSERT_NE(texture_of(r.page_id), nullptr);
}

TEST_F(ThumbnailTest, AnEditRendersOnlyItsPageAfterAQuietTime) {
  open_document(12);
  frame_at(0);
  const std::vector<ThumbnailRequest> first = take_requests();
  for (const ThumbnailRequest& r : first) answer(r, 1);
  frame_at(0.1);
  edit_page(3);
  frame_at(1.0);
  EXPECT_TRUE(take_requests().empty());
  ASSERT_FALSE(repaints.empty());
  EXPECT_NEAR(repaints.back(), 0.3, 1e-9);  // a frame when the quiet time is over
  frame_at(1.2);
  EXPECT_TRUE(take_requests().empty());
  EXPECT_EQ(texture_of(first[3].page_id)->stamp(), 1);  // the old image stays meanwhile
  frame_at(1.31);
  const std::vector<ThumbnailRequest> again = take_requests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].page_id, first[3].page_id);
  EXPECT_EQ(again[0].revision, 2u);
  answer(again[0], 2);
  frame_at(1.4);
  EXPECT_EQ(texture_of(first[3].page_id)->stamp(), 2);
}

TEST_F(ThumbnailTest, ALateOlderResultIsIgnored) {
  open_document(2);
  frame_at(0);
  const std::vector<ThumbnailRequest> sent = take_requests();
  answer(sent[0], 5);
  frame_at(0.1);
  answer(sent[0], 4);
  frame_at(0.2);
  EXPECT_EQ(texture_of(sent[0].page_id)->stamp(), 5);
}

TEST_F(ThumbnailTest, AParentEditRefreshesThePagesBasedOnIt) {
  open_document(4);
  frame_at(0);
  const std::vector<ThumbnailRequest> sent = take_requests();
  for (const ThumbnailRequest& r : sent) answer(r, 1);
  frame_at(0.1);
  edit_parent();
  frame_at(1.0);
  frame_at(1.5);
  EXPECT_EQ(take_requests().size(), 4u);  // every page shows the parent's items
}

TEST_F(ThumbnailTest, WithoutAWorkerPagesRenderOnTheInterfaceThreadOneAFrame) {
  open_document(3);
  host.start_worker = {};
  int rendered = 0;
  host.render = [&](PageRenderer&, const ThumbnailRequest& r) {
    ++rendered;
    ThumbnailResult res;
    res.image = Pixmap{PixelBytes{7, 0, 0, 255}, 1, 1};
    res.doc_uid = r.doc_uid;
    res.page_id = r.page_id;
    res.revision = r.revision;
    res.pixels_per_point = r.pixels_per_point;
    return res;
  };
  frame_at(0);
  EXPECT_EQ(rendered, 0);
  EXPECT_EQ(cache.fallback.size(), 3u);
  frame_at(0.1);
  EXPECT_EQ(rendered, 1);
  frame_at(0.2);
  frame_at(0.3);
  EXPECT_EQ(rendered, 3);
}

}  // namespace
}  // namespace pm
