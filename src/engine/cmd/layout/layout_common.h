#pragma once
// What the layout, guide, liquid-layout and preferences commands share:
// lenient argument readers, finding a page by its index, the margin-box
// layout adjustment, the liquid page rules and resizing single pages.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/command_error.h"
#include "geom/point.h"
#include "geom/transform.h"

namespace pm::layout_cmd {

// The largest page side a document may have (216 in), as "file.new" keeps it.
inline constexpr double kMaxPageSide = 15552;
inline constexpr std::uint64_t kMaxPageCount = 9999;
inline constexpr std::uint32_t kMaxColumns = 216;
// Rows and columns of guides one call may lay out.
inline constexpr std::uint32_t kMaxGuideCells = 216;

using ::pm::arg_f64;
using ::pm::arg_u64;
// The non-negative integers of an array member, or none when it is no array.
std::optional<std::vector<std::uint64_t>> arg_u64_list(const json::Value& args, std::string_view key);

// A page side as every command stores it: at least 1 pt and at most
// kMaxPageSide; none for a value that is not finite.
std::optional<double> bounded_page_side(double side);

// Where the page of a document page index lies.
struct PageSlot {
  std::size_t spread = 0;
  std::size_t page = 0;
};
std::optional<PageSlot> locate_page(const Document& doc, std::size_t index);

// The margin box of one page before a change, in spread coordinates.
struct PageMarginBox {
  SpreadList kind = SpreadList::Doc;
  std::size_t spread = 0;
  Id page = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PageMarginBox&, const PageMarginBox&) = default;
};
// Every page of the document spreads, then of the parent spreads.
std::vector<PageMarginBox> page_margin_boxes(const Document& doc);
// Maps each page's items from its box in `before` onto its box now.
void adjust_layout_to_margins(Document& doc, const std::vector<PageMarginBox>& before);

// The page's rectangle before a resize, for the liquid rules.
struct PageLiquidRect {
  std::size_t spread = 0;
  std::size_t page = 0;
  Rect old;
};
// The pages of the document spreads whose liquid rule is not off.
std::vector<PageLiquidRect> page_liquid_rects(const Document& doc);
// Re-lays the items of page k of spread s from `old` onto the page's
// rectangle now, by the page's liquid rule.
void apply_liquid_page_rule(Document& doc, SpreadList list, std::size_t s, std::size_t k, const Rect& old);
// "rule", "off" when absent; "`rule`: off|scale|reCenter|guideBased|objectBased" otherwise.
Result<LiquidRule, CommandError> parse_liquid_rule_arg(const json::Value& args, std::string_view id);

// Gives the listed pages (1-based numbers) of the document spreads their own
// size; the other pages of the spread move aside with their items, and the
// items of a page with a liquid rule follow it.
void set_page_size(Document& doc, const std::vector<std::uint64_t>& pages, std::optional<double> width,
                   std::optional<double> height);

// Maps the item so that its outline in spread coordinates is its old outline
// under M: a group takes M into its transform, any other item into its path
// (a graphic frame's image moves along and is fitted again).
void map_item_outline(Item& item, const Affine& m);

}  // namespace pm::layout_cmd
