// Spreads, pages and page items: item transforms, paths, text frames and
// their options, groups, the spread passes, sections and frame threads.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/text/outside_text.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "geom/shapes.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"

namespace pm {

namespace {

std::string_view spread_attr(const XmlElement& e, std::string_view name, std::string_view absent) {
  auto v = find_xml_attribute(e, name);
  return v ? *v : absent;
}

// A property element: the named child of the element's first Properties child.
const XmlElement* property_child(const XmlElement& e, std::string_view name) {
  const XmlElement* props = first_child_named(e, "Properties");
  return props ? first_child_named(*props, name) : nullptr;
}

std::optional<Point> point_attr(const XmlElement& e, std::string_view name) {
  auto v = find_xml_attribute(e, name);
  if (!v) return std::nullopt;
  const std::vector<double> n = parse_number_list(*v);
  if (n.size() < 2) return std::nullopt;
  return Point{n[0], n[1]};
}

PathData read_path_geometry(const XmlElement& e) {
  PathData path;
  const XmlElement* geometry = property_child(e, "PathGeometry");
  if (!geometry) return path;
  for (const XmlNode& n : geometry->children) {
    const XmlElement* g = n.element();
    if (!g || xml_local_name(g->name) != "GeometryPathType") continue;
    SubPath sub;
    sub.closed = spread_attr(*g, "PathOpen", "") != "true";
    if (const XmlElement* points = first_child_named(*g, "PathPointArray")) {
      for (const XmlNode& pn : points->children) {
        const XmlElement* p = pn.element();
        if (!p || xml_local_name(p->name) != "PathPointType") continue;
        const auto anchor = point_attr(*p, "Anchor");
        if (!anchor) continue;
        sub.anchors.push_back(anchor_from_directions(*anchor,
                                                     point_attr(*p, "LeftDirection").value_or(*anchor),
                                                     point_attr(*p, "RightDirection").value_or(*anchor)));
      }
    }
    if (!sub.anchors.empty()) path.subpaths.push_back(std::move(sub));
  }
  return path;
}

}  // namespace

Affine parse_item_transform(IdmlImportContext& ctx, std::optional<std::string_view> value) {
  if (!value) return {};
  const std::vector<double> n = parse_number_list(*value);
  if (n.size() == 6) return {n[0], n[1], n[2], n[3], n[4], n[5]};
  // NaN, Infinity or a number past the doubles is left out as 1e308 is.
  for (std::string_view token : idml_tokens(*value)) {
    if (token.starts_with('+')) token.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ptr == token.data() + token.size() &&
        (r.ec == std::errc::result_out_of_range || !std::isfinite(v))) {
      ++ctx.droppedGeometry;
      break;
    }
  }
  return {};
}

std::optional<Affine> compose_fitting(IdmlImportContext& ctx, const Affine& first, const Affine& second) {
  const Affine m = affine_multiply(first, second);
  if (!ctx.fits({m.a, m.b, m.c, m.d, m.e, m.f})) return std::nullopt;
  return m;
}

bool path_fits(IdmlImportContext& ctx, const PathData& path, const Affine& xf) {
  for (const SubPath& sub : path.subpaths)
    for (const Anchor& a : sub.anchors)
      for (const Point p : {xf.apply(a.p), xf.apply(a.in), xf.apply(a.out)})
        if (!ctx.within_reach({p.x, p.y})) return false;
  return true;
}

