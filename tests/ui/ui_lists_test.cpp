#include "ui/shared/ui_lists.h"

#include <gtest/gtest.h>

#include "color/swatch.h"
#include "doc/edit/doc_new.h"
#include "doc/styles.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "ui/lib/text_layout.h"
#include "ui/state/action_table.h"
#include "ui/state/widget_state.h"
#include "ui_test_context.h"

namespace pm {
namespace {

using Strings = std::vector<std::string>;

TEST(UiLists, KeyedRemovalsCompareExactly) {
  std::vector<SavedWorkspace> saved(3);
  saved[0].name = "Plan";
  saved[1].name = "Other";
  saved[2].name = "Plan";
  remove_saved_workspace(saved, "plan");
  EXPECT_EQ(saved.size(), 3u);
  remove_saved_workspace(saved, "Plan");  // both go
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Other");

  std::vector<FloatingPanel> floating = {{"stroke", 1, 2}, {"layers", 3, 4}};
  remove_floating_panel(floating, "stroke");
  EXPECT_EQ(floating_panel_ids(floating), Strings{"layers"});

  std::vector<ExternalEditWatch> watches = {{1, 5, "a"}, {1, 6, "b"}, {2, 5, "c"}};
  remove_external_edit_watch(watches, 1, 5);
  EXPECT_EQ(watches.size(), 2u);

  std::vector<ui::LayoutSection> sections(3);
  sections[0].end = 4;
  sections[1].begin = sections[1].end = 4;
  sections[2].begin = 5;
  sections[2].end = 4;
  remove_empty_sections(sections);
  EXPECT_EQ(sections.size(), 1u);
}

TEST(UiLists, CommandSearch) {
  static constexpr std::string_view kMenu[] = {"Edit"};
  const CommandSpec registry[] = {
      {"Cmd+X", "edit.cut", "Couper", {}, "{}", nullptr, nullptr, false, false},
      {std::nullopt, "edit.hidden", "Cut Hidden", {}, "{}", nullptr, nullptr, false, false},
      {std::nullopt, "edit.menuOnly", "Élargir", kMenu, "{}", nullptr, nullptr, false, false},
  };
  const UiActionInfo actions[] = {{"view.zoomIn", "Zoom In", "{}", "Cmd+="}};
  std::vector<SearchResult> all;
  command_search_results(all, "", registry, actions);
  ASSERT_EQ(all.size(), 3u);  // the command with neither a shortcut nor a menu is never offered
  EXPECT_EQ(all[2].command, "view.zoomIn");
  EXPECT_EQ(json::to_compact(all[2].args), "{}");

  std::vector<SearchResult> cut;
  command_search_results(cut, "cut", registry, actions);  // by id: the label does not hold it
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].shortcut, std::optional<std::string>("Cmd+X"));
  std::vector<SearchResult> accented;
  command_search_results(accented, "élar", registry, actions);  // full Unicode lower case
  EXPECT_EQ(accented.size(), 1u);
}

