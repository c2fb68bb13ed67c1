// The preference elements of an IDML package into the document settings
// and the page defaults.

#include <algorithm>
#include <cmath>

#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/import_context.h"

namespace pm {

namespace {

// Below 1 (and NaN) gives 1, above the 32-bit range its largest value.
std::uint32_t idml_count_at_least_one(double v) {
  if (!(v >= 1)) return 1;
  if (v > 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

void set_number(const XmlElement& e, std::string_view name, double& field) {
  if (auto v = xml_attr_f64(e, name)) field = *v;
}

void set_bool(const XmlElement& e, std::string_view name, bool& field) {
  if (auto v = xml_attr_bool(e, name)) field = *v;
}

void read_text_preference(DocSettings& s, const XmlElement& e) {
  set_number(e, "SuperscriptSize", s.advancedType.superscriptSize);
  set_number(e, "SuperscriptPosition", s.advancedType.superscriptPosition);
  set_number(e, "SubscriptSize", s.advancedType.subscriptSize);
  set_number(e, "SubscriptPosition", s.advancedType.subscriptPosition);
}

void read_view_preference(DocSettings& s, const XmlElement& e) {
  if (auto u = find_xml_attribute(e, "HorizontalMeasurementUnits")) s.horizontalUnits = unit_from_idml(*u);
  if (auto u = find_xml_attribute(e, "VerticalMeasurementUnits")) s.verticalUnits = unit_from_idml(*u);
  set_number(e, "CursorKeyIncrement", s.keyboardIncrement);
}

// A grid colour given as a list of red, green and blue; a colour word of
// the interface, or a list of another length, keeps the colour.
void set_grid_color(const XmlElement& e, std::string_view name, ScreenColor& color) {
  const XmlElement* prop = xml_child(e, name);
  if (!prop || find_xml_attribute(*prop, "type") != "list") return;
  const auto v = read_list_item_numbers(prop->children, "ListItem");
  if (v.size() != 3) return;
  for (std::size_t i = 0; i < 3; ++i)
    color[i] = static_cast<std::uint8_t>(std::clamp(std::isnan(v[i]) ? 0.0 : v[i], 0.0, 255.0));
}

void read_grid_preference(DocSettings& s, const XmlElement& e) {
  set_number(e, "BaselineStart", s.baselineGrid.start);
  set_number(e, "BaselineDivision", s.baselineGrid.increment);
  if (auto v = xml_attr_f64(e, "BaselineViewThreshold")) s.baselineGrid.viewThreshold = *v / 100;
  if (auto v = find_xml_attribute(e, "BaselineGridRelativeOption"))
    s.baselineGrid.relativeTo =
        v->find("Margin") != std::string_view::npos ? GridRelative::TopMargin : GridRelative::TopOfPage;
  set_number(e, "HorizontalGridlineDivision", s.grid.horizontal);
  set_number(e, "VerticalGridlineDivision", s.grid.vertical);
  if (auto v = xml_attr_f64(e, "HorizontalGridSubdivision"))
    s.grid.subdivisions = idml_count_at_least_one(*v);
  set_bool(e, "GridsInBack", s.grid.inBack);
  set_grid_color(e, "GridColor", s.grid.color);
  set_grid_color(e, "BaselineColor", s.baselineGrid.color);
}

void read_document_preference(DocSettings& s, const XmlElement& e) {
  if (auto v = find_xml_attribute(e, "OverprintBlack")) s.overprintBlack = *v != "false";
  // A page needs a size: a width or height of 0 or below keeps the default.
  if (auto v = xml_attr_f64(e, "PageWidth"); v && *v > 0) s.pageWidth = *v;
  if (auto v = xml_attr_f64(e, "PageHeight"); v && *v > 0) s.pageHeight = *v;
  set_bool(e, "FacingPages", s.facingPages);
  if (auto v = find_xml_attribute(e, "PageBinding")) s.rightToLeftBinding = *v == "RightToLeft";
  set_number(e, "DocumentBleedTopOffset", s.bleed[0]);
  set_number(e, "DocumentBleedBottomOffset", s.bleed[1]);
  set_number(e, "DocumentBleedInsideOrLeftOffset", s.bleed[2]);
  set_number(e, "DocumentBleedOutsideOrRightOffset", s.bleed[3]);
  set_number(e, "SlugTopOffset", s.slug[0]);
  set_number(e, "SlugBottomOffset", s.slug[1]);
  set_number(e, "SlugInsideOrLeftOffset", s.slug[2]);
  set_number(e, "SlugRightOrOutsideOffset", s.slug[3]);
  if (auto v = find_xml_attribute(e, "Intent"))
    s.intent = *v == "WebIntent" ? Intent::Web : *v == "MobileIntent" ? Intent::Mobile : Intent::Print;
  set_bool(e, "CreatePrimaryTextFrame", s.primaryTextFrame);
}

std::pair<Margins, Columns> read_margin_preference(const XmlElement& e) {
  Margins m{36, 36, 36, 36};
  set_number(e, "Top", m.top);
  set_number(e, "Bottom", m.bottom);
  set_number(e, "Left", m.inside);
  set_number(e, "Right", m.outside);
  Columns c;
  if (auto v = xml_attr_f64(e, "ColumnCount")) c.count = idml_count_at_least_one(*v);
  set_number(e, "ColumnGutter", c.gutter);
  return {m, c};
}

void read_pasteboard_preference(DocSettings& s, const XmlElement& e) {
  const auto v = parse_number_list(find_xml_attribute(e, "PasteboardMargins").value_or(""));
  if (v.size() == 2 && v[0] >= 0 && v[1] >= 0) s.pasteboard = {v[0], v[1]};
}

}  // namespace

void import_preferences(IdmlImportContext& ctx, IdmlElements elements) {
  DocSettings& s = ctx.settings;
  for (const XmlElement& e : elements) {
    const std::string_view local = xml_local_name(e.name);
    if (local == "TextPreference") {
      read_text_preference(s, e);
    } else if (local == "ViewPreference") {
      read_view_preference(s, e);
    } else if (local == "GridPreference") {
      read_grid_preference(s, e);
    } else if (local == "DocumentPreference") {
      read_document_preference(s, e);
    } else if (local == "MarginPreference") {
      ctx.pageDefaults = read_margin_preference(e);
    } else if (local == "PasteboardPreference") {
      read_pasteboard_preference(s, e);
    } else if (local == "TransparencyPreference") {
      if (auto v = find_xml_attribute(e, "BlendingSpace"))
        s.blendSpace = *v == "RGB" ? BlendSpace::Rgb : BlendSpace::Cmyk;
    }
  }
}

}  // namespace pm
