#pragma once
// The page item: every frame, shape, line, path and group on a spread, and
// what it holds. Groups hold their members shared, to any depth.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "base/id.h"
#include "base/json/mapping.h"
#include "base/out_of_line.h"
#include "base/shared.h"
#include "doc/effects.h"
#include "doc/enums.h"
#include "doc/frame.h"
#include "doc/item_interactive.h"
#include "doc/stroke.h"
#include "geom/corners.h"
#include "geom/path.h"
#include "geom/transform.h"

namespace pm {

// A placed graphic and its fitting in its frame; also a table cell's graphic.
struct Graphic {
  Id asset = 0;
  std::pair<double, double> size{};  // natural width, height
  Affine xf;                         // graphic to frame
  Fitting autoFit = Fitting::None;   // kept for automatic fitting
  std::uint8_t fitAlign = 4;         // reference point of fitting (doc/frame.h)
  std::array<double, 4> crop{};      // top, left, bottom, right; negative adds space

  friend bool operator==(const Graphic&, const Graphic&) = default;
  static constexpr std::string_view type_name = "Graphic";
  template <class V>
  static void fields(V& v) {
    v("asset", &Graphic::asset, json::required);
    v("size", &Graphic::size, json::required);
    v("xf", &Graphic::xf, json::required);
    v("autoFit", &Graphic::autoFit);
    v("fitAlign", &Graphic::fitAlign);
    v("crop", &Graphic::crop);
  }
};

struct Item;

struct Unassigned {
  friend bool operator==(const Unassigned&, const Unassigned&) = default;
};

// The members of a group in stacking order. Equal groups hold equal items,
// not the same shared ones.
struct Group {
  std::vector<Shared<Item>> items;

  friend bool operator==(const Group& a, const Group& b);
  static constexpr std::string_view type_name = "Group";
  template <class V>
  static void fields(V& v) {
    v("items", &Group::items, json::required);
  }
};

using Content = std::variant<Unassigned, TextFrame, Graphic, Group>;

// How deep groups may nest: a group of plain items is 1 deep. The project
// text spends three levels on each group (the item, its content, the member
// list) and its reader stops at 127 levels; 32 groups take 96, which leaves
// room for the deepest place an item is kept (anchored in a footnote of a
// table cell: level 14) and for the records of the innermost item itself.
inline constexpr std::size_t kMaxGroupDepth = 32;

struct Item {
  Id id = 0;
  std::string name;
  Id layer = 0;
  Shape shape = Shape::Rectangle;
  PathData path;
  Affine xf;  // item to spread
  Fill fill;
  Stroke stroke = no_stroke();
  CornerOptions corners;
  float opacity = 1.0f;
  BlendMode blend = BlendMode::Normal;
  Effects effects;
  TextWrap wrap;
  bool locked = false;
  bool hidden = false;
  bool nonprinting = false;
  std::string objectStyle;
  Content content;
  std::optional<Id> overrides;  // the parent-spread item this one is a page's copy of
  std::string label;            // by which scripts find objects
  std::string altText;
  std::optional<ObjectLiquid> liquid;
  ExportOptions exportOptions;
  std::optional<FormField> formField;
  std::optional<LiveCaption> liveCaption;
  std::vector<std::string> pdfHiddenLayers;  // empty: the placed PDF's own settings
  std::optional<MediaOptions> media;
  std::optional<ButtonAction> button;
  std::vector<std::string> states;  // a multi-state object: its members are the states
  std::uint64_t activeState = 0;    // index into states
  std::string xmlTag;
  bool isolate = false;
  bool knockout = false;

  friend bool operator==(const Item&, const Item&);

  PM_OUT_OF_LINE_COPY(Item)
  static constexpr std::string_view type_name = "Item";
  template <class V>
  static void fields(V& v) {
    v("id", &Item::id, json::required);
    v("name", &Item::name).when(json::if_not_empty);
    v("layer", &Item::layer, json::required);
    v("shape", &Item::shape);
    v("path", &Item::path, json::required);
    v("xf", &Item::xf);
    v("fill", &Item::fill);
    v("stroke", &Item::stroke);
    v("corners", &Item::corners);
    v("opacity", &Item::opacity);
    v("blend", &Item::blend);
    v("effects", &Item::effects);
    v("wrap", &Item::wrap);
    v("locked", &Item::locked);
    v("hidden", &Item::hidden);
    v("nonprinting", &Item::nonprinting);
    v("objectStyle", &Item::objectStyle);
    v("content", &Item::content);
    v("overrides", &Item::overrides, json::optional).when(json::if_some);
    v("label", &Item::label).when(json::if_not_empty);
    v("altText", &Item::altText).when(json::if_not_empty);
    v("liquid", &Item::liquid, json::optional).when(json::if_some);
    v("exportOptions", &Item::exportOptions).when(json::if_not_default);
    v("formField", &Item::formField, json::optional).when(json::if_some);
    v("liveCaption", &Item::liveCaption, json::optional).when(json::if_some);
    v("pdfHiddenLayers", &Item::pdfHiddenLayers).when(json::if_not_empty);
    v("media", &Item::media, json::optional).when(json::if_some);
    v("button", &Item::button, json::optional).when(json::if_some);
    v("states", &Item::states).when(json::if_not_empty);
    v("activeState", &Item::activeState).as_usize().when(json::if_not_default);
    v("xmlTag", &Item::xmlTag).when(json::if_not_empty);
    v("isolate", &Item::isolate).when(json::if_not_default);
    v("knockout", &Item::knockout).when(json::if_not_default);
  }
};

// A new item not yet on any spread: the given id, layer (0: none), shape and
// path; identity transform, fill "[None]", no_stroke, plain corners, opacity
// 1, "Normal", every effect off, no wrap, object style "[None]", unassigned
// content, every flag off.
Item new_item(Id id, std::optional<Id> layer, Shape shape, PathData path);

// How deep groups nest in `item`: 0 for an item that holds no group, 1 for
// a group of such items. Walks without recursion, so any depth is measured.
std::size_t item_group_depth(const Item& item);

}  // namespace pm

namespace pm::json {

template <>
struct VariantInfo<Content> {
  static constexpr std::string_view name = "Content";
  static constexpr std::string_view tag = "type";
  static constexpr Tagging tagging = Tagging::Internal;
  static constexpr auto wire = variant_names<Content>("unassigned", "text", "graphic", "group");
  // The text and graphic variants carry records read under their own names
  // ("struct TextFrame", "struct Graphic"); the group is a struct variant.
  static constexpr std::array<Form, 4> forms{Form::Unit, Form::Newtype, Form::Newtype, Form::Struct};
};

}  // namespace pm::json

PM_JSON_EXTERN_VARIANT(pm::Content)
PM_JSON_EXTERN_RECORD(pm::Graphic)
PM_JSON_EXTERN_RECORD(pm::Group)
PM_JSON_EXTERN_RECORD(pm::Item)