TEST(UiLists, GlyphFilter) {
  struct Case {
    std::string_view query;
    std::optional<char32_t> parsed;
    char32_t glyph;
    bool shown;
  };
  const Case cases[] = {
      {"A", std::nullopt, U'A', true},  {"A", std::nullopt, 0x00A9, true},  // hex 00A9 holds A
      {"A", std::nullopt, U'B', false}, {"é", std::nullopt, U'é', true},
      {"é", std::nullopt, U'e', false}, {"e9", std::nullopt, 0x00E9, true},
      {"U+00E9", 0x00E9, 0x00E9, true}, {"U+00E9", 0x00E9, U'U', true},
      {"ab", std::nullopt, U'b', true}, {"1F600", std::nullopt, 0x1F600, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyph_matches_query(c.query, c.parsed, c.glyph), c.shown)
        << c.query << " " << unsigned(c.glyph);
}

TEST(UiLists, SmallListRules) {
  EXPECT_EQ(style_group_prefixes(Strings{"Heads/Title", "Heads/Sub", "Body", "/Lead"}),
            (Strings{"Heads", "Heads", ""}));
  std::vector<Swatch> swatches(3);
  swatches[0].name = "Paper";
  swatches[1].name = "Hidden";
  swatches[1].hidden = true;
  swatches[2].name = "Red";
  EXPECT_EQ(visible_swatch_names(swatches), (Strings{"Paper", "Red"}));
  EXPECT_EQ(swatch_names(swatches), (Strings{"Paper", "Hidden", "Red"}));
  json::Value numbers = json::parse(R"([1, "x", 2.5, -3])").value();
  EXPECT_EQ(json_numbers_as_text(numbers, [](double d) { return std::to_string(int(d * 10)); }),
            (Strings{"10", "25", "-30"}));
  EXPECT_EQ(dropped_image_paths(Strings{"/a/b.PNG", "/a/doc.kvbe", "C:\\x\\y.jpg"}),
            (Strings{"/a/b.PNG", "C:\\x\\y.jpg"}));
}

TEST(UiLists, LabelsAndNames) {
  std::vector<ColorGroup> groups(2);
  groups[0].swatches = {"Red", "Blue"};
  groups[1].swatches = {"Red", "Nobody"};
  EXPECT_EQ(grouped_swatch_names(groups), (Strings{"Red", "Blue", "Red", "Nobody"}));
  json::Value problems =
      json::parse(R"([{"path": "/a", "message": "bad"}, 3, {"path": 7, "message": "m"}])").value();
  EXPECT_EQ(problem_lines(problems.as_array()), (Strings{"/a: bad", ": ", ": m"}));
  std::vector<std::pair<std::string, std::string>> pairs = {{"(c)", "©"}, {"x", ""}};
  EXPECT_EQ(autocorrect_lines(pairs), (Strings{"(c) → ©", "x → "}));
  std::vector<std::pair<std::string, float>> axes = {{"wght", 700.4f}, {"wdth", 99.5f}, {"slnt", -2.5f}};
  EXPECT_EQ(variation_setting_labels(axes), (Strings{"wght:700", "wdth:100", "slnt:-3"}));
  auto shown = style_display_names(Strings{"[None]", "Body"}, "");
  EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{"Body", "Body"}));
}

TEST(UiLists, TabsCompareSnapshotsByIdentity) {
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(document_new(NewDocumentOptions{})));
  DocSlot& slot = engine.docs.back();
  EXPECT_FALSE(document_tab_entries(engine.docs)[0].second);
  slot.document = share(Document(*slot.saved));  // equal contents, another snapshot
  EXPECT_TRUE(document_tab_entries(engine.docs)[0].second);
}

TEST(WidgetState, EntriesAreTypedAndCachesBounded) {
  ui::testing::UiTestContext ui(false);
  ImGuiContext& ctx = ui.ctx();
  ImGuiID id = ui::state_id("layer_open", std::uint64_t{7});
  EXPECT_NE(id, ui::state_id("layer_open", std::uint64_t{8}));
  EXPECT_EQ(id, ui::state_id("layer_open", std::uint64_t{7}));
  EXPECT_NE(ui::state_id("ab", std::string_view("c")), ui::state_id("a", std::string_view("bc")));
  ui::state_put(ctx, id, true);
  ui::state_put(ctx, id, std::string("text"));
  EXPECT_EQ(ui::state_get<bool>(ctx, id), true);
  EXPECT_EQ(ui::state_get<std::string>(ctx, id), "text");
  ui::state_remove<bool>(ctx, id);
  EXPECT_EQ(ui::state_get<bool>(ctx, id), std::nullopt);
  EXPECT_EQ(ui::state_get<std::string>(ctx, id), "text");

  auto cache = ui::state_cache<int, int>(ctx, ui::state_id("test_cache"), 3);
  for (int i = 0; i < 10; ++i) cache->put(i, i * i);
  EXPECT_EQ(cache->size(), 3u);
  EXPECT_EQ(cache->get(9), 81);
  EXPECT_EQ(cache->get(0), std::nullopt);
  auto again = ui::state_cache<int, int>(ctx, ui::state_id("test_cache"), 3);
  EXPECT_EQ(again.get(), cache.get());

  EXPECT_EQ(ui::dock_width(ctx), 280);
  ui::record_area_rect(ctx, "dock", ImVec2(10, 0), ImVec2(310, 50));
  EXPECT_EQ(ui::dock_width(ctx), 300);
  EXPECT_EQ(ui::task_bar_width(ctx), 420);
}

