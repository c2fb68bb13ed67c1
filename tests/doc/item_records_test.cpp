#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/strings.h"
#include "doc/anchor.h"
#include "doc/item.h"
#include "doc/item_refs.h"
#include "support/json_support.h"

namespace pm {
namespace {

using test::compact;
using test::read_message;
using test::read_ok;

template <class T>
T read_value_ok(json::Value v) {
  std::string text = json::to_compact(v);
  auto r = json::read<T>(std::move(v));
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

// The keys of the outermost object of a compact text, in written order.
std::vector<std::string> top_keys(std::string_view text) {
  std::vector<std::string> keys;
  int depth = 0;
  bool in_string = false;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (in_string) {
      if (ch == '\\')
        cur += text[++i];
      else if (ch == '"')
        in_string = false;
      else
        cur += ch;
      continue;
    }
    if (ch == '"') {
      in_string = true;
      cur.clear();
    } else if (ch == '{' || ch == '[') {
      ++depth;
    } else if (ch == '}' || ch == ']') {
      --depth;
    } else if (ch == ':' && depth == 1) {
      keys.push_back(cur);
    }
  }
  return keys;
}

// ---------------------------------------------------------------------------
// Array forms built from the field tables: every field by position, also the
// ones the writer leaves out.

template <class T>
json::Array array_form(const T& x) {
  json::Array a;
  for (const json::FieldDesc& f : json::record_desc<T>().fields) a.push_back(f.ops->to_value(&x));
  return a;
}

template <class V>
json::Array tagged_array(const V& v) {
  json::Array a{json::Value(json::VariantInfo<V>::wire[v.index()])};
  std::visit(
      [&](const auto& alt) {
        if constexpr (json::Record<std::decay_t<decltype(alt)>>)
          for (json::Value& e : array_form(alt)) a.push_back(std::move(e));
      },
      v);
  return a;
}

json::Value item_array(const Item& it);

json::Value content_array(const Content& c) {
  if (const auto* g = std::get_if<Group>(&c)) {
    json::Array items;
    for (const Shared<Item>& m : g->items) items.push_back(item_array(*m));
    return json::Array{json::Value("group"), json::Value(std::move(items))};
  }
  json::Array a = tagged_array(c);
  if (const auto* t = std::get_if<TextFrame>(&c)) a[2] = array_form(t->options);
  return a;
}

json::Value effects_array(const Effects& e) {
  return json::Array{array_form(e.dropShadow), json::Value(e.feather), array_form(e.innerShadow),
                     // clang-format off
                     array_form(e.outerGlow),  array_form(e.gradientFeather), array_form(e.innerGlow),
                     array_form(e.bevel),      array_form(e.satin),   array_form(e.directionalFeather)};
  // clang-format on
}

// The item with every nested record in its array form as well.
json::Value item_array(const Item& it) {
  json::Array a = array_form(it);
  json::Array stroke = array_form(it.stroke);
  stroke[3] = tagged_array(it.stroke.type);
  json::Array corners;
  for (const Corner& c : it.corners.corners) corners.push_back(array_form(c));
  a[6] = array_form(it.fill);
  a[7] = std::move(stroke);
  a[8] = json::Array{json::Value(std::move(corners))};
  a[11] = effects_array(it.effects);
  a[12] = array_form(it.wrap);
  a[17] = content_array(it.content);
  a[22] = array_form(it.exportOptions);
  if (it.formField) a[23] = array_form(*it.formField);
  if (it.button) a[27] = tagged_array(*it.button);
  return a;
}

// ---------------------------------------------------------------------------
// Fixtures

PathData square_path() {
  SubPath s;
  for (Point p : {Point{0, 0}, Point{100, 0}, Point{100, 50}, Point{0, 50}})
    s.anchors.push_back(Anchor::corner(p));
  s.closed = true;
  return PathData{{s}};
}

Item plain_item(Id id) { return new_item(id, 1, Shape::Rectangle, square_path()); }

Effects every_effect_on() {
  Effects e;
  e.dropShadow.on = true;
  e.dropShadow.globalLight = true;
  e.feather = 3.5;
  e.innerShadow.on = true;
  e.innerShadow.choke = 20;
  e.outerGlow.on = true;
  e.outerGlow.color = "[Paper]";
  e.gradientFeather.on = true;
  e.gradientFeather.radial = true;
  e.gradientFeather.vector = std::array<double, 4>{0, 0, 100, 50};
  e.innerGlow.on = true;
  e.innerGlow.center = true;
  e.bevel.on = true;
  e.bevel.globalLight = false;
  e.satin.on = true;
  e.satin.invert = true;
  e.directionalFeather.on = true;
  e.directionalFeather.widths = {1, 2, 3, 4};
  return e;
}

Item group_of(Id id, std::vector<Item> members) {
  Item g = new_item(id, 1, Shape::Group, PathData{});
  Group grp;
  for (Item& m : members) grp.items.push_back(share(std::move(m)));
  g.content = std::move(grp);
  return g;
}

// One item per content kind and per tagged variant, with every optional
// record set on some item and every effect on another.
std::vector<Item> sample_items() {
  std::vector<Item> out;
  out.push_back(plain_item(1));

  Item text = plain_item(2);
  TextFrameOptions o;
  o.columns = 3;
  o.columnsKind = ColumnsKind::FlexibleWidth;
  o.inset = {6, 6, 6, 6};
  o.autoSize = AutoSize::HeightOnly;
  o.autoSizeRef = 7;
  o.baselineGrid = std::pair<double, double>{0, 12};
  o.path = PathType{36, true, PathAlign::Center};
  text.content = TextFrame{12, o};
  text.wrap = TextWrap{WrapMode::Contour, {1, 2, 3, 4}, true, WrapSide::LargestArea};
  out.push_back(text);

  Item graphic = plain_item(3);
  graphic.content =
      Graphic{7, {640, 480}, Affine{0.5, 0, 0, 0.5, 10, 20}, Fitting::FitProportionally, 8, {1, -2, 3, 4}};
  graphic.fill = Fill{"Red", 0.5f, 45.0, std::array<double, 4>{0, 0, 100, 0}, true};
  graphic.corners.corners[0] = Corner{CornerShape::Rounded, 6};
  graphic.corners.corners[3] = Corner{CornerShape::Fancy, 2.5};
  out.push_back(graphic);

  out.push_back(group_of(4, {plain_item(5), text}));

  Item fx = plain_item(6);
  fx.effects = every_effect_on();
  fx.opacity = 0.25f;
  fx.blend = BlendMode::Luminosity;
  out.push_back(fx);

  Item interactive = plain_item(8);
  interactive.name = "Button 1";
  interactive.overrides = 99;
  interactive.label = "script";
  interactive.altText = "alt";
  interactive.liquid = ObjectLiquid{true, false, true, false, false, true};
  interactive.exportOptions.align = "center";
  interactive.formField = FormField{FieldKind::ComboBox, "Colour", "Red", {"Red", "Blue"}, true, true, 9};
  interactive.liveCaption = LiveCaption{3, "{name}"};
  interactive.pdfHiddenLayers = {"Notes"};
  interactive.media = MediaOptions{true, true, false, 5};
  interactive.states = {"Up", "Down"};
  interactive.activeState = 1;
  interactive.xmlTag = "figure";
  interactive.isolate = true;
  interactive.knockout = true;
  interactive.locked = interactive.hidden = interactive.nonprinting = true;
  interactive.objectStyle = "";
  out.push_back(interactive);

  // clang-format off
  std::vector<StrokeType> kinds{StrokeSolid{},     StrokeDashed{{4, 2, 1, 2}}, StrokeDotted{},
                                StrokeThickThin{}, StrokeThinThick{},          StrokeThinThin{},
                                StrokeThickThick{}, StrokeThinThickThin{},     StrokeThickThinThick{},
                                StrokeWavy{},      StrokeHashed{},             StrokeStripes{{{0, 0.3}, {0.5, 0.5}}},
                                StrokeStyle{"Dots"}};
  std::vector<ButtonAction> actions{GoToPage{3},     GoToFirstPage{},    GoToLastPage{},
                                    GoToNextPage{},  GoToPreviousPage{}, GoToUrl{"https://example.org"}};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    Item s = plain_item(100 + i);
    // clang-format on
    s.stroke = default_stroke();
    s.stroke.type = kinds[i];
    s.stroke.weight = 2.5;
    s.stroke.start = Arrowhead::TriangleWide;
    s.stroke.gapOverprint = i % 2 == 0;
    if (i < actions.size()) s.button = actions[i];
    out.push_back(s);
  }
  return out;
}

// The text of an item object holding the required keys and `extra`.
std::string item_with(std::string_view extra) {
  return cat(R"({"id": 1, "layer": 1, "path": {"subpaths": []})", extra.empty() ? "" : ", ", extra, "}");
}
// The same item as the only member of a group, so read on the buffered path.
std::string in_group(std::string_view extra) {
  return cat(R"({"id": 2, "layer": 1, "path": [[]], "content": {"type": "group", "items": [)",
             item_with(extra), "]}}");
}

void expect_all_forms_equal(const Item& it) {
  SCOPED_TRACE(compact(it));
  // Object form, from the text and from the value form.
  EXPECT_EQ(read_ok<Item>(json::to_text(it)), it);
  EXPECT_EQ(read_value_ok<Item>(json::to_value(it)), it);
  // Array form, read straight from the tree.
  EXPECT_EQ(read_value_ok<Item>(item_array(it)), it);
  // Buffered: as a member of a group, in both forms.
  Item holder = group_of(1000, {it});
  EXPECT_EQ(read_ok<Item>(json::to_text(holder)), holder);
  EXPECT_EQ(read_value_ok<Item>(item_array(holder)), holder);
}

// ---------------------------------------------------------------------------

TEST(ItemRecords, EveryContentAndVariantReadsBackInEveryForm) {
  for (const Item& it : sample_items()) expect_all_forms_equal(it);

  // A group nested five deep, each level with a member beside the next.
  Item deep = plain_item(50);
  deep.content = TextFrame{9, {}};
  for (Id level = 0; level < 5; ++level) deep = group_of(60 + level, {plain_item(70 + level), deep});
  expect_all_forms_equal(deep);
  const Item* inner = &deep;
  for (int level = 0; level < 5; ++level) inner = std::get<Group>(inner->content).items[1].get();
  EXPECT_EQ(std::get<TextFrame>(inner->content).story, 9u);

  // The tagged records that live outside items.
  for (const AnchorPosition& p :
       {AnchorPosition{AnchorInline{-4.5}}, AnchorPosition{AnchorAboveLine{AnchorAlign::Right, 2, 3}},
        AnchorPosition{
            AnchorCustom{AnchorRelative::PageEdge, AnchorRelative::ColumnEdge, 5, -6, 4, 8, true}}}) {
    EXPECT_EQ(read_ok<AnchorPosition>(json::to_text(p)), p);
    EXPECT_EQ(read_value_ok<AnchorPosition>(tagged_array(p)), p);
  }
  for (const HyperlinkSource& s :
       {HyperlinkSource{HyperlinkSourceItem{5}}, HyperlinkSource{HyperlinkSourceText{3, 10, 4}}}) {
    EXPECT_EQ(read_ok<HyperlinkSource>(json::to_text(s)), s);
    EXPECT_EQ(read_value_ok<HyperlinkSource>(tagged_array(s)), s);
  }
  for (const PlaceholderAnchor& a :
       {PlaceholderAnchor{PlaceholderAnchorText{5, 20, 10}}, PlaceholderAnchor{PlaceholderAnchorItem{42}}}) {
    EXPECT_EQ(read_ok<PlaceholderAnchor>(json::to_text(a)), a);
    EXPECT_EQ(read_value_ok<PlaceholderAnchor>(tagged_array(a)), a);
  }
  StrokeStyleDef def{"Dashes", StrokeDashed{{3, 1}}};
  EXPECT_EQ(compact(def), R"({"name":"Dashes","kind":{"kind":"dashed","pattern":[3.0,1.0]}})");
  EXPECT_EQ(read_ok<StrokeStyleDef>(R"(["Dashes", ["dashed", [3, 1]]])"), def);
  EXPECT_EQ(read_ok<StrokeStyleDef>(R"({"kind": {"pattern": [3, 1], "kind": "dashed"}, "name": "Dashes"})"),
            def);
}

TEST(ItemRecords, WrittenForm) {
  // Only the 17 unconditional keys, in table order.
  Item it = plain_item(7);
  it.path = PathData{};
  EXPECT_EQ(
      compact(it),
      R"({"id":7,"layer":1,"shape":"rectangle","path":{"subpaths":[]},"xf":[1.0,0.0,0.0,1.0,0.0,0.0],)"
      R"("fill":{"swatch":"[None]","tint":1.0,"overprint":false},)"
      R"("stroke":{"swatch":"[None]","tint":1.0,"weight":1.0,"type":{"kind":"solid"},"align":"center","cap":"butt",)"
      R"("join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]","gapTint":1.0,"overprint":false},)"
      R"("corners":{"corners":[{"shape":"none","size":0.0},{"shape":"none","size":0.0},{"shape":"none","size":0.0},)"
      R"({"shape":"none","size":0.0}]},"opacity":1.0,"blend":"Normal",)"
      R"("effects":{"dropShadow":{"on":false,"color":"[Black]","opacity":0.75,"angle":135.0,"distance":7.0,"size":5.0,)"
      R"("spread":0.0},"feather":0.0},"wrap":{"mode":"none","offsets":[0.0,0.0,0.0,0.0],"invert":false,"side":"bothSides"},)"
      R"("locked":false,"hidden":false,"nonprinting":false,"objectStyle":"[None]","content":{"type":"unassigned"}})");