TextFrameOptions read_text_frame_options(IdmlImportContext& ctx, const XmlElement& p) {
  TextFrameOptions o = text_frame_options_default();
  if (auto v = xml_attr_f64(p, "TextColumnCount"))
    o.columns = static_cast<std::uint32_t>(std::clamp(*v, 1.0, 40.0));
  if (spread_attr(p, "UseFixedColumnWidth", "") == "true")
    o.columnsKind = ColumnsKind::FixedWidth;
  else if (spread_attr(p, "UseFlexibleColumnWidth", "") == "true")
    o.columnsKind = ColumnsKind::FlexibleWidth;
  if (auto v = xml_attr_f64(p, "TextColumnGutter")) o.gutter = std::max(*v, 0.0);
  if (o.columnsKind != ColumnsKind::FixedNumber)
    o.columnWidth = std::max(xml_attr_f64(p, "TextColumnFixedWidth").value_or(0), 0.0);
  const double columns = o.columns;
  if (!ctx.fits({o.gutter * (columns - 1) + o.columnWidth * columns})) {
    o.gutter = text_frame_options_default().gutter;
    o.columnWidth = text_frame_options_default().columnWidth;
  }
  o.balanceColumns = spread_attr(p, "VerticalBalanceColumns", "") == "true";
  const auto finite = [](std::string_view text) { return parse_idml_f64(trim_unicode_white_space(text)); };
  if (const XmlElement* inset = property_child(p, "InsetSpacing")) {
    std::vector<const XmlElement*> elements;
    for (const XmlNode& n : inset->children)
      if (const XmlElement* c = n.element()) elements.push_back(c);
    const bool list = spread_attr(*inset, "type", "") == "list" ||
                      std::any_of(elements.begin(), elements.end(),
                                  [](const XmlElement* c) { return xml_local_name(c->name) == "ListItem"; });
    if (list) {
      std::array<double, 4> v{};
      bool ok = elements.size() == 4;
      for (std::size_t i = 0; ok && i < 4; ++i) {
        const XmlElement* c = elements[i];
        const bool plain = xml_local_name(c->name) == "ListItem" &&
                           std::none_of(c->children.begin(), c->children.end(),
                                        [](const XmlNode& n) { return n.element() != nullptr; });
        const auto number = plain ? finite(xml_text_content(*c)) : std::nullopt;
        ok = number.has_value();
        if (ok) v[i] = *number;
      }
      if (ok) o.inset = v;
    } else if (elements.empty()) {
      if (auto number = finite(xml_text_content(*inset))) o.inset = {*number, *number, *number, *number};
    }
  } else if (auto attr = find_xml_attribute(p, "InsetSpacing")) {
    if (auto number = finite(*attr)) o.inset = {*number, *number, *number, *number};
  }
  if (!ctx.fits({o.inset[0] + o.inset[2], o.inset[1] + o.inset[3]}))
    o.inset = text_frame_options_default().inset;
  const std::string_view vj = spread_attr(p, "VerticalJustification", "");
  o.verticalJustification = vj == "CenterAlign"    ? VerticalJustification::Center
                            : vj == "BottomAlign"  ? VerticalJustification::Bottom
                            : vj == "JustifyAlign" ? VerticalJustification::Justify
                                                   : VerticalJustification::Top;
  o.vjParagraphSpacingLimit = xml_attr_f64(p, "VerticalThreshold").value_or(0);
  const std::string_view fb = spread_attr(p, "FirstBaselineOffset", "");
  o.firstBaseline = fb == "CapHeight"       ? FirstBaseline::CapHeight
                    : fb == "LeadingOffset" ? FirstBaseline::Leading
                    : fb == "XHeight"       ? FirstBaseline::XHeight
                    : fb == "FixedHeight"   ? FirstBaseline::Fixed
                                            : FirstBaseline::Ascent;
  o.firstBaselineMin = xml_attr_f64(p, "MinimumFirstBaselineOffset").value_or(0);
  o.ignoreWrap = spread_attr(p, "IgnoreWrap", "") == "true";
  const std::string_view as = spread_attr(p, "AutoSizingType", "");
  o.autoSize = as == "HeightOnly"                     ? AutoSize::HeightOnly
               : as == "WidthOnly"                    ? AutoSize::WidthOnly
               : as == "HeightAndWidth"               ? AutoSize::HeightAndWidth
               : as == "HeightAndWidthProportionally" ? AutoSize::HeightAndWidthProportionally
                                                      : AutoSize::Off;
  static constexpr std::array<std::string_view, 9> kPoints{
      "TopLeftPoint",     "TopCenterPoint",  "TopRightPoint",     "LeftCenterPoint", "CenterPoint",
      "RightCenterPoint", "BottomLeftPoint", "BottomCenterPoint", "BottomRightPoint"};
  const std::string_view ref = spread_attr(p, "AutoSizingReferencePoint", "");
  o.autoSizeRef = 1;
  for (std::size_t i = 0; i < kPoints.size(); ++i)
    if (ref == kPoints[i]) o.autoSizeRef = static_cast<std::uint8_t>(i);
  return o;
}

