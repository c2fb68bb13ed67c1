// Spreads in spine-centred coordinates, and the page items on them with
// their looks: fill, stroke, corners, effects, wrap, fitting and graphics.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "base/json/mapping.h"
#include "doc/effects.h"
#include "doc/text/variable_values.h"
#include "geom/bezier.h"
#include "idml/export/idml_export.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/lib/corner_names.h"

namespace pm {

namespace {

std::string_view spread_bool(bool b) { return b ? "true" : "false"; }
std::string spread_percent(float f) { return format_idml_number(static_cast<double>(f) * 100); }

constexpr std::array<std::string_view, 16> kItemBlendWords{
    "Normal",    "Darken",    "Multiply",   "ColorBurn", "Lighten", "Screen",     "ColorDodge", "Overlay",
    "SoftLight", "HardLight", "Difference", "Exclusion", "Hue",     "Saturation", "Color",      "Luminosity"};
constexpr std::array<std::string_view, 6> kItemCornerWords{
    "None", "RoundedCorner", "InverseRoundedCorner", "InsetCorner", "BevelCorner", "FancyCorner"};
constexpr std::array<std::string_view, 6> kItemWrapSideWords{
    "BothSides", "RightSide", "LeftSide", "SideTowardsSpine", "SideAwayFromSpine", "LargestArea"};
constexpr std::array<std::string_view, 5> kItemWrapModeWords{"None", "BoundingBoxTextWrap", "Contour",
                                                             "JumpObjectTextWrap", "NextColumnTextWrap"};
constexpr std::array<std::string_view, 5> kItemFittingWords{"None", "FillProportionally", "Proportionally",
                                                            "ContentToFrame", "CenterContent"};
constexpr std::array<std::string_view, 9> kItemAnchorWords{
    "TopLeftAnchor",     "TopCenterAnchor",  "TopRightAnchor",     "LeftCenterAnchor", "CenterAnchor",
    "RightCenterAnchor", "BottomLeftAnchor", "BottomCenterAnchor", "BottomRightAnchor"};

void write_fill_attributes(XmlElement& e, const IdmlExportContext& context, const Fill& fill) {
  write_swatch_ref(context, e, "FillColor", fill.swatch);
  xml_set_attr(e, "FillTint", spread_percent(fill.tint));
  xml_set_attr(e, "OverprintFill", spread_bool(fill.overprint));
  if (fill.gradientVector) {
    const auto& v = *fill.gradientVector;
    const double dx = v[2] - v[0], dy = v[3] - v[1];
    xml_set_attr(e, "GradientFillStart", format_idml_pair(v[0], v[1]));
    xml_set_attr(e, "GradientFillLength", format_idml_number(std::sqrt(dx * dx + dy * dy)));
    xml_set_attr(e, "GradientFillAngle", format_idml_number(std::atan2(-dy, dx) * 57.29577951308232));
  } else if (fill.gradientAngle) {
    xml_set_attr(e, "GradientFillAngle", format_idml_number(*fill.gradientAngle));
  }
}

void write_corner_attributes(XmlElement& e, const Item& item) {
  const auto& corners = item.corners.corners;
  if (std::none_of(corners.begin(), corners.end(),
                   [](const Corner& c) { return c.shape != CornerShape::None && c.size > 0; }))
    return;
  const auto prefixes = corner_names_for_path(item.path);
  for (std::size_t i = 0; i < 4; ++i) {
    xml_set_attr(e, std::string(prefixes[i]) + "CornerOption", idml_word(kItemCornerWords, corners[i].shape));
    xml_set_attr(e, std::string(prefixes[i]) + "CornerRadius", format_idml_number(corners[i].size));
  }
}

std::optional<XmlElement> transparency_setting_element(const IdmlExportContext& context, const Item& item) {
  const DropShadow& shadow = item.effects.dropShadow;
  if (!(item.opacity < 1) && item.blend == BlendMode::Normal && !shadow.on && !(item.effects.feather > 0))
    return std::nullopt;
  XmlElement t("TransparencySetting");
  XmlElement blending("BlendingSetting");
  xml_set_attr(blending, "BlendMode", idml_word(kItemBlendWords, item.blend));
  xml_set_attr(blending, "Opacity", spread_percent(item.opacity));
  t.children.emplace_back(std::move(blending));
  if (shadow.on) {
    const double theta =
        (shadow.globalLight ? context.document().settings.globalLight : shadow.angle) * 0.017453292519943295;
    XmlElement d("DropShadowSetting");
    xml_set_attr(d, "Mode", "Drop");
    xml_set_attr(d, "XOffset", format_idml_number(-shadow.distance * std::cos(theta)));
    xml_set_attr(d, "YOffset", format_idml_number(shadow.distance * std::sin(theta)));
    xml_set_attr(d, "Size", format_idml_number(shadow.size));
    xml_set_attr(d, "Spread", format_idml_number(shadow.spread));
    xml_set_attr(d, "Opacity", spread_percent(shadow.opacity));
    write_swatch_ref(context, d, "EffectColor", shadow.color);
    t.children.emplace_back(std::move(d));
  }
  if (item.effects.feather > 0) {
    XmlElement f("FeatherSetting");
    xml_set_attr(f, "Mode", "Standard");
    xml_set_attr(f, "Width", format_idml_number(item.effects.feather));
    t.children.emplace_back(std::move(f));
  }
  return t;
}

XmlElement text_wrap_preference_element(const Item& item) {
  XmlElement w("TextWrapPreference");
  xml_set_attr(w, "Inverse", spread_bool(item.wrap.invert));
  xml_set_attr(w, "ApplyToMasterPageOnly", "false");
  xml_set_attr(w, "TextWrapSide", idml_word(kItemWrapSideWords, item.wrap.side));
  xml_set_attr(w, "TextWrapMode", idml_word(kItemWrapModeWords, item.wrap.mode));
  XmlElement offset("TextWrapOffset");
  xml_set_attr(offset, "Top", format_idml_number(item.wrap.offsets[0]));
  xml_set_attr(offset, "Left", format_idml_number(item.wrap.offsets[1]));
  xml_set_attr(offset, "Bottom", format_idml_number(item.wrap.offsets[2]));
  xml_set_attr(offset, "Right", format_idml_number(item.wrap.offsets[3]));
  std::vector<XmlNode> props;
  props.emplace_back(std::move(offset));
  return std::move(attach_properties(w, std::move(props)));
}

std::optional<XmlElement> frame_fitting_option_element(const Graphic& g) {
  if (std::all_of(g.crop.begin(), g.crop.end(), [](double v) { return v == 0; }) &&
      g.autoFit == Fitting::None && g.fitAlign == 4)
    return std::nullopt;
  XmlElement f("FrameFittingOption");
  xml_set_attr(f, "AutoFit", spread_bool(g.autoFit != Fitting::None));
  xml_set_attr(f, "TopCrop", format_idml_number(g.crop[0]));
  xml_set_attr(f, "LeftCrop", format_idml_number(g.crop[1]));
  xml_set_attr(f, "BottomCrop", format_idml_number(g.crop[2]));
  xml_set_attr(f, "RightCrop", format_idml_number(g.crop[3]));
  xml_set_attr(f, "FittingOnEmptyFrame", idml_word(kItemFittingWords, g.autoFit));
  xml_set_attr(f, "FittingAlignment", idml_word(kItemAnchorWords, g.fitAlign));
  return f;
}

std::string link_resource_uri(const Asset& asset) {
  if (!asset.link) return "file:" + asset.name;
  const std::string& path = *asset.link;
  // The second character, counted in characters: a drive letter's colon.
  std::size_t second = std::string::npos;
  if (!path.empty()) {
    std::size_t i = 1;
    while (i < path.size() && (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80) ++i;
    second = i;
  }
  const bool drive = second < path.size() && path[second] == ':';
  if (path.find(':') != std::string::npos && path.front() != '/' && !drive) return path;
  std::string out = "file:";
  for (char ch : path) {
    if (ch == '\\') ch = '/';
    if (ch == ' ')
      out += "%20";
    else if (ch == '#')
      out += "%23";
    else if (ch == '%')
      out += "%25";
    else
      out += ch;
  }
  return out;
}

XmlElement write_link(IdmlExportContext& context, const Asset& asset, const Graphic& graphic) {
  // A kind the table does not list is written as a PNG, and counted when
  // the package does not hold the file that would tell it.
  const IdmlLinkKind* listed = idml_link_kind_of(asset.mime);
  const IdmlLinkKind& kind = listed ? *listed : kIdmlLinkKinds.front();
  XmlElement e{std::string(kind.element)};
  xml_set_attr(e, "Self", context.fresh_self());
  if (asset.pixels && graphic.size.first > 0 && graphic.size.second > 0)
    xml_set_attr(e, "ActualPpi",
                 format_idml_pair(asset.pixels->first * 72.0 / graphic.size.first,
                                  asset.pixels->second * 72.0 / graphic.size.second));
  xml_set_attr(e, "ItemTransform", format_item_transform(graphic.xf));
  const Bytes& bytes = *asset.bytes;
  const bool embed = !bytes.empty() && (context.embedImages || !asset.link);
  if (!listed && !embed) ++context.unlistedLinkKinds;
  std::vector<XmlNode> props;
  if (embed) {
    XmlElement contents("Contents");
    contents.children.emplace_back(XmlCData{
        base64_encode_wrapped(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))});
    props.emplace_back(std::move(contents));
  }
  XmlElement bounds("GraphicBounds");
  xml_set_attr(bounds, "Left", "0");
  xml_set_attr(bounds, "Top", "0");
  xml_set_attr(bounds, "Right", format_idml_number(graphic.size.first));
  xml_set_attr(bounds, "Bottom", format_idml_number(graphic.size.second));
  props.emplace_back(std::move(bounds));
  attach_properties(e, std::move(props));
  // The page of a multi-page file, counting from 1.
  if (asset.page > 0 || kind.element == "PDF") {
    XmlElement pdf("PDFAttribute");
    xml_set_attr_u64(pdf, "PageNumber", std::uint64_t{asset.page} + 1);
    e.children.emplace_back(std::move(pdf));
  }
  const std::string_view format = kind.format;
  XmlElement link("Link");
  xml_set_attr(link, "Self", context.fresh_self());
  xml_set_attr(link, "AssetURL", "$ID/");
  xml_set_attr(link, "AssetID", "$ID/");
  xml_set_attr(link, "LinkResourceURI", link_resource_uri(asset));
  xml_set_attr(link, "LinkResourceFormat", "$ID/" + std::string(format));
  xml_set_attr(link, "StoredState", embed ? "Embedded" : "Normal");
  xml_set_attr(link, "LinkClassID", "35906");
  xml_set_attr(link, "LinkClientID", "257");
  xml_set_attr(link, "LinkResourceModified", "false");
  xml_set_attr(link, "LinkObjectModified", "false");
  xml_set_attr(link, "ShowInUI", "true");
  xml_set_attr(link, "CanEmbed", "true");
  xml_set_attr(link, "CanUnembed", "true");
  xml_set_attr(link, "CanPackage", "true");
  xml_set_attr(link, "ImportPolicy", "NoAutoImport");
  xml_set_attr(link, "ExportPolicy", "NoAutoExport");
  e.children.emplace_back(std::move(link));
  return e;
}

std::string_view page_item_element_name(const Item& item) {
  static constexpr std::array<std::string_view, 6> kShapes{"Rectangle",   "Oval",    "Polygon",
                                                           "GraphicLine", "Polygon", "Rectangle"};
  const auto shape = static_cast<std::size_t>(item.shape);
  if (const auto* text = std::get_if<TextFrame>(&item.content)) {
    if (!text->options.path) return "TextFrame";
    return item.shape == Shape::Group ? "Polygon" : kShapes[shape];
  }
  if (std::holds_alternative<Group>(item.content) && item.shape == Shape::Group) return "Group";
  return kShapes[shape];
}

// The length of the item's outline: closing sides included, straight where
// both handles lie on their points.
double item_outline_length(const PathData& path) {
  auto near = [](Point a, Point b) { return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9; };
  double total = 0;
  for (const SubPath& sub : path.subpaths) {
    const auto& anchors = sub.anchors;
    const std::size_t n = anchors.size();
    if (n == 0) continue;
    const std::size_t segments = sub.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Anchor& a = anchors[i];
      const Anchor& b = anchors[(i + 1) % n];
      if (near(a.out, a.p) && near(b.in, b.p))
        total += std::hypot(b.p.x - a.p.x, b.p.y - a.p.y);
      else
        total += CubicBez{a.p, a.out, b.in, b.p}.arclen(0.001);
    }
  }
  return total;
}

XmlElement text_path_element(const Item& item, const TextFrame& text) {
  static constexpr std::array<std::string_view, 4> kAlign{"BaselineAlignment", "AscenderAlignment",
                                                          "DescenderAlignment", "CenterAlignment"};
  const PathType& path = *text.options.path;
  XmlElement t("TextPath");
  xml_set_attr(t, "Self", idml_uid(item.id) + "tp");
  xml_set_attr(t, "ParentStory", idml_uid(text.story));
  xml_set_attr(t, "PreviousTextFrame", "n");
  xml_set_attr(t, "NextTextFrame", "n");
  xml_set_attr(t, "PathEffect", "RainbowPathEffect");
  xml_set_attr(t, "PathAlignment", "CenterPathAlignment");
  xml_set_attr(t, "TextAlignment", idml_word(kAlign, path.align));
  xml_set_attr(t, "FlipPathEffect", path.flip ? "Flipped" : "NotFlipped");
  xml_set_attr(t, "StartBracket", format_idml_number(path.start));
  xml_set_attr(t, "EndBracket", format_idml_number(item_outline_length(item.path)));
  return t;
}

}  // namespace