  // Every conditional key present: the order never changes.
  const std::vector<Item> samples = sample_items();
  Item full = samples[5];
  full.button = GoToNextPage{};
  EXPECT_EQ(top_keys(compact(full)),
            // clang-format off
            (std::vector<std::string>{"id",          "name",        "layer",          "shape",         "path",
                                      "xf",          "fill",        "stroke",         "corners",       "opacity",
                                      "blend",       "effects",     "wrap",           "locked",        "hidden",
                                      "nonprinting", "objectStyle", "content",        "overrides",     "label",
                                      "altText",     "liquid",      "exportOptions",  "formField",     "liveCaption",
                                      "pdfHiddenLayers", "media",   "button",         "states",        "activeState",
                                      "xmlTag",      "isolate",     "knockout"}));
  // clang-format on
  std::string text = compact(full);
  for (
      std::string_view part :
      {R"("exportOptions":{"artifact":false,"rasterize":false,"align":"center","pageBreakBefore":false})",
       R"("formField":{"kind":"comboBox","name":"Colour","value":"Red","options":["Red","Blue"],"multiline":true,"required":true,"fontSize":9.0})",
       R"("media":{"playOnPageLoad":true,"loop":true,"controls":false,"poster":5})",
       R"("button":{"kind":"goToNextPage"})", R"("activeState":1,)", R"("isolate":true,"knockout":true})"})
    EXPECT_NE(text.find(part), std::string::npos) << part;