std::optional<Item> import_page_items(IdmlImportContext& ctx, const XmlElement& e, const Affine& parent,
                                      const Affine& outer) {
  static constexpr std::array<std::string_view, 7> kGraphics{"PDF",  "EPS",   "WMF",         "SVG",
                                                             "PICT", "Image", "ImportedPage"};
  const std::string_view kind = xml_local_name(e.name);
  // A placed file outside any frame comes in inside a frame of its own bounds.
  const bool bare_graphic = std::find(kGraphics.begin(), kGraphics.end(), kind) != kGraphics.end();
  Shape shape;
  if (kind == "Rectangle" || kind == "TextFrame" || bare_graphic)
    shape = Shape::Rectangle;
  else if (kind == "Oval")
    shape = Shape::Oval;
  else if (kind == "Polygon")
    shape = Shape::Polygon;
  else if (kind == "GraphicLine")
    shape = Shape::GraphicLine;
  else if (kind == "Group")
    shape = Shape::Group;
  else {
    // A button is not read: it goes, with what it does, and is named.
    if (kind == "Button") ++ctx.droppedButtons;
    return std::nullopt;
  }
  const Id id = ctx.next_id();
  if (auto self = find_xml_attribute(e, "Self")) ctx.frameItemIds[std::string(*self)] = id;
  std::optional<Id> layer;
  if (auto l = find_xml_attribute(e, "ItemLayer"); l && !ctx.layerIds.empty()) {
    auto found = ctx.layerIds.find(std::string(*l));
    if (found != ctx.layerIds.end()) layer = found->second;
  }
  if (!layer && !ctx.layers.empty()) layer = ctx.layers.front().id;
  Item item = new_item(id, layer, shape, read_path_geometry(e));
  // A transform that overflows, composed or once placed, or that places the
  // item out of reach, is left out; so is such a path. A bare graphic's
  // transform is its own, read with its bounds below.
  item.xf = parent;
  if (!bare_graphic)
    if (auto xf =
            compose_fitting(ctx, parent, parse_item_transform(ctx, find_xml_attribute(e, "ItemTransform"))))
      if (auto at = compose_fitting(ctx, outer, *xf); at && ctx.within_reach({at->e, at->f})) item.xf = *xf;
  const Affine placed = affine_multiply(outer, item.xf);
  if (!path_fits(ctx, item.path, placed)) item.path = PathData{};
  const std::string_view name = spread_attr(e, "Name", "");
  if (name != "$ID/") item.name = std::string(name);
  item.locked = spread_attr(e, "Lock", "") == "true" || spread_attr(e, "Locked", "") == "true";
  item.hidden = spread_attr(e, "Visible", "") == "false";
  item.nonprinting = spread_attr(e, "Nonprinting", "") == "true";
  read_item_appearance(ctx, e, item, kind == "Group");
  if (const XmlElement* x = first_child_named(e, "ObjectExportOption")) {
    if (spread_attr(*x, "AltTextSourceType", "") == "SourceCustom")
      if (const std::string_view alt = spread_attr(*x, "CustomAltText", ""); alt != "$ID/")
        item.altText = std::string(alt);
    // A live caption may show it in a story: the characters kept for marks
    // make none there.
    ctx.replacedMarkCharacters += replace_reserved_marks(item.altText);
    ExportOptions& o = item.exportOptions;
    o.artifact = spread_attr(*x, "ApplyTagType", "") == "TagArtifact";
    o.rasterize =
        spread_attr(*x, "PreserveAppearanceFromLayout", "").starts_with("PreserveAppearanceRasterize");
    if (spread_attr(*x, "CustomImageAlignment", "") == "true") {
      const std::string_view word = spread_attr(*x, "ImageAlignment", "");
      o.align = word == "AlignLeft"     ? "left"
                : word == "AlignCenter" ? "center"
                : word == "AlignRight"  ? "right"
                                        : "";
      if (auto kept = idml_label_value(e, kIdmlImageAlignmentKey))
        o.align = program_name_from_exact_value(*kept).value_or(o.align);
    }
    const std::string_view page_break = spread_attr(*x, "ImagePageBreak", "");
    o.pageBreakBefore = spread_attr(*x, "UseImagePageBreak", "") == "true" &&
                        (page_break == "PageBreakBefore" || page_break == "PageBreakBeforeAndAfter");
  }
  if (bare_graphic) {
    // Its colours are the image's own, not a frame's.
    item.fill = fill_with_swatch("[None]");
    item.stroke = no_stroke();
    read_placed_graphic(ctx, e, e, item, placed);
    // The frame takes the image's place and size, and the image fills it;
    // a place out of reach is left out as a frame's transform is.
    Graphic& graphic = std::get<Graphic>(item.content);
    PathData box = rect_path({0, 0, graphic.size.first, graphic.size.second});
    bool moved = false;
    if (auto xf = compose_fitting(ctx, item.xf, graphic.xf))
      if (auto at = compose_fitting(ctx, outer, *xf); at && path_fits(ctx, box, *at)) {
        item.xf = *xf;
        moved = true;
      }
    if (!moved && !path_fits(ctx, box, placed)) box = PathData{};
    graphic.xf = Affine{};
    item.path = std::move(box);
    return item;
  }

  if (kind != "TextFrame") {
    if (const XmlElement* path = first_child_named(e, "TextPath")) {
      const std::string story = std::string(spread_attr(*path, "ParentStory", "n"));
      auto found = ctx.storyIds.find(story);
      if (found != ctx.storyIds.end()) {
        TextFrame frame{found->second, text_frame_options_default()};
        PathType type;
        const double start = xml_attr_f64(*path, "StartBracket").value_or(0);
        type.start = start > 0 ? start : 0;
        type.flip = spread_attr(*path, "FlipPathEffect", "") == "Flipped";
        const std::string_view align = spread_attr(*path, "TextAlignment", "");
        type.align = align == "CenterAlignment"      ? PathAlign::Center
                     : align == "AscenderAlignment"  ? PathAlign::Ascender
                     : align == "DescenderAlignment" ? PathAlign::Descender
                                                     : PathAlign::Baseline;
        frame.options.path = type;
        item.content = std::move(frame);
        ctx.frameLinks.push_back(FrameLink{story, "n", id, "n"});
      }
    }
  }
  if (kind == "Group") {
    Group group;
    for (const XmlNode& n : e.children)
      if (const XmlElement* c = n.element())
        if (auto member = import_page_items(ctx, *c, Affine{}, placed))
          group.items.push_back(share(std::move(*member)));
    item.content = std::move(group);
    item.fill = fill_with_swatch("[None]");
    item.stroke = no_stroke();
    return item;
  }
  if (kind == "TextFrame") {
    const std::string story = std::string(spread_attr(e, "ParentStory", "n"));
    Id story_id;
    if (auto found = ctx.storyIds.find(story); found != ctx.storyIds.end()) {
      story_id = found->second;
    } else {
      story_id = ctx.next_id();
      ctx.stories[story_id] = story_new(story_id);
      ctx.storyIds[cat("#orphan", story_id)] = story_id;
    }
    TextFrame frame{story_id, text_frame_options_default()};
    if (const XmlElement* pref = first_child_named(e, "TextFramePreference"))
      frame.options = read_text_frame_options(ctx, *pref);
    if (const XmlElement* grid = first_child_named(e, "BaselineFrameGridOption")) {
      if (spread_attr(*grid, "UseCustomBaselineFrameGrid", "") == "true") {
        frame.options.baselineGrid =
            std::pair{xml_attr_f64(*grid, "StartingOffsetForBaselineFrameGrid").value_or(0),
                      xml_attr_f64(*grid, "BaselineFrameGridIncrement").value_or(12)};
      }
    }
    item.content = std::move(frame);
    ctx.frameLinks.push_back(FrameLink{story, std::string(spread_attr(e, "PreviousTextFrame", "n")), id,
                                       std::string(spread_attr(e, "NextTextFrame", "n"))});
    return item;
  }
  for (const XmlNode& n : e.children) {
    const XmlElement* c = n.element();
    if (c && std::find(kGraphics.begin(), kGraphics.end(), xml_local_name(c->name)) != kGraphics.end()) {
      read_placed_graphic(ctx, e, *c, item, placed);
      return item;
    }
  }
  std::vector<Shared<Item>> nested;
  for (const XmlNode& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    const std::string_view k = xml_local_name(c->name);
    if (k == "Rectangle" || k == "Oval" || k == "Polygon" || k == "GraphicLine" || k == "TextFrame" ||
        k == "Group")
      if (auto member = import_page_items(ctx, *c, Affine{}, placed))
        nested.push_back(share(std::move(*member)));
  }
  if (!nested.empty()) item.content = Group{std::move(nested)};
  return item;
}