void write_stroke_attributes(IdmlExportContext& context, XmlElement& e, const Stroke& stroke) {
  static constexpr std::array<std::string_view, 13> kTypes{"StrokeStyle/$ID/Solid",
                                                           "StrokeStyle/$ID/Dashed",
                                                           "StrokeStyle/$ID/Canned Dotted",
                                                           "StrokeStyle/$ID/ThickThin",
                                                           "StrokeStyle/$ID/ThinThick",
                                                           "StrokeStyle/$ID/ThinThin",
                                                           "StrokeStyle/$ID/ThickThick",
                                                           "StrokeStyle/$ID/ThinThickThin",
                                                           "StrokeStyle/$ID/ThickThinThick",
                                                           "StrokeStyle/$ID/Wavy",
                                                           "StrokeStyle/$ID/Straight Hash",
                                                           "StrokeStyle/$ID/Solid",
                                                           ""};
  static constexpr std::array<std::string_view, 3> kAlign{"CenterAlignment", "InsideAlignment",
                                                          "OutsideAlignment"};
  static constexpr std::array<std::string_view, 3> kCaps{"ButtEndCap", "RoundEndCap", "ProjectingEndCap"};
  static constexpr std::array<std::string_view, 3> kJoins{"MiterEndJoin", "RoundEndJoin", "BevelEndJoin"};
  static constexpr std::array<std::string_view, 12> kLineEnds{"None",
                                                              "SimpleWideArrowHead",
                                                              "SimpleArrowHead",
                                                              "TriangleArrowHead",
                                                              "TriangleWideArrowHead",
                                                              "BarbedArrowHead",
                                                              "CurvedArrowHead",
                                                              "CircleArrowHead",
                                                              "CircleSolidArrowHead",
                                                              "SquareArrowHead",
                                                              "SquareSolidArrowHead",
                                                              "BarArrowHead"};
  write_swatch_ref(context, e, "StrokeColor", stroke.swatch);
  // A weight of none or less draws nothing: the weight says so too. Under
  // no colour the weight is kept, for the day the stroke is given one.
  xml_set_attr(e, "StrokeWeight", stroke.weight > 0 ? format_idml_number(stroke.weight) : std::string("0"));
  xml_set_attr(e, "StrokeTint", spread_percent(stroke.tint));
  if (const auto* named = std::get_if<StrokeStyle>(&stroke.type))
    xml_set_attr(e, "StrokeType", "CustomStrokeStyle/" + escape_idml_name_part(named->name));
  else
    xml_set_attr(e, "StrokeType", kTypes[stroke.type.index()]);
  if (const auto* dashed = std::get_if<StrokeDashed>(&stroke.type); dashed && !dashed->pattern.empty()) {
    std::string lengths;
    for (double v : dashed->pattern) lengths += (lengths.empty() ? "" : " ") + format_idml_number(v);
    xml_set_attr(e, "StrokeDashAndGap", lengths);
  }
  xml_set_attr(e, "StrokeAlignment", idml_word(kAlign, stroke.align));
  xml_set_attr(e, "EndCap", idml_word(kCaps, stroke.cap));
  xml_set_attr(e, "EndJoin", idml_word(kJoins, stroke.join));
  xml_set_attr(e, "MiterLimit", format_idml_number(stroke.miterLimit));
  xml_set_attr(e, "LeftLineEnd", idml_word(kLineEnds, stroke.start));
  xml_set_attr(e, "RightLineEnd", idml_word(kLineEnds, stroke.end));
  write_swatch_ref(context, e, "GapColor", stroke.gapSwatch);
  xml_set_attr(e, "GapTint", spread_percent(stroke.gapTint));
  xml_set_attr(e, "OverprintStroke", spread_bool(stroke.overprint));
  xml_set_attr(e, "OverprintGap", spread_bool(stroke.gapOverprint));
}