  // Records written in full; the text frame's content sits beside its tag.
  Content frame = TextFrame{12, {}};
  EXPECT_EQ(json::to_text(Content{Graphic{7, {640, 480}, Affine{}, Fitting::FitProportionally, 4, {}}}), R"({
  "type": "graphic",
  "asset": 7,
  "size": [
    640.0,
    480.0
  ],
  "xf": [
    1.0,
    0.0,
    0.0,
    1.0,
    0.0,
    0.0
  ],
  "autoFit": "fitProportionally",
  "fitAlign": 4,
  "crop": [
    0.0,
    0.0,
    0.0,
    0.0
  ]
})");
  EXPECT_EQ(top_keys(compact(frame)), (std::vector<std::string>{"type", "story", "options"}));
  TextFrameOptions opts;
  EXPECT_EQ(top_keys(compact(opts)).size(), 16u);
  opts.path = PathType{};
  opts.baselineGrid = std::pair<double, double>{0, 12};
  EXPECT_EQ(compact(opts).substr(compact(opts).find("\"baselineGrid\"")),
            R"("baselineGrid":[0.0,12.0],"path":{"start":0.0,"flip":false,"align":"baseline"}})");
  EXPECT_EQ(compact(Content{Group{}}), R"({"type":"group","items":[]})");
  EXPECT_EQ(compact(FormField{FieldKind::TextField, "Email", "", {}, false, false, 12}),
            R"({"kind":"textField","name":"Email","fontSize":12.0})");
  EXPECT_EQ(compact(Fill{"[None]", 1, 90.0, std::nullopt, false}),
            R"({"swatch":"[None]","tint":1.0,"gradientAngle":90.0,"overprint":false})");
  EXPECT_EQ(compact(StrokeType{StrokeStripes{{{0, 0.25}}}}), R"({"kind":"stripes","bands":[[0.0,0.25]]})");
  EXPECT_EQ(compact(StrokeType{StrokeDashed{}}), R"({"kind":"dashed","pattern":[]})");
  EXPECT_EQ(compact(AnchorPosition{AnchorInline{}}), R"({"kind":"inline","y_offset":0.0})");
  EXPECT_EQ(compact(HyperlinkSource{HyperlinkSourceText{3, 0, 4}}),
            R"({"kind":"text","story":3,"start":0,"end":4})");
  EXPECT_EQ(compact(PlaceholderAnchor{PlaceholderAnchorItem{42}}), R"({"kind":"item","id":42})");
}