namespace {

struct PageBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The page's box on its spread. Bounds or a transform whose sums overflow
// (GeometricBounds="1e308 …") count as absent, as non-finite attributes do.
PageBox page_box(IdmlImportContext& ctx, const XmlElement& page) {
  const std::array<double, 4> fallback{0, 0, ctx.settings.pageHeight, ctx.settings.pageWidth};
  std::array<double, 4> bounds = fallback;  // top, left, bottom, right
  if (auto b = find_xml_attribute(page, "GeometricBounds")) {
    const std::vector<double> n = parse_number_list(*b);
    if (n.size() == 4) bounds = {n[0], n[1], n[2], n[3]};
  }
  const auto box_of = [](const Affine& m, const std::array<double, 4>& b) {
    const Point a = m.apply({b[1], b[0]}), c = m.apply({b[3], b[2]});
    return PageBox{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  };
  const auto boxed = [&](const Affine& m, const std::array<double, 4>& b) -> std::optional<PageBox> {
    const PageBox box = box_of(m, b);
    if (!std::isfinite(box.right - box.left) || !std::isfinite(box.bottom - box.top)) return std::nullopt;
    return box;
  };
  const Affine m = parse_item_transform(ctx, find_xml_attribute(page, "ItemTransform"));
  if (const PageBox box = box_of(m, bounds); ctx.fits({box.right - box.left, box.bottom - box.top}))
    return box;
  if (auto box = boxed(m, fallback)) return *box;
  return boxed(Affine{}, fallback).value_or(PageBox{0, 0, 612, 792});
}

bool item_on_parent_spreads(const IdmlImportContext& ctx, Id id) {
  std::vector<const Item*> stack;
  for (const Spread& s : ctx.parents)
    for (const auto& it : s.items) stack.push_back(&*it);
  while (!stack.empty()) {
    const Item* it = stack.back();
    stack.pop_back();
    if (it->id == id) return true;
    if (auto g = std::get_if<Group>(&it->content))
      for (const auto& m : g->items) stack.push_back(&*m);
  }
  return false;
}

std::vector<std::string_view> spread_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The spread's transition: each page's own from its label while the spread
// still shows the kind its writer gave it (that of the first page holding
// one); otherwise the spread's words, on its first page.
void read_page_transitions(const XmlElement& spread, const std::vector<const XmlElement*>& elements,
                           std::vector<Page>& pages) {
  const std::string_view type = spread_attr(spread, "PageTransitionType", "None");
  const auto word = std::find(kIdmlTransitionWords.begin(), kIdmlTransitionWords.end(), type);
  if (word == kIdmlTransitionWords.end() || pages.empty()) return;
  std::vector<std::optional<PageTransition>> kept(pages.size());
  const std::optional<PageTransition>* first = nullptr;
  for (std::size_t k = 0; k < pages.size() && k < elements.size(); ++k) {
    if (auto label = idml_label_value(*elements[k], kIdmlTransitionKey))
      if (auto t = json::read_text<PageTransition>(*label)) kept[k] = *t;
    if (kept[k] && !first) first = &kept[k];
  }
  const auto kind_word = [](TransitionKind kind) {
    return kIdmlTransitionWords[std::min<std::size_t>(static_cast<std::size_t>(kind),
                                                      kIdmlTransitionWords.size() - 1)];
  };
  if (first && kind_word((*first)->kind) == type) {
    for (std::size_t k = 0; k < pages.size(); ++k) pages[k].transition = kept[k];
    return;
  }
  PageTransition t;
  t.kind = static_cast<TransitionKind>(word - kIdmlTransitionWords.begin());
  const std::string_view direction = spread_attr(spread, "PageTransitionDirection", "");
  t.horizontal =
      direction.starts_with("Horizontal") || direction == "LeftToRight" || direction == "RightToLeft";
  const std::string_view speed = spread_attr(spread, "PageTransitionDuration", "Medium");
  t.duration = speed == "Fast" ? 0.5 : speed == "Slow" ? 2 : 1;
  pages.front().transition = t;
}

// A ruler guide, into the list of the page it names (the last page for an
// index past them).
void read_guide(IdmlImportContext& ctx, const XmlElement& e, std::vector<Page>& pages) {
  if (pages.empty()) return;
  Guide guide;
  guide.orientation =
      spread_attr(e, "Orientation", "") == "Vertical" ? Orientation::Vertical : Orientation::Horizontal;
  const double location = xml_attr_f64(e, "Location").value_or(0);
  guide.position = ctx.fits({location}) ? location : 0;
  guide.spread = spread_attr(e, "FitToPage", "") == "false";
  guide.locked = spread_attr(e, "Locked", "") == "true";
  if (auto l = find_xml_attribute(e, "ItemLayer"))
    if (auto found = ctx.layerIds.find(std::string(*l)); found != ctx.layerIds.end())
      guide.layer = found->second;
  guide.liquid = spread_attr(e, "GuideType", "") == "LiquidGuide";
  std::size_t k = pages.size() - 1;
  if (auto index = xml_attr_f64(e, "PageIndex"); index && *index >= 0 && *index < static_cast<double>(k))
    k = static_cast<std::size_t>(*index);
  pages[k].guides.push_back(guide);
}

std::pair<std::string, std::string> split_master_name(std::string_view name) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return {std::string(name), std::string(name)};
  return {std::string(name.substr(0, dash)), std::string(name.substr(dash + 1))};
}

}  // namespace