XmlElement write_text_frame_preference(const TextFrameOptions& o) {
  static constexpr std::array<std::string_view, 5> kFirst{"AscentOffset", "CapHeight", "LeadingOffset",
                                                          "XHeight", "FixedHeight"};
  static constexpr std::array<std::string_view, 4> kVj{"TopAlign", "CenterAlign", "BottomAlign",
                                                       "JustifyAlign"};
  static constexpr std::array<std::string_view, 5> kAuto{"Off", "HeightOnly", "WidthOnly", "HeightAndWidth",
                                                         "HeightAndWidthProportionally"};
  static constexpr std::array<std::string_view, 9> kRef{
      "TopLeftPoint",     "TopCenterPoint",  "TopRightPoint",     "LeftCenterPoint", "CenterPoint",
      "RightCenterPoint", "BottomLeftPoint", "BottomCenterPoint", "BottomRightPoint"};
  XmlElement e("TextFramePreference");
  xml_set_attr_u32(e, "TextColumnCount", o.columns == 0 ? 1 : o.columns);
  xml_set_attr(e, "TextColumnGutter", format_idml_number(o.gutter));
  xml_set_attr(e, "UseFixedColumnWidth", spread_bool(o.columnsKind == ColumnsKind::FixedWidth));
  xml_set_attr(e, "UseFlexibleColumnWidth", spread_bool(o.columnsKind == ColumnsKind::FlexibleWidth));
  xml_set_attr(e, "VerticalBalanceColumns", spread_bool(o.balanceColumns));
  xml_set_attr(e, "FirstBaselineOffset", idml_word(kFirst, o.firstBaseline));
  xml_set_attr(e, "MinimumFirstBaselineOffset", format_idml_number(o.firstBaselineMin));
  xml_set_attr(e, "VerticalJustification", idml_word(kVj, o.verticalJustification));
  xml_set_attr(e, "VerticalThreshold", format_idml_number(o.vjParagraphSpacingLimit));
  xml_set_attr(e, "IgnoreWrap", spread_bool(o.ignoreWrap));
  xml_set_attr(e, "AutoSizingType", idml_word(kAuto, o.autoSize));
  xml_set_attr(e, "AutoSizingReferencePoint", idml_word(kRef, o.autoSizeRef));
  if (o.columnWidth > 0) xml_set_attr(e, "TextColumnFixedWidth", format_idml_number(o.columnWidth));
  XmlElement inset("InsetSpacing");
  xml_set_attr(inset, "type", "list");
  for (double v : o.inset) {
    XmlElement li("ListItem");
    xml_set_attr(li, "type", "unit");
    inset.children.emplace_back(xml_push_text(std::move(li), format_idml_number(v)));
  }
  std::vector<XmlNode> props;
  props.emplace_back(std::move(inset));
  return std::move(attach_properties(e, std::move(props)));
}

