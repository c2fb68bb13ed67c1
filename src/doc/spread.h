#pragma once
// Pages and spreads. A spread holds up to ten pages and its page items; a
// parent spread also carries its identity as a ParentInfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "base/shared.h"
#include "doc/enums.h"
#include "doc/item.h"

namespace pm {

// Page margins in points; inside and outside are left and right on single pages.
struct Margins {
  double top = 0, bottom = 0, inside = 0, outside = 0;

  friend bool operator==(const Margins&, const Margins&) = default;

  static constexpr std::string_view type_name = "Margins";
  template <class V>
  static void fields(V& v) {
    v("top", &Margins::top, json::required);
    v("bottom", &Margins::bottom, json::required);
    v("inside", &Margins::inside, json::required);
    v("outside", &Margins::outside, json::required);
  }
};

struct Columns {
  std::uint32_t count = 1;
  double gutter = 12;
  // Explicit column positions in points; set but empty differs from none.
  std::optional<std::vector<double>> positions;

  friend bool operator==(const Columns&, const Columns&) = default;

  static constexpr std::string_view type_name = "Columns";
  template <class V>
  static void fields(V& v) {
    v("count", &Columns::count, json::required);
    v("gutter", &Columns::gutter, json::required);
    v("positions", &Columns::positions, json::optional).when(json::if_some);
  }
};

// A ruler guide, kept in the list of the page it belongs to.
struct Guide {
  Orientation orientation = Orientation::Horizontal;
  // y of a horizontal guide, x of a vertical one, in spread coordinates.
  double position = 0;
  bool spread = false;  // spans the whole spread rather than its page
  bool locked = false;
  std::optional<Id> layer;
  bool liquid = false;

  friend bool operator==(const Guide&, const Guide&) = default;

  static constexpr std::string_view type_name = "Guide";
  template <class V>
  static void fields(V& v) {
    v("orientation", &Guide::orientation, json::required);
    v("position", &Guide::position, json::required);
    v("spread", &Guide::spread);
    v("locked", &Guide::locked);
    v("layer", &Guide::layer, json::optional).when(json::if_some);
    v("liquid", &Guide::liquid).when(json::if_not_default);
  }
};

// The transition shown when an interactive PDF reaches the page.
struct PageTransition {
  TransitionKind kind = TransitionKind::Blinds;
  double duration = 1;  // seconds
  bool horizontal = false;

  friend bool operator==(const PageTransition&, const PageTransition&) = default;

  static constexpr std::string_view type_name = "PageTransition";
  template <class V>
  static void fields(V& v) {
    v("kind", &PageTransition::kind, json::required);
    v("duration", &PageTransition::duration);
    v("horizontal", &PageTransition::horizontal);
  }
};

struct Page {
  Id id = 0;
  double width = 0, height = 0;
  double x = 0;  // left edge in the spread's coordinates
  Margins margins;
  Columns columns;
  std::optional<Id> parent;  // the parent spread applied to the page
  PageSide side = PageSide::Single;
  std::vector<Id> overridden;  // parent items this page overrides with copies
  std::vector<Guide> guides;
  bool showParentItems = true;
  LiquidRule liquid = LiquidRule::Off;
  std::optional<PageTransition> transition;
  // Clockwise quarter turns of the spread's view; its first page carries it.
  std::uint8_t viewRotation = 0;

  friend bool operator==(const Page&, const Page&);

  PM_OUT_OF_LINE_COPY(Page)
  static constexpr std::string_view type_name = "Page";
  template <class V>
  static void fields(V& v) {
    v("id", &Page::id, json::required);
    v("width", &Page::width, json::required);
    v("height", &Page::height, json::required);
    v("x", &Page::x, json::required);
    v("margins", &Page::margins, json::required);
    v("columns", &Page::columns, json::required);
    v("parent", &Page::parent, json::optional).when(json::if_some);
    v("side", &Page::side);
    v("overridden", &Page::overridden).when(json::if_not_empty);
    v("guides", &Page::guides).when(json::if_not_empty);
    v("showParentItems", &Page::showParentItems);
    v("liquid", &Page::liquid).when(json::if_not_default);
    v("transition", &Page::transition, json::optional).when(json::if_some);
    v("viewRotation", &Page::viewRotation).when(json::if_not_default);
  }
};

// The identity of a parent spread.
struct ParentInfo {
  std::string prefix;  // "A"
  std::string name;    // "Parent"
  std::optional<Id> basedOn;

  friend bool operator==(const ParentInfo&, const ParentInfo&) = default;

  static constexpr std::string_view type_name = "ParentInfo";
  template <class V>
  static void fields(V& v) {
    v("prefix", &ParentInfo::prefix, json::required);
    v("name", &ParentInfo::name, json::required);
    v("basedOn", &ParentInfo::basedOn, json::optional).when(json::if_some);
  }
};

// A spread of the document or, with `parent` set, a parent spread.
struct Spread {
  Id id = 0;
  std::vector<Page> pages;
  // Back to front: on one layer a later item lies in front of an earlier one.
  std::vector<Shared<Item>> items;
  std::optional<ParentInfo> parent;
  bool allowShuffle = true;  // false keeps the pages together when pages move

  // Items compare by value: equal spreads need not share their items.
  friend bool operator==(const Spread& a, const Spread& b);

  PM_OUT_OF_LINE_COPY(Spread)
  static constexpr std::string_view type_name = "Spread";
  template <class V>
  static void fields(V& v) {
    v("id", &Spread::id, json::required);
    v("pages", &Spread::pages, json::required);
    v("items", &Spread::items, json::required);
    v("parent", &Spread::parent, json::optional).when(json::if_some);
    v("allowShuffle", &Spread::allowShuffle);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Margins)
PM_JSON_EXTERN_RECORD(pm::Columns)
PM_JSON_EXTERN_RECORD(pm::Guide)
PM_JSON_EXTERN_RECORD(pm::PageTransition)
PM_JSON_EXTERN_RECORD(pm::Page)
PM_JSON_EXTERN_RECORD(pm::ParentInfo)
PM_JSON_EXTERN_RECORD(pm::Spread)