Spread read_spread(IdmlImportContext& ctx, const XmlElement& element, Id id, bool master) {
  Spread spread;
  spread.id = id;
  spread.allowShuffle = spread_attr(element, "AllowPageShuffle", "") != "false";
  const bool show_parent_items = spread_attr(element, "ShowMasterItems", "") != "false";
  const auto pages = children_named(element.children, "Page");
  std::vector<PageBox> boxes;
  for (const XmlElement* p : pages) boxes.push_back(page_box(ctx, *p));
  // Pages the file places nowhere (no bounds and no transform) stand side by
  // side from the spine, as the binding puts them, centred on the spread's
  // horizontal axis as placed pages are.
  bool all_unplaced = !pages.empty();
  for (const XmlElement* p : pages)
    if (find_xml_attribute(*p, "GeometricBounds") || find_xml_attribute(*p, "ItemTransform"))
      all_unplaced = false;
  if (all_unplaced)
    for (PageBox& b : boxes) {
      b.top = -ctx.settings.pageHeight / 2;
      b.bottom = ctx.settings.pageHeight / 2;
    }
  if (all_unplaced && pages.size() > 1) {
    const std::string_view binding = spread_attr(element, "BindingLocation", "");
    const double w = ctx.settings.pageWidth;
    std::size_t spine = 0;
    if (!binding.empty())
      if (auto v = parse_idml_f64(binding); v && *v >= 0) spine = static_cast<std::size_t>(std::min(*v, 1e6));
    spine = std::min(spine, pages.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const double left = (static_cast<double>(k) - static_cast<double>(spine)) * w;
      boxes[k].left = left;
      boxes[k].right = left + w;
    }
  }
  double ox = 0, oy = 0;
  if (!boxes.empty()) {
    ox = std::numeric_limits<double>::infinity();
    oy = std::numeric_limits<double>::infinity();
    for (const PageBox& b : boxes) {
      if (b.left < ox) ox = b.left;
      if (b.top < oy) oy = b.top;
    }
    if (!std::isfinite(ox)) ox = 0, oy = 0;
    if (!std::isfinite(oy)) oy = 0;
  }
  const std::size_t page_base = [&] {
    std::size_t n = 0;
    for (const Spread& s : ctx.spreads) n += s.pages.size();
    return n;
  }();
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const XmlElement& pe = *pages[k];
    Page page;
    page.id = ctx.next_id();
    page.width = boxes[k].right - boxes[k].left;
    page.height = boxes[k].bottom - boxes[k].top;
    if (!(page.width > 0)) page.width = ctx.settings.pageWidth;
    if (!(page.height > 0)) page.height = ctx.settings.pageHeight;
    page.x = boxes[k].left - ox;
    if (!std::isfinite(page.x)) page.x = 0;
    if (const XmlElement* m = first_child_named(pe, "MarginPreference")) {
      const auto length = [&](std::string_view n, double absent) {
        const double v = xml_attr_f64(*m, n).value_or(absent);
        return v >= 0 ? v : absent;
      };
      page.margins = {length("Top", 36), length("Bottom", 36), length("Left", 36), length("Right", 36)};
      page.columns.count =
          static_cast<std::uint32_t>(std::clamp(xml_attr_f64(*m, "ColumnCount").value_or(1), 1.0, 40.0));
      page.columns.gutter = length("ColumnGutter", 12);
    } else if (ctx.pageDefaults) {
      page.margins = ctx.pageDefaults->first;
      page.columns = ctx.pageDefaults->second;
    } else {
      page.margins = {36, 36, 36, 36};
      page.columns = Columns{1, 12, std::nullopt};
    }
    if (!master && !ctx.masterSpreadIds.empty()) {
      auto found = ctx.masterSpreadIds.find(std::string(spread_attr(pe, "AppliedMaster", "n")));
      if (found != ctx.masterSpreadIds.end()) page.parent = found->second;
    }
    if (ctx.settings.facingPages) page.side = boxes[k].right <= 1e-6 ? PageSide::Left : PageSide::Right;
    page.showParentItems = show_parent_items;
    if (auto rule = find_xml_attribute(pe, "LayoutRule"))
      for (std::size_t i = 0; i < kIdmlLayoutRuleWords.size(); ++i)
        if (*rule == kIdmlLayoutRuleWords[i]) page.liquid = static_cast<LiquidRule>(i);
    if (auto turn = idml_label_value(pe, kIdmlViewRotationKey))
      if (auto v = parse_idml_f64(*turn); v && *v >= 0 && *v <= 255 && *v == std::floor(*v))
        page.viewRotation = static_cast<std::uint8_t>(*v);
    if (!master)
      if (auto self = find_xml_attribute(pe, "Self")) ctx.pageIndexes[std::string(*self)] = page_base + k;
    spread.pages.push_back(std::move(page));
  }
  read_page_transitions(element, pages, spread.pages);
  const Affine shift = Affine::translate(-ox, -oy);
  for (const XmlNode& n : element.children)
    if (const XmlElement* c = n.element()) {
      if (xml_local_name(c->name) == "Guide") {
        read_guide(ctx, *c, spread.pages);
        continue;
      }
      if (auto item = import_page_items(ctx, *c, shift)) spread.items.push_back(share(std::move(*item)));
    }
  for (std::size_t k = 0; k < pages.size(); ++k) {
    if (auto list = find_xml_attribute(*pages[k], "OverrideList")) {
      for (std::string_view token : spread_tokens(*list)) {
        auto found = ctx.frameItemIds.find(std::string(token));
        if (found != ctx.frameItemIds.end() && item_on_parent_spreads(ctx, found->second))
          spread.pages[k].overridden.push_back(found->second);
      }
    }
  }
  if (master) {
    ParentInfo info;
    const auto name = find_xml_attribute(element, "Name");
    const auto parts = name ? split_master_name(*name) : std::pair<std::string, std::string>{"A", "Parent"};
    info.prefix = find_xml_attribute(element, "NamePrefix")
                      ? std::string(*find_xml_attribute(element, "NamePrefix"))
                      : parts.first;
    info.name = find_xml_attribute(element, "BaseName")
                    ? std::string(*find_xml_attribute(element, "BaseName"))
                    : parts.second;
    if (!pages.empty()) {
      auto found = ctx.masterSpreadIds.find(std::string(spread_attr(*pages.front(), "AppliedMaster", "n")));
      if (found != ctx.masterSpreadIds.end() && found->second != id) info.basedOn = found->second;
    }
    spread.parent = std::move(info);
  }
  return spread;
}