XmlElement write_page_item(IdmlExportContext& context, const Item& item, const Affine& transform) {
  const Document& doc = context.document();
  const std::string_view name = page_item_element_name(item);
  const bool is_group = name == "Group";
  const auto* text = std::get_if<TextFrame>(&item.content);
  const auto* graphic = std::get_if<Graphic>(&item.content);
  const auto* group = std::get_if<Group>(&item.content);
  XmlElement e{std::string(name)};
  xml_set_attr(e, "Self", idml_uid(item.id));
  if (!item.xmlTag.empty()) context.left_out(StoryKind::XmlTag);
  if (item.liveCaption) context.left_out(StoryKind::LiveCaption);
  if (text && !text->options.path) {
    xml_set_attr(e, "ParentStory", idml_uid(text->story));
    std::optional<Id> prev, next;
    if (auto it = context.frameLinks.find(item.id); it != context.frameLinks.end())
      std::tie(prev, next) = it->second;
    xml_set_attr(e, "PreviousTextFrame", prev ? idml_uid(*prev) : "n");
    xml_set_attr(e, "NextTextFrame", next ? idml_uid(*next) : "n");
  }
  if (text && text->options.path) e.children.emplace_back(text_path_element(item, *text));
  if (!is_group) xml_set_attr(e, "ContentType", text ? "TextType" : graphic ? "GraphicType" : "Unassigned");
  xml_set_attr(e, "Name", item.name.empty() ? "$ID/" : item.name);
  xml_set_attr(e, "ItemLayer", idml_uid(item.layer));
  xml_set_attr(e, "Visible", spread_bool(!item.hidden));
  xml_set_attr(e, "Locked", spread_bool(item.locked));
  xml_set_attr(e, "Nonprinting", spread_bool(item.nonprinting));
  // A style the document does not hold would be a reference to nothing.
  const bool known_style = context.styleIds.contains("ObjectStyle/" + item.objectStyle);
  xml_set_attr(e, "AppliedObjectStyle",
               context.style_id("ObjectStyle", kIdmlObjectStyleNames,
                                known_style ? std::string_view(item.objectStyle) : "[None]"));
  xml_set_attr(e, "ItemTransform", format_item_transform(transform));
  write_fill_attributes(e, context, item.fill);
  write_stroke_attributes(context, e, item.stroke);
  write_corner_attributes(e, item);

  const bool has_anchors = std::any_of(item.path.subpaths.begin(), item.path.subpaths.end(),
                                       [](const SubPath& s) { return !s.anchors.empty(); });
  if (!is_group && has_anchors) {
    XmlElement geometry("PathGeometry");
    for (const SubPath& sub : item.path.subpaths) {
      XmlElement gp("GeometryPathType");
      xml_set_attr(gp, "PathOpen", spread_bool(!sub.closed));
      XmlElement points("PathPointArray");
      for (const Anchor& a : sub.anchors) {
        XmlElement pt("PathPointType");
        xml_set_attr(pt, "Anchor", format_idml_pair(a.p.x, a.p.y));
        xml_set_attr(pt, "LeftDirection", format_idml_pair(a.in.x, a.in.y));
        xml_set_attr(pt, "RightDirection", format_idml_pair(a.out.x, a.out.y));
        points.children.emplace_back(std::move(pt));
      }
      gp.children.emplace_back(std::move(points));
      geometry.children.emplace_back(std::move(gp));
    }
    std::vector<XmlNode> props;
    props.emplace_back(std::move(geometry));
    attach_properties(e, std::move(props));
  }
  if (auto t = transparency_setting_element(context, item)) e.children.emplace_back(std::move(*t));
  if (!item.altText.empty() || item.exportOptions != ExportOptions{}) {
    // Alternative text and the tagged PDF, EPUB and HTML settings; an
    // alignment the package has no word for is kept in the label.
    const ExportOptions& o = item.exportOptions;
    XmlElement x("ObjectExportOption");
    xml_set_attr(x, "AltTextSourceType", item.altText.empty() ? "SourceXMLStructure" : "SourceCustom");
    xml_set_attr(x, "CustomAltText", item.altText);
    xml_set_attr(x, "ApplyTagType", o.artifact ? "TagArtifact" : "TagFromStructure");
    xml_set_attr(x, "PreserveAppearanceFromLayout",
                 o.rasterize ? "PreserveAppearanceRasterizeContainer" : "PreserveAppearanceDefault");
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kAlign{
        {{"left", "AlignLeft"}, {"center", "AlignCenter"}, {"right", "AlignRight"}}};
    const auto word =
        std::find_if(kAlign.begin(), kAlign.end(), [&](const auto& a) { return a.first == o.align; });
    xml_set_attr(x, "CustomImageAlignment", spread_bool(!o.align.empty()));
    if (word != kAlign.end()) xml_set_attr(x, "ImageAlignment", word->second);
    xml_set_attr(x, "UseImagePageBreak", spread_bool(o.pageBreakBefore));
    xml_set_attr(x, "ImagePageBreak", "PageBreakBefore");
    e.children.emplace_back(std::move(x));
    if (!o.align.empty() && word == kAlign.end())
      set_idml_label(e, kIdmlImageAlignmentKey, idml_exact_name_value(o.align));
  }
  const Effects& fx = item.effects;
  const std::array<bool, 7> unwritten{fx.innerShadow.on,    fx.outerGlow.on, fx.innerGlow.on,
                                      fx.bevel.on,          fx.satin.on,     fx.directionalFeather.on,
                                      fx.gradientFeather.on};
  for (std::size_t k = 0; k < unwritten.size(); ++k) context.unwrittenEffects[k] += unwritten[k] ? 1 : 0;
  if (text) {
    e.children.emplace_back(write_text_frame_preference(text->options));
    if (const auto& grid = text->options.baselineGrid) {
      XmlElement b("BaselineFrameGridOption");
      xml_set_attr(b, "UseCustomBaselineFrameGrid", "true");
      xml_set_attr(b, "StartingOffsetForBaselineFrameGrid", format_idml_number(grid->first));
      xml_set_attr(b, "BaselineFrameGridIncrement", format_idml_number(grid->second));
      e.children.emplace_back(std::move(b));
    }
  }
  e.children.emplace_back(text_wrap_preference_element(item));
  if (graphic) {
    if (auto f = frame_fitting_option_element(*graphic)) e.children.emplace_back(std::move(*f));
    if (auto it = doc.assets.find(graphic->asset); it != doc.assets.end())
      e.children.emplace_back(write_link(context, *it->second, *graphic));
  }
  if (group)
    for (const auto& member : group->items)
      e.children.emplace_back(write_page_item(context, *member, member->xf));
  return e;
}