TEST(ItemRecords, DefaultsOfAbsentKeys) {
  // The three required keys alone: a new item's defaults, except that the
  // object style reads as empty.
  Item min = read_ok<Item>(R"({"id": 1, "layer": 2, "path": {"subpaths": []}})");
  Item want = new_item(1, 2, Shape::Rectangle, PathData{});
  want.objectStyle = "";
  EXPECT_EQ(min, want);
  EXPECT_EQ(min.fill, default_fill());
  EXPECT_EQ(min.stroke, no_stroke());
  EXPECT_EQ(min.effects, default_effects());
  EXPECT_EQ(read_ok<Item>(R"([1, "", 2, "rectangle", {"subpaths": []}])"), want);
  // Inside a group, the same.
  Item g = read_ok<Item>(
      R"({"id": 9, "layer": 2, "path": [[]], "content": {"items": [{"id": 1, "layer": 2, "path": [[]]}], "type": "group"}})");
  EXPECT_EQ(*std::get<Group>(g.content).items.at(0), want);

  // A stroke object with absent keys takes them from the default stroke,
  // "[Black]" included; only an absent stroke is unstroked.
  EXPECT_EQ(read_ok<Item>(R"({"id": 1, "layer": 2, "path": [[]], "stroke": {}})").stroke, default_stroke());
  EXPECT_EQ(read_ok<Item>(R"([1, "", 2, "rectangle", [[]], [1, 0, 0, 1, 0, 0], [], []])").stroke,
            default_stroke());
  Stroke weighted = default_stroke();
  weighted.weight = 2;
  EXPECT_EQ(read_ok<Stroke>(R"({"weight": 2})"), weighted);
  EXPECT_EQ(read_ok<Fill>("[]"), default_fill());
  EXPECT_EQ(fill_with_swatch("Red").swatch, "Red");
  EXPECT_EQ(no_stroke().swatch, "[None]");
  EXPECT_EQ(default_stroke().swatch, "[Black]");

  // Records whose keys all have defaults accept {} and [].
  EXPECT_EQ(read_ok<TextFrameOptions>("{}"), text_frame_options_default());
  EXPECT_EQ(read_ok<TextFrameOptions>("[]").gutter, 12.0);
  EXPECT_EQ(read_ok<TextWrap>("[\"contour\"]").mode, WrapMode::Contour);
  EXPECT_EQ(read_ok<Effects>("[]"), default_effects());
  EXPECT_EQ(read_ok<Effects>("[[true], 4]").dropShadow.on, true);
  EXPECT_EQ(read_ok<Graphic>(R"({"asset": 7, "size": [640, 480], "xf": [1, 0, 0, 1, 0, 0]})"),
            (Graphic{7, {640, 480}, Affine{}, Fitting::None, 4, {}}));
  EXPECT_EQ(read_ok<Content>(R"({"story": 12, "type": "text"})"), (Content{TextFrame{12, {}}}));
  EXPECT_EQ(read_ok<AnchorPosition>(R"({"kind": "custom", "xOffset": 5})"), AnchorPosition{AnchorCustom{}});
  EXPECT_EQ(read_ok<AnchorPosition>(R"(["aboveLine", "center"])"),
            (AnchorPosition{AnchorAboveLine{AnchorAlign::Center, 0, 0}}));
  EXPECT_EQ(read_ok<ButtonAction>(R"({"kind": "goToFirstPage", "page": 3})"), ButtonAction{GoToFirstPage{}});
  EXPECT_EQ(read_ok<StrokeType>(R"({"kind": "wavy", "pattern": [3, 1]})"), StrokeType{StrokeWavy{}});
  EXPECT_EQ(read_ok<MediaOptions>(R"({"poster": null})"), MediaOptions{});
  EXPECT_EQ(
      read_ok<CornerOptions>(R"([[["rounded", 6], {"shape": "bevel", "size": 2}, ["none", 0], ["none", 0]]])")
          .corners[1],
      (Corner{CornerShape::Bevel, 2}));
}