void import_parent_spreads(IdmlImportContext& ctx, IdmlElements elements) {
  const auto masters = master_spread_elements(elements);
  std::vector<Id> ids;
  for (const XmlElement* m : masters) {
    ids.push_back(ctx.next_id());
    if (auto self = find_xml_attribute(*m, "Self")) ctx.masterSpreadIds[std::string(*self)] = ids.back();
  }
  for (std::size_t i = 0; i < masters.size(); ++i)
    ctx.parents.push_back(read_spread(ctx, *masters[i], ids[i], true));
}

void import_spreads(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Spread") continue;
    const Id id = ctx.next_id();
    ctx.spreads.push_back(read_spread(ctx, e, id, false));
  }
}

void import_sections(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Section") continue;
    auto start = find_xml_attribute(e, "PageStart");
    if (!start) continue;
    auto found = ctx.pageIndexes.find(std::string(*start));
    if (found == ctx.pageIndexes.end()) continue;
    Section s;
    s.start = found->second;
    const bool continues = spread_attr(e, "ContinueNumbering", "") != "false";
    if (s.start == 0 || !continues) {
      const double n = xml_attr_f64(e, "PageNumberStart").value_or(1);
      s.startNumber = static_cast<std::uint32_t>(std::clamp(n, 1.0, 4294967295.0));
    }
    const auto style = xml_attr_owned(e, "PageNumberStyle");
    const std::string_view word = style ? trim_unicode_white_space(*style) : std::string_view();
    s.style = number_style_from_idml(word);
    s.prefix = std::string(spread_attr(e, "SectionPrefix", ""));
    s.marker = std::string(spread_attr(e, "Marker", ""));
    s.includePrefix = spread_attr(e, "IncludeSectionPrefix", "") == "true";
    ctx.sections.push_back(std::move(s));
  }
  std::stable_sort(ctx.sections.begin(), ctx.sections.end(),
                   [](const Section& a, const Section& b) { return a.start < b.start; });
  ctx.sections.erase(std::unique(ctx.sections.begin(), ctx.sections.end(),
                                 [](const Section& a, const Section& b) { return a.start == b.start; }),
                     ctx.sections.end());
  if (ctx.sections.empty() || ctx.sections.front().start != 0) {
    Section first;
    first.startNumber = 1;
    ctx.sections.insert(ctx.sections.begin(), first);
  }
}

