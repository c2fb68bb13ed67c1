// Liquid layout: the page rules, the items' own pins, liquid guides, and
// alternate layouts that copy every page at another size.

#include <algorithm>
#include <variant>

#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_pages.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/layout/layout.h"
#include "engine/cmd/layout/layout_common.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/transfer.h"

namespace pm {

namespace {

using json::Value;
using layout_cmd::arg_f64;
using layout_cmd::arg_u64;

// The spread's top-level items whose centre lies on the page; the first page
// also takes the pasteboard on its left, the last page that on its right.
std::vector<Id> items_on_page(const Spread& spread, std::size_t k) {
  const Page& page = spread.pages[k];
  const bool first = k == 0, last = k + 1 == spread.pages.size();
  std::vector<Id> out;
  for (const auto& item : spread.items) {
    const Rect b = item_bounds(*item);
    const double cx = (b.x0 + b.x1) / 2;
    if ((first || page.x <= cx) && (last || cx < page.x + page.width)) out.push_back(item->id);
  }
  return out;
}

std::optional<Id> frame_story(const Document& doc, Id item) {
  const Shared<Item> found = item_by_id(doc, item);
  if (!found) return std::nullopt;
  if (const auto* frame = std::get_if<TextFrame>(&found->content)) return frame->story;
  return std::nullopt;
}

// "width"/"height": a number, kept within 1 pt and the largest page side.
std::optional<double> alternate_side(const json::Value& args, std::string_view key) {
  const auto v = arg_f64(args, key);
  if (!v) return std::nullopt;
  return layout_cmd::bounded_page_side(*v);
}

}  // namespace

CommandResult handle_liquid_page_rule(Engine& engine, json::Value args) {
  auto rule = layout_cmd::parse_liquid_rule_arg(args, "liquid.pageRule");
  if (!rule) return Err(rule.error());
  const auto listed = layout_cmd::arg_u64_list(args, "pages");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::vector<std::uint64_t> pages;
    if (listed)
      pages = *listed;
    else
      for (std::size_t i = 1; i <= document_page_count(doc); ++i) pages.push_back(i);
    for (std::uint64_t p : pages) {
      if (p == 0) continue;
      const auto at = layout_cmd::locate_page(doc, p - 1);
      if (!at) continue;
      spread_make_mut(doc.spreads[at->spread]).pages[at->page].liquid = *rule;
    }
    return count_result("pages", pages.size());
  });
}

CommandResult handle_liquid_object(Engine& engine, json::Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item) continue;
      // No settings of its own behaves as resizing both ways without pins.
      ObjectLiquid o = item->liquid.value_or(ObjectLiquid{true, true, false, false, false, false});
      for (auto [key, flag] :
           {std::pair{"resizeWidth", &ObjectLiquid::resizeWidth},
            std::pair{"resizeHeight", &ObjectLiquid::resizeHeight},
            std::pair{"pinTop", &ObjectLiquid::pinTop}, std::pair{"pinBottom", &ObjectLiquid::pinBottom},
            std::pair{"pinLeft", &ObjectLiquid::pinLeft}, std::pair{"pinRight", &ObjectLiquid::pinRight}})
        if (auto v = arg_bool(args, key)) o.*flag = *v;
      item->liquid = o;
    }
    return count_result("objects", ids->size());
  });
}

CommandResult handle_guide_liquid(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "guide.liquid";
  const SpreadRef ref = arg_spread_ref(args, "spread");
  const std::uint64_t page = arg_u64(args, "page").value_or(0);
  const auto index = arg_u64(args, "index");
  if (!index) return Err(invalid_params_error(kId, "`index` required"));
  const bool on = arg_bool(args, "on").value_or(true);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto& list = spread_list(doc, ref.kind);
    if (ref.index >= list.size()) return Err(invalid_params_error(kId, "no such spread"));
    const Spread& spread = *list[ref.index];
    if (page >= spread.pages.size() || *index >= spread.pages[page].guides.size())
      return Err(invalid_params_error(kId, "no such guide"));
    spread_make_mut(list[ref.index]).pages[page].guides[*index].liquid = on;
    return Value();
  });
}

CommandResult handle_layout_create_alternate(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "layout.createAlternate";
  const Value* name_arg = args.find("name");
  const std::string name = name_arg && name_arg->is_string() ? name_arg->as_string() : "Alternate";
  const auto width = alternate_side(args, "width");
  if (!width) return Err(invalid_params_error(kId, "`width` required"));
  const auto height = alternate_side(args, "height");
  if (!height) return Err(invalid_params_error(kId, "`height` required"));
  std::optional<LiquidRule> rule;
  if (args.find("rule")) {
    auto r = layout_cmd::parse_liquid_rule_arg(args, kId);
    if (!r) return Err(r.error());
    rule = *r;
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Document source = doc;
    const std::size_t n = document_page_count(source);
    std::optional<Id> parent;
    if (auto last = layout_cmd::locate_page(source, n - 1))
      parent = source.spreads[last->spread]->pages[last->page].parent;
    auto inserted = insert_pages(doc, n == 0 ? std::nullopt : std::optional<std::size_t>(n - 1), n, parent);
    if (!inserted) return Err(command_error_from_doc_error(inserted.error()));
    for (std::size_t i = 0; i < n; ++i) {
      const auto from = layout_cmd::locate_page(source, i);
      const auto to = layout_cmd::locate_page(doc, n + i);
      if (!from || !to) continue;
      const Spread& src_spread = *source.spreads[from->spread];
      const Page& src = src_spread.pages[from->page];
      const std::vector<Id> ids = items_on_page(src_spread, from->page);
      Page& copy = spread_make_mut(doc.spreads[to->spread]).pages[to->page];
      const double dx = copy.x - src.x;
      copy.liquid = rule.value_or(src.liquid);
      copy.guides = src.guides;
      for (Guide& g : copy.guides)
        if (g.orientation == Orientation::Vertical) g.position += dx;
      auto copies = duplicate_items(doc, source, ids, SpreadRef{SpreadList::Doc, to->spread}, dx, 0);
      if (!copies) return Err(command_error_from_doc_error(copies.error()));
      // Each copied frame's story remembers the story it was copied from.
      for (std::size_t j = 0; j < std::min(ids.size(), copies->size()); ++j) {
        const auto src_story = frame_story(source, ids[j]);
        const auto copy_story = frame_story(doc, (*copies)[j]);
        if (!src_story || !copy_story) continue;
        const Shared<Story> original = story_by_id(source, *src_story);
        if (Story* story = story_by_id_mut(doc, *copy_story))
          story->link = StoryLink{*src_story, original ? original->rev : 0};
      }
    }
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = n + 1; i <= 2 * n; ++i) numbers.push_back(i);
    layout_cmd::set_page_size(doc, numbers, width, height);
    std::erase_if(doc.sections, [&](const Section& s) { return s.start == n; });
    Section section;
    section.start = n;
    section.startNumber = 1;
    section.marker = name;
    doc.sections.push_back(std::move(section));
    std::stable_sort(doc.sections.begin(), doc.sections.end(),
                     [](const Section& a, const Section& b) { return a.start < b.start; });
    json::Object o;
    o.insert_or_assign("firstPage", Value(static_cast<std::uint64_t>(n + 1)));
    o.insert_or_assign("pages", Value(static_cast<std::uint64_t>(n)));
    return Value(std::move(o));
  });
}

}  // namespace pm