TEST(ItemRecords, EffectsAtTheirDefaultsAreLeftOut) {
  EXPECT_EQ(top_keys(compact(default_effects())), (std::vector<std::string>{"dropShadow", "feather"}));
  EXPECT_EQ(top_keys(compact(every_effect_on())),
            (std::vector<std::string>{"dropShadow", "feather", "innerShadow", "outerGlow", "gradientFeather",
                                      "innerGlow", "bevel", "satin", "directionalFeather"}));
  // Each effect that differs from its default in one field only is written.
  struct Case {
    std::function<void(Effects&)> change;
    std::string key;
  } cases[] = {
      {[](Effects& e) { e.innerShadow.on = true; }, "innerShadow"},
      {[](Effects& e) { e.innerShadow.angle = std::nan(""); }, "innerShadow"},
      {[](Effects& e) { e.outerGlow.spread = 1; }, "outerGlow"},
      {[](Effects& e) { e.gradientFeather.start = 0.9f; }, "gradientFeather"},
      {[](Effects& e) { e.gradientFeather.vector = std::array<double, 4>{}; }, "gradientFeather"},
      {[](Effects& e) { e.innerGlow.color = "[Black]"; }, "innerGlow"},
      {[](Effects& e) { e.bevel.globalLight = false; }, "bevel"},
      {[](Effects& e) { e.satin.opacity = 0.75f; }, "satin"},
      {[](Effects& e) { e.directionalFeather.widths[1] = 2; }, "directionalFeather"},
  };
  for (const Case& c : cases) {
    Effects e;
    c.change(e);
    EXPECT_EQ(top_keys(compact(e)), (std::vector<std::string>{"dropShadow", "feather", c.key})) << compact(e);
  }
  // The shadows write "globalLight" only when on; a bevel that does not follow
  // the global light is written without the key and reads back the same.
  Effects e;
  e.bevel.globalLight = false;
  std::string text = compact(e);
  EXPECT_EQ(text.find("globalLight"), std::string::npos) << text;
  EXPECT_EQ(read_ok<Effects>(text), e);
  EXPECT_TRUE(read_ok<Effects>("{}").bevel.globalLight);
  EXPECT_FALSE(read_ok<Effects>(R"({"bevel": {"on": true}})").bevel.globalLight);
  // Positions past the end of the array form are absent keys too.
  EXPECT_FALSE(read_ok<Effects>(R"({"bevel": [true]})").bevel.globalLight);
  EXPECT_TRUE(read_ok<Effects>(R"({"bevel": [true, 7, 100, 120, true]})").bevel.globalLight);
  Item holder = read_ok<Item>(in_group(R"("effects": {"bevel": {}})"));
  EXPECT_FALSE(std::get<Group>(holder.content).items.at(0)->effects.bevel.globalLight);
  EXPECT_TRUE(read_ok<Effects>(R"({"bevel": {"globalLight": true}})").bevel.globalLight);
  EXPECT_EQ(read_ok<Effects>(R"({"innerGlow": {"on": true}})").innerGlow.color, "[Paper]");
  EXPECT_EQ(read_ok<Effects>(R"({"outerGlow": [true, "[Paper]"]})").outerGlow,
            (OuterGlow{true, "[Paper]", 0.75f, 7, 0}));
  // Export options: left out at their defaults, written whole otherwise.
  Item it = plain_item(1);
  EXPECT_EQ(compact(it).find("exportOptions"), std::string::npos);
  it.exportOptions.pageBreakBefore = true;
  EXPECT_NE(compact(it).find(
                R"("exportOptions":{"artifact":false,"rasterize":false,"align":"","pageBreakBefore":true})"),
            std::string::npos);
}