void order_frame_threads(IdmlImportContext& ctx) {
  std::vector<FrameLink> links = std::move(ctx.frameLinks);
  ctx.frameLinks.clear();
  std::unordered_map<Id, Id> frame_story;
  std::vector<const Item*> stack;
  const auto collect = [&](const std::vector<Spread>& spreads) {
    for (const Spread& s : spreads)
      for (const auto& it : s.items) stack.push_back(&*it);
  };
  collect(ctx.spreads);
  collect(ctx.parents);
  while (!stack.empty()) {
    const Item* it = stack.back();
    stack.pop_back();
    if (auto t = std::get_if<TextFrame>(&it->content)) frame_story.emplace(it->id, t->story);
    if (auto g = std::get_if<Group>(&it->content))
      for (const auto& m : g->items) stack.push_back(&*m);
  }
  std::map<Id, std::vector<const FrameLink*>> groups;
  for (const FrameLink& l : links)
    if (auto found = frame_story.find(l.item); found != frame_story.end())
      groups[found->second].push_back(&l);
  for (auto& [story, records] : groups) {
    std::unordered_set<Id> members;
    for (const FrameLink* r : records) members.insert(r->item);
    std::unordered_map<Id, Id> next;
    for (const FrameLink* r : records) {
      auto found = ctx.frameItemIds.find(r->nextFrame);
      if (found != ctx.frameItemIds.end() && members.count(found->second)) next[r->item] = found->second;
    }
    std::unordered_set<Id> has_prev;
    for (const auto& [from, to] : next) has_prev.insert(to);
    std::vector<Id> order;
    std::unordered_set<Id> placed;
    for (const FrameLink* r : records) {
      if (has_prev.count(r->item) || placed.count(r->item)) continue;
      for (Id at = r->item; !placed.count(at);) {
        order.push_back(at);
        placed.insert(at);
        auto found = next.find(at);
        if (found == next.end()) break;
        at = found->second;
      }
    }
    for (const FrameLink* r : records)
      if (placed.insert(r->item).second) order.push_back(r->item);
    if (auto s = ctx.stories.find(story); s != ctx.stories.end()) s->second.frames = std::move(order);
  }
}

}  // namespace pm