XmlElement write_spread(IdmlExportContext& context, const Spread& spread, bool parent,
                        std::uint64_t first_page) {
  const Document& doc = context.document();
  const auto& pages = spread.pages;
  double h = 0, left = 0, right = 0, s = 0;
  if (!pages.empty()) {
    left = pages.front().x;
    right = pages.front().x + pages.front().width;
    for (const Page& p : pages) {
      h = std::max(h, 0.5 * p.height);
      left = std::min(left, p.x);
      right = std::max(right, p.x + p.width);
    }
    s = (left + right) * 0.5;
    if (doc.settings.facingPages) {
      auto first_right =
          std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.side == PageSide::Right; });
      auto last_left =
          std::find_if(pages.rbegin(), pages.rend(), [](const Page& p) { return p.side == PageSide::Left; });
      if (first_right != pages.end())
        s = first_right->x;
      else if (last_left != pages.rend())
        s = last_left->x + last_left->width;
    }
  }
  XmlElement e("Spread");
  xml_set_attr(e, "Self", idml_uid(spread.id));
  if (parent && spread.parent) {
    xml_set_attr(e, "Name", spread.parent->prefix + "-" + spread.parent->name);
    xml_set_attr(e, "NamePrefix", spread.parent->prefix);
    xml_set_attr(e, "BaseName", spread.parent->name);
  }
  xml_set_attr(
      e, "ShowMasterItems",
      spread_bool(std::all_of(pages.begin(), pages.end(), [](const Page& p) { return p.showParentItems; })));
  xml_set_attr_u64(e, "PageCount", pages.size());
  if (!parent) {
    xml_set_attr_u64(e, "BindingLocation", std::count_if(pages.begin(), pages.end(), [](const Page& p) {
                       return p.side == PageSide::Left;
                     }));
    xml_set_attr(e, "AllowPageShuffle", spread_bool(spread.allowShuffle));
  }
  // The spread's transition is the first its pages hold; each page's own is
  // kept in its label.
  const auto shown = std::find_if(pages.begin(), pages.end(), [](const Page& p) { return p.transition; });
  if (shown != pages.end()) {
    const PageTransition& t = *shown->transition;
    xml_set_attr(e, "PageTransitionType", idml_word(kIdmlTransitionWords, t.kind));
    xml_set_attr(e, "PageTransitionDirection", t.horizontal ? "Horizontal" : "Vertical");
    xml_set_attr(e, "PageTransitionDuration", idml_transition_duration_word(t.duration));
  }
  xml_set_attr(e, "ItemTransform", "1 0 0 1 0 0");
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const Page& page = pages[k];
    XmlElement p("Page");
    xml_set_attr(p, "Self", idml_uid(page.id));
    if (parent)
      xml_set_attr(p, "Name", spread.parent ? spread.parent->prefix : "");
    else
      xml_set_attr(p, "Name", section_page_label(doc, first_page + k));
    std::string applied = "n";
    if (!parent && page.parent) applied = idml_uid(*page.parent);
    if (parent && spread.parent && spread.parent->basedOn) applied = idml_uid(*spread.parent->basedOn);
    xml_set_attr(p, "AppliedMaster", applied);
    // The parent items this page overrides, so that a reader does not draw
    // both the parent item and its copy.
    std::vector<std::string> overrides;
    overrides.reserve(page.overridden.size());
    for (Id id : page.overridden) overrides.push_back(idml_uid(id));
    xml_set_attr(p, "OverrideList", idml_reference_list(overrides));
    xml_set_attr(p, "GeometricBounds", "0 0 " + format_idml_pair(page.height, page.width));
    xml_set_attr(p, "ItemTransform", "1 0 0 1 " + format_idml_pair(page.x - s, 0.0 - h));
    if (page.liquid != LiquidRule::Off)
      xml_set_attr(p, "LayoutRule", idml_word(kIdmlLayoutRuleWords, page.liquid));
    if (page.viewRotation != 0) set_idml_label(p, kIdmlViewRotationKey, std::to_string(page.viewRotation));
    if (page.transition)
      set_idml_label(p, kIdmlTransitionKey, json::to_compact(json::to_value(*page.transition)));
    p.children.emplace_back(write_margin_preference(page));
    e.children.emplace_back(std::move(p));
  }
  // Ruler guides, by the page whose list holds them; a guide's location is
  // in the rulers of the spread (from its left edge, and from the pages' top).
  for (std::size_t k = 0; k < pages.size(); ++k)
    for (const Guide& guide : pages[k].guides) {
      XmlElement g("Guide");
      xml_set_attr(g, "Self", context.fresh_self());
      xml_set_attr(g, "Orientation", guide.orientation == Orientation::Vertical ? "Vertical" : "Horizontal");
      xml_set_attr(g, "Location", format_idml_number(guide.position));
      xml_set_attr(g, "FitToPage", spread_bool(!guide.spread));
      xml_set_attr(g, "Locked", spread_bool(guide.locked));
      if (guide.layer) xml_set_attr(g, "ItemLayer", idml_uid(*guide.layer));
      xml_set_attr_u64(g, "PageIndex", k);
      xml_set_attr(g, "GuideType", guide.liquid ? "LiquidGuide" : "Ruler");
      e.children.emplace_back(std::move(g));
    }
  for (const auto& item : spread.items) {
    Affine xf = item->xf;
    xf.e -= s;
    xf.f -= h;
    e.children.emplace_back(write_page_item(context, *item, xf));
  }
  return e;
}

}  // namespace pm