TEST(ItemRecords, Messages) {
  using Reader = std::string (*)(std::string_view, const json::Ctx&);
  const std::string blend_names =
      "`Normal`, `Darken`, `Multiply`, `ColorBurn`, `Lighten`, `Screen`, `ColorDodge`, `Overlay`, "
      "`SoftLight`, "
      "`HardLight`, `Difference`, `Exclusion`, `Hue`, `Saturation`, `Color`, `Luminosity`";
  const std::string kinds =
      "`solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, `thinThin`, `thickThick`, `thinThickThin`, "
      "`thickThinThick`, `wavy`, `hashed`, `stripes`, `style`";
  json::Value long_item = item_array(plain_item(1));
  long_item.push_back(json::Value(false));
  const std::string item34 = json::to_compact(long_item);
  struct Case {
    Reader read;
    std::string text;
    std::string want;
  } cases[] = {
      // Items: required keys in declared order, the array form's lengths.
      {&read_message<Item>, "{}", "missing field `id`"},
      {&read_message<Item>, R"({"layer": 1, "ID": 1})", "missing field `id`"},
      {&read_message<Item>, R"({"id": 1})", "missing field `layer`"},
      {&read_message<Item>, R"({"id": 1, "layer": 1})", "missing field `path`"},
      {&read_message<Item>, "[]", "invalid length 0, expected struct Item with 33 elements"},
      {&read_message<Item>, R"([1, "", 1])", "invalid length 4, expected struct Item with 33 elements"},
      {&read_message<Item>, item34, "invalid length 34, expected fewer elements in array"},
      {&read_message<Item>, "\"x\"", "invalid type: string \"x\", expected struct Item"},
      {&read_message<Item>, in_group(R"("activeState": -1)"), "invalid value: integer `-1`, expected usize"},
      {&read_message<Item>, R"({"id": 1.5, "layer": 1, "path": {"subpaths": []}})",
       "invalid type: floating point `1.5`, expected u64"},
      // A key the text names twice, on both paths.
      {&read_message<Item>, item_with(R"("id": 2)"), "duplicate field `id`"},
      {&read_message<Item>, in_group(R"("name": "a", "name": "b")"), "duplicate field `name`"},
      {&read_message<Item>, item_with(R"("xf": [1, 0, 0, 1, 0])"),
       "invalid length 5, expected an array of length 6"},
      {&read_message<Item>, item_with(R"("xf": [1, 0, 0, 1, 0, 0, 0])"),
       "invalid length 7, expected fewer elements in array"},
      {&read_message<Item>, in_group(R"("xf": [1, 0, 0, 1, 0, 0, 0])"),
       "invalid length 7, expected 6 elements in sequence"},
      {&read_message<Item>, item_with(R"("blend": "normal")"),
       "unknown variant `normal`, expected one of " + blend_names},
      {&read_message<Item>, item_with(R"("name": null)"), "invalid type: null, expected a string"},
      {&read_message<Item>, item_with(R"("exportOptions": null)"),
       "invalid type: null, expected struct ExportOptions"},
      {&read_message<Item>,
       item_with(R"("overrides": null, "liquid": null, "formField": null, "button": null, "media": null)"),
       "ok"},
      {&read_message<Item>, item_with(R"("shape": {"oval": {}})"), "invalid type: map, expected unit"},
      {&read_message<Item>, in_group(R"("shape": {"oval": {}})"), "ok"},
      {&read_message<Item>, item_with(R"("corners": {"corners": [["none", 0], ["none", 0], ["none", 0]]})"),
       "invalid length 3, expected an array of length 4"},
      {&read_message<Item>,
       in_group(R"("corners": [[["none", 0], ["none", 0], ["none", 0], ["none", 0], ["none", 0]]])"),
       "invalid length 5, expected 4 elements in sequence"},
      {&read_message<Item>, item_with(R"("corners": {"corners": [{"shape": "rounded"}, 1, 2, 3]})"),
       "missing field `size`"},
      // Content: missing tag, unknown tag, tags of the wrong kind, the array forms.
      {&read_message<Item>, item_with(R"("content": {"story": 12})"), "missing field `type`"},
      {&read_message<Item>, item_with(R"("content": [])"), "missing field `type`"},
      {&read_message<Item>, item_with(R"("content": {"type": "frame"})"),
       "unknown variant `frame`, expected one of `unassigned`, `text`, `graphic`, `group`"},
      {&read_message<Item>, item_with(R"("content": "group")"),
       "invalid type: string \"group\", expected internally tagged enum Content"},
      {&read_message<Item>, item_with(R"("content": {"type": 3, "items": []})"),
       "invalid type: integer `3`, expected variant identifier"},
      {&read_message<Item>, item_with(R"("content": {"type": null})"),
       "invalid type: null, expected variant identifier"},
      {&read_message<Item>, in_group(R"("content": {"type": 3, "items": []})"), "ok"},
      {&read_message<Item>, in_group(R"("content": {"type": 4})"),
       "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {&read_message<Item>, item_with(R"("content": {"type": "text"})"), "missing field `story`"},
      {&read_message<Item>, item_with(R"("content": ["text"])"),
       "invalid length 0, expected struct TextFrame with 2 elements"},
      {&read_message<Item>, item_with(R"("content": ["text", 12, {}, 1])"),
       "invalid length 3, expected 2 elements in sequence"},
      {&read_message<Item>, item_with(R"("content": {"type": "text", "story": 1, "options": null})"),
       "invalid type: null, expected struct TextFrameOptions"},
      {&read_message<Item>, item_with(R"("content": ["graphic", 5, [100, 50]])"),
       "invalid length 2, expected struct Graphic with 6 elements"},
      {&read_message<Item>, item_with(R"("content": {"type": "graphic", "xf": [1, 0, 0, 1, 0, 0]})"),
       "missing field `asset`"},
      {&read_message<Item>,
       item_with(
           R"("content": {"type": "graphic", "asset": 1, "size": [1, 2, 3], "xf": [1, 0, 0, 1, 0, 0]})"),
       "invalid length 3, expected 2 elements in sequence"},
      {&read_message<Item>,
       item_with(R"("content": {"type": "graphic", "asset": 1, "size": [1], "xf": [1, 0, 0, 1, 0, 0]})"),
       "invalid length 1, expected a tuple of size 2"},
      {&read_message<Item>,
       item_with(
           R"("content": {"type": "graphic", "asset": 1, "size": [1, 2], "xf": [1, 0, 0, 1, 0, 0], "fitAlign": 4.0})"),
       "invalid type: floating point `4.0`, expected u8"},
      {&read_message<Item>, item_with(R"("content": {"type": "group"})"), "missing field `items`"},
      {&read_message<Item>, item_with(R"("content": {"type": "group", "items": {}})"),
       "invalid type: map, expected a sequence"},
      {&read_message<Item>, item_with(R"("content": ["group"])"),
       "invalid length 0, expected struct variant Content::Group with 1 element"},
      {&read_message<Item>, item_with(R"("content": ["unassigned", 1])"),
       "invalid length 1, expected 0 elements in sequence"},
      {&read_message<Item>, item_with(R"("content": {"type": "unassigned", "items": 5})"), "ok"},
      {&read_message<Item>,
       item_with(
           R"("content": {"type": "group", "items": [{"id": 3, "layer": 1, "path": [[]]}, {"id": 4}]})"),
       "missing field `layer`"},
      // Strokes and stroke kinds.
      {&read_message<Item>, item_with(R"("stroke": {"type": "dashed"})"),
       "invalid type: string \"dashed\", expected internally tagged enum StrokeType"},
      {&read_message<Item>, item_with(R"("stroke": {"type": {"kind": "dash"}})"),
       "unknown variant `dash`, expected one of " + kinds},
      {&read_message<Item>, item_with(R"("stroke": {"type": {"kind": 1, "pattern": []}})"),
       "invalid type: integer `1`, expected variant identifier"},
      {&read_message<Item>, in_group(R"("stroke": {"type": {"kind": 13}})"),
       "invalid value: integer `13`, expected variant index 0 <= i < 13"},
      {&read_message<Item>, item_with(R"("stroke": {"type": {"kind": "dashed"}})"),
       "missing field `pattern`"},
      {&read_message<Item>, item_with(R"("stroke": {"type": ["solid", 1]})"),
       "invalid length 1, expected 0 elements in sequence"},
      {&read_message<Item>, item_with(R"("stroke": {"type": {"kind": "stripes", "bands": [[0, 0.3, 1]]}})"),
       "invalid length 3, expected 2 elements in sequence"},
      {&read_message<Item>, item_with(R"("stroke": {"cap": "square"})"),
       "unknown variant `square`, expected one of `butt`, `round`, `projecting`"},
      {&read_message<Item>, item_with(R"("stroke": {"align": {"inside": null, "outside": null}})"),
       "invalid value: map, expected map with a single key"},
      {&read_message<Item>,
       in_group(
           R"("stroke": ["[None]", 1, 1, ["solid"], "center", "butt", "miter", 4, "none", "none", "[None]", 1, false, false, 0])"),
       "invalid length 15, expected 14 elements in sequence"},
      {&read_message<StrokeStyleDef>, R"({"name": "Dots", "kind": "dotted"})",
       "invalid type: string \"dotted\", expected internally tagged enum StrokeType"},
      {&read_message<StrokeStyleDef>, R"(["Dots"])",
       "invalid length 1, expected struct StrokeStyleDef with 2 elements"},
      {&read_message<Fill>, R"({"gradientVector": [0, 0, 100]})",
       "invalid length 3, expected an array of length 4"},
      {&read_message<Fill>, R"({"tint": "1"})", "invalid type: string \"1\", expected f32"},
      // Button actions.
      {&read_message<Item>, item_with(R"("button": "goToNextPage")"),
       "invalid type: string \"goToNextPage\", expected internally tagged enum ButtonAction"},
      {&read_message<ButtonAction>, R"({"kind": "goToPage"})", "missing field `page`"},
      {&read_message<ButtonAction>, R"({"kind": "goToPage", "page": 3.0})",
       "invalid type: floating point `3.0`, expected usize"},
      {&read_message<ButtonAction>, R"(["goToUrl", "a", "b"])",
       "invalid length 2, expected 1 element in sequence"},
      {&read_message<ButtonAction>, R"(["goToPage"])",
       "invalid length 0, expected struct variant ButtonAction::GoToPage with 1 element"},
      // Effects.
      {&read_message<Effects>, R"({"dropShadow": null})", "invalid type: null, expected struct DropShadow"},
      {&read_message<Effects>, R"({"feather": null})", "invalid type: null, expected f64"},
      {&read_message<Effects>, R"({"directionalFeather": {"widths": [1, 2, 3]}})",
       "invalid length 3, expected an array of length 4"},
      {&read_message<Effects>, R"({"directionalFeather": [true, 5]})",
       "invalid type: integer `5`, expected an array of length 4"},
      {&read_message<Effects>, "[{}, 0, {}, {}, {}, {}, {}, {}, {}, {}]",
       "invalid length 10, expected fewer elements in array"},
      {&read_message<Effects>, R"({"satin": "x"})", "invalid type: string \"x\", expected struct Satin"},
      {&read_message<Effects>, R"({"outerGlow": {"on": 1}})",
       "invalid type: integer `1`, expected a boolean"},
      {&read_message<Item>, in_group(R"("effects": {"outerGlow": [true, "[Paper]", 1, 7, 0, 0]})"),
       "invalid length 6, expected 5 elements in sequence"},
      {&read_message<Item>, in_group(R"("effects": {"dropShadow": [false, "", 1, 1, false, 1, 1, 1, 1]})"),
       "invalid length 9, expected 8 elements in sequence"},
      // Frame options, wrap and the interactive records.
      {&read_message<TextFrameOptions>, R"({"columns": -1})", "invalid value: integer `-1`, expected u32"},
      {&read_message<TextFrameOptions>, R"({"autoSizeRef": 300})",
       "invalid value: integer `300`, expected u8"},
      {&read_message<TextFrameOptions>, R"({"inset": 5})",
       "invalid type: integer `5`, expected an array of length 4"},
      {&read_message<TextFrameOptions>, R"({"baselineGrid": [0, 12, 1]})",
       "invalid length 3, expected fewer elements in array"},
      {&read_message<TextFrameOptions>, R"({"verticalJustification": "middle"})",
       "unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`"},
      {&read_message<TextWrap>, R"({"offsets": [1, 2]})", "invalid length 2, expected an array of length 4"},
      {&read_message<FormField>, R"({"name": "Email"})", "missing field `kind`"},
      {&read_message<FormField>, "[]", "invalid length 0, expected struct FormField with 7 elements"},
      {&read_message<FormField>, R"({"kind": "button", "name": "x"})",
       "unknown variant `button`, expected one of `textField`, `checkBox`, `comboBox`, `listBox`, "
       "`signature`"},
      {&read_message<LiveCaption>, R"({"template": "{name}"})", "missing field `source`"},
      {&read_message<LiveCaption>, "[5]", "invalid length 1, expected struct LiveCaption with 2 elements"},
      {&read_message<ObjectLiquid>, "[true, true, true, true, true, true, true]",
       "invalid length 7, expected fewer elements in array"},
      // Anchor positions, hyperlink sources, placeholder anchors.
      {&read_message<AnchorPosition>, R"({"kind": "custom", "object_point": 256})",
       "invalid value: integer `256`, expected u8"},
      {&read_message<AnchorPosition>, R"(["custom", "anchor", "anchor", 0, 0, 0, 0, false, 1])",
       "invalid length 8, expected 7 elements in sequence"},
      {&read_message<AnchorPosition>, R"({"kind": "aboveLine", "align": "justify"})",
       "unknown variant `justify`, expected one of `left`, `center`, `right`"},
      {&read_message<AnchorPosition>, R"({"kind": 0})",
       "invalid type: integer `0`, expected variant identifier"},
      {&read_message<AnchorPosition>, "5",
       "invalid type: integer `5`, expected internally tagged enum AnchorPosition"},
      {&read_message<AnchorPosition>, R"({"y_offset": 1})", "missing field `kind`"},
      {&read_message<HyperlinkSource>, R"({"kind": "Item", "id": 5})",
       "unknown variant `Item`, expected `item` or `text`"},
      {&read_message<HyperlinkSource>, R"(["text", 3, 0])",
       "invalid length 2, expected struct variant HyperlinkSource::Text with 3 elements"},
      {&read_message<HyperlinkSource>, R"({"kind": "text", "story": 3, "start": -1, "end": 4})",
       "invalid value: integer `-1`, expected usize"},
      {&read_message<PlaceholderAnchor>, R"({"kind": "text", "story": 5, "start": 10})",
       "missing field `end`"},
      {&read_message<PlaceholderAnchor>, R"(["item"])",
       "invalid length 0, expected struct variant PlaceholderAnchor::Item with 1 element"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text, json::kDirect), c.want) << c.text;
}

}  // namespace
}  // namespace pm