TEST(WidgetState, SharedIdentityOutlivesAddressReuse) {
  ui::BoundedCache<ui::SpellCacheKey, int> cache(ui::kSpellCacheEntries);
  auto first = std::make_shared<std::string>("text");
  ui::SpellCacheKey key{ui::SharedIdentity(first), 1};
  cache.put(key, 42);
  first.reset();
  // Whatever the allocator gives the next string, it is not the old one.
  for (int i = 0; i < 8; ++i) {
    auto next = std::make_shared<std::string>("text");
    EXPECT_EQ(cache.get(ui::SpellCacheKey{ui::SharedIdentity(next), 1}), std::nullopt);
  }
  EXPECT_TRUE(key.text.expired());
  cache.remove_if([](const ui::SpellCacheKey& k) { return k.text.expired(); });
  EXPECT_EQ(cache.size(), 0u);
}

TEST(WidgetState, PanelRules) {
  ui::GlyphsPanelState glyphs;
  for (char32_t c = 1; c <= 13; ++c) ui::note_recent_glyph(glyphs, c);
  EXPECT_EQ(glyphs.recent.size(), 12u);
  EXPECT_EQ(glyphs.recent.front(), 13u);
  EXPECT_EQ(glyphs.recent.back(), 2u);
  ui::note_recent_glyph(glyphs, 5);
  EXPECT_EQ(glyphs.recent.front(), 5u);
  EXPECT_EQ(std::count(glyphs.recent.begin(), glyphs.recent.end(), 5u), 1);

  ui::CanvasHold hold{10.0, false};
  EXPECT_FALSE(ui::long_press_fires(hold, 10.4, true, 0));
  EXPECT_TRUE(ui::long_press_fires(hold, 10.5, true, 2.9f));
  EXPECT_FALSE(ui::long_press_fires(hold, 10.5, true, 3));
  EXPECT_FALSE(ui::long_press_fires(hold, 10.5, false, 0));
  EXPECT_FALSE(ui::long_press_fires(ui::CanvasHold{10.0, true}, 11, true, 0));

  ui::LinksListCache links{1, 4, 100.0};
  EXPECT_TRUE(ui::links_cache_fresh(links, 1, 4, 100.49));
  EXPECT_FALSE(ui::links_cache_fresh(links, 1, 4, 100.5));
  EXPECT_FALSE(ui::links_cache_fresh(links, 1, 5, 100.1));
  EXPECT_TRUE(ui::watch_links_due(std::nullopt, 0));
  EXPECT_FALSE(ui::watch_links_due(5.0, 5.9));
  EXPECT_EQ(ui::clamp_gradient_selection(4, 2), 1u);
  EXPECT_EQ(ui::clamp_gradient_selection(4, 0), 0u);
  EXPECT_TRUE(ui::is_double_click(ui::CanvasClick{1.0, 5, 5}, 1.2, 6, 5, 0.3, 6));
  EXPECT_FALSE(ui::is_double_click(std::nullopt, 1.2, 6, 5, 0.3, 6));
  EXPECT_EQ(ui::AlternateLayoutForm{}.name, "Tablet H");
}

}  // namespace
}  // namespace pm
