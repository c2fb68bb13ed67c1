// The resource parts of a package: graphic resources (colours, inks, tints,
// gradients, stroke styles), fonts and preferences; and the margin
// preference every page carries.

#include <cmath>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

std::string_view res_bool(bool b) { return b ? "true" : "false"; }

// Fractions are 32-bit in the model: widened first, so 0.3 gives 30.000001192.
std::string res_percent(float f) { return format_idml_number(static_cast<double>(f) * 100); }

void write_color_element(XmlElement& parent, std::string_view self, std::string_view name,
                         std::string_view model, const Color& color, std::string_view override_word,
                         bool editable, bool removable, bool visible) {
  XmlElement e("Color");
  std::string space, value;
  auto join = [&](std::initializer_list<double> values, double scale) {
    for (double v : values) {
      if (!value.empty()) value += ' ';
      value += format_idml_number(v * scale);
    }
  };
  if (const auto* rgb = std::get_if<Rgb>(&color)) {
    space = "RGB";
    join({rgb->r, rgb->g, rgb->b}, 255);
  } else if (const auto* cmyk = std::get_if<Cmyk>(&color)) {
    space = "CMYK";
    join({cmyk->c, cmyk->m, cmyk->y, cmyk->k}, 100);
  } else {
    space = "CMYK";
    value = "0 0 0 ";
    value += format_idml_number(static_cast<double>(std::get<Gray>(color).k) * 100);
  }
  xml_set_attr(e, "Self", self);
  xml_set_attr(e, "Model", model);
  xml_set_attr(e, "Space", space);
  xml_set_attr(e, "ColorValue", value);
  xml_set_attr(e, "ColorOverride", override_word);
  xml_set_attr(e, "AlternateSpace", "NoAlternateColor");
  xml_set_attr(e, "AlternateColorValue", "");
  xml_set_attr(e, "Name", name);
  xml_set_attr(e, "ColorEditable", res_bool(editable));
  xml_set_attr(e, "ColorRemovable", res_bool(removable));
  xml_set_attr(e, "Visible", res_bool(visible));
  xml_set_attr(e, "SwatchCreatorID", "7937");
  parent.children.emplace_back(std::move(e));
}

bool graphic_same_color(const Color& a, const Color& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<Rgb>(&a)) {
    const auto& y = std::get<Rgb>(b);
    return x->r == y.r && x->g == y.g && x->b == y.b;
  }
  if (const auto* x = std::get_if<Cmyk>(&a)) {
    const auto& y = std::get<Cmyk>(b);
    return x->c == y.c && x->m == y.m && x->y == y.y && x->k == y.k;
  }
  return std::get<Gray>(a).k == std::get<Gray>(b).k;
}

// A grid's screen colour as the list of its red, green and blue, which is
// exactly the colour (the interface's colour words are not all known here).
XmlElement grid_color_property(std::string_view name, const ScreenColor& color) {
  XmlElement e{std::string(name)};
  xml_set_attr(e, "type", "list");
  for (std::uint8_t v : color) {
    XmlElement li("ListItem");
    xml_set_attr(li, "type", "double");
    e.children.emplace_back(xml_push_text(std::move(li), format_idml_number(v)));
  }
  return e;
}

std::string graphic_join_numbers(const std::vector<double>& values) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ' ';
    out += format_idml_number(v);
  }
  return out;
}

}  // namespace

XmlElement write_graphic_resources(IdmlExportContext& context) {
  const Document& doc = context.document();
  XmlElement colors("c"), inks("i"), tints("t"), gradients("g");
  std::vector<std::pair<Color, std::string>> matches;

  Color paper = Cmyk{0, 0, 0, 0};
  for (const Swatch& s : doc.swatches) {
    if (s.name != "[Paper]") continue;
    if (const auto* p = std::get_if<SwatchPaper>(&s.value)) {
      paper = p->color;
      if (const auto* rgb = std::get_if<Rgb>(&paper); rgb && rgb->r == 1 && rgb->g == 1 && rgb->b == 1)
        paper = Cmyk{0, 0, 0, 0};
    }
    break;
  }
  write_color_element(colors, "Color/Black", "Black", "Process", Cmyk{0, 0, 0, 1}, "Specialblack", false,
                      false, true);
  write_color_element(colors, "Color/Paper", "Paper", "Process", paper, "Specialpaper", true, false, true);
  // A paper of CMYK 0/0/0/0 of the user's own, not white written so.
  if (const auto* cmyk = std::get_if<Cmyk>(&paper); cmyk && *cmyk == Cmyk{})
    for (const Swatch& s : doc.swatches)
      if (const auto* p = s.name == "[Paper]" ? std::get_if<SwatchPaper>(&s.value) : nullptr;
          p && std::holds_alternative<Cmyk>(p->color))
        set_idml_label(std::get<XmlElement>(colors.children.back().value), kIdmlPaperAsWrittenKey, "true");
  write_color_element(colors, "Color/Registration", "Registration", "Registration", Cmyk{1, 1, 1, 1},
                      "Specialregistration", false, false, true);

  struct ProcessInk {
    std::string_view name, angle, density, trap;
  };
  for (const ProcessInk& ink :
       {ProcessInk{"Process Cyan", "75", "0.61", "1"}, ProcessInk{"Process Magenta", "15", "0.76", "2"},
        ProcessInk{"Process Yellow", "0", "0.16", "3"}, ProcessInk{"Process Black", "45", "1.7", "4"}}) {
    XmlElement e("Ink");
    xml_set_attr(e, "Self", "Ink/$ID/" + std::string(ink.name));
    xml_set_attr(e, "Name", "$ID/" + std::string(ink.name));
    xml_set_attr(e, "Angle", ink.angle);
    xml_set_attr(e, "ConvertToProcess", "false");
    xml_set_attr(e, "Frequency", "70");
    xml_set_attr(e, "NeutralDensity", ink.density);
    xml_set_attr(e, "PrintInk", "true");
    xml_set_attr(e, "TrapOrder", ink.trap);
    xml_set_attr(e, "InkType", "Normal");
    inks.children.emplace_back(std::move(e));
  }

  for (const Swatch& s : doc.swatches) {
    if (s.name == "[Black]") continue;
    const std::string id = idml_swatch_id(context, s.name);
    if (const auto* c = std::get_if<SwatchColor>(&s.value)) {
      const bool spot = c->color_type == ColorType::Spot;
      write_color_element(colors, id, s.name, spot ? "Spot" : "Process", c->color, "Normal", true, true,
                          true);
      keep_exact_name(std::get<XmlElement>(colors.children.back().value), s.name, s.name);
      matches.emplace_back(c->color, id);
      if (!spot) continue;
      XmlElement e("Ink");
      for (const auto& [from, to] : doc.inks.aliases)
        if (from == s.name) {
          xml_set_attr(e, "AliasInkName", to);
          break;
        }
      xml_set_attr(e, "Self", "Ink/" + escape_idml_name_part(s.name));
      xml_set_attr(e, "Name", s.name);
      xml_set_attr(e, "Angle", "45");
      bool to_process = doc.inks.allToProcess;
      for (const auto& n : doc.inks.toProcess) to_process = to_process || n == s.name;
      xml_set_attr(e, "ConvertToProcess", res_bool(to_process));
      xml_set_attr(e, "Frequency", "70");
      xml_set_attr(e, "NeutralDensity", "0.5");
      xml_set_attr(e, "PrintInk", "true");
      xml_set_attr_u64(e, "TrapOrder", inks.children.size() + 1);
      xml_set_attr(e, "InkType", "Normal");
      inks.children.emplace_back(std::move(e));
    } else if (const auto* t = std::get_if<SwatchTint>(&s.value)) {
      XmlElement e("Tint");
      xml_set_attr(e, "Self", id);
      xml_set_attr(e, "TintValue", res_percent(t->tint));
      xml_set_attr(e, "BaseColor", idml_swatch_id(context, t->base));
      xml_set_attr(e, "Name", s.name);
      xml_set_attr(e, "ColorOverride", "Normal");
      xml_set_attr(e, "AlternateSpace", "NoAlternateColor");
      xml_set_attr(e, "AlternateColorValue", "");
      xml_set_attr(e, "ColorEditable", "true");
      xml_set_attr(e, "ColorRemovable", "true");
      xml_set_attr(e, "Visible", "true");
      xml_set_attr(e, "SwatchCreatorID", "7937");
      keep_exact_name(e, s.name, s.name);
      tints.children.emplace_back(std::move(e));
    }
  }

  std::unordered_set<std::string> stop_prefixes;
  for (const Swatch& s : doc.swatches) {
    const auto* g = std::get_if<SwatchGradient>(&s.value);
    if (!g) continue;
    const std::string id = idml_swatch_id(context, s.name);
    XmlElement e("Gradient");
    xml_set_attr(e, "Self", id);
    xml_set_attr(e, "Type", g->gradient.kind == GradientKind::Radial ? "Radial" : "Linear");
    xml_set_attr(e, "Name", s.name);
    xml_set_attr(e, "ColorEditable", "true");
    xml_set_attr(e, "ColorRemovable", "true");
    xml_set_attr(e, "Visible", "true");
    xml_set_attr(e, "SwatchCreatorID", "7937");
    keep_exact_name(e, s.name, s.name);
    // "Sky Blue" and "Sky/Blue" flatten alike: a repeat gets a number.
    std::string prefix = id;
    for (char& ch : prefix)
      if (ch == ' ' || ch == '/') ch = '_';
    if (!stop_prefixes.insert(prefix).second) {
      for (std::uint64_t n = 2;; ++n)
        if (stop_prefixes.insert(prefix + "_" + std::to_string(n)).second) {
          prefix += "_" + std::to_string(n);
          break;
        }
    }
    const auto& stops = g->gradient.stops;
    for (std::size_t k = 0; k < stops.size(); ++k) {
      std::string color_id;
      for (const auto& [c, cid] : matches)
        if (graphic_same_color(c, stops[k].color)) {
          color_id = cid;
          break;
        }
      if (color_id.empty()) {
        color_id = "Color/" + context.fresh_self();
        write_color_element(colors, color_id, "$ID/", "Process", stops[k].color, "Normal", true, true, false);
        matches.emplace_back(stops[k].color, color_id);
      }
      XmlElement stop("GradientStop");
      xml_set_attr(stop, "Self", prefix + "GradientStop" + std::to_string(k));
      xml_set_attr(stop, "StopColor", color_id);
      xml_set_attr(stop, "Location", res_percent(stops[k].offset));
      if (k > 0) xml_set_attr(stop, "Midpoint", res_percent(stops[k - 1].midpoint));
      e.children.emplace_back(std::move(stop));
    }
    gradients.children.emplace_back(std::move(e));
  }

  XmlElement root = write_idml_part_root("Graphic");
  for (XmlElement* list : {&colors, &inks, &tints})
    for (auto& n : list->children) root.children.push_back(std::move(n));
  XmlElement none("Swatch");
  xml_set_attr(none, "Self", "Swatch/None");
  xml_set_attr(none, "Name", "None");
  xml_set_attr(none, "ColorEditable", "false");
  xml_set_attr(none, "ColorRemovable", "false");
  xml_set_attr(none, "Visible", "true");
  xml_set_attr(none, "SwatchCreatorID", "7937");
  root.children.emplace_back(std::move(none));
  for (auto& n : gradients.children) root.children.push_back(std::move(n));

  for (std::size_t g = 0; g < doc.colorGroups.size(); ++g) {
    const ColorGroup& group = doc.colorGroups[g];
    XmlElement e("ColorGroup");
    xml_set_attr(e, "Self", context.unique_self("ColorGroup/" + escape_idml_name_part(group.name)));
    xml_set_attr(e, "Name", group.name);
    xml_set_attr(e, "IsRootColorGroup", "false");
    keep_exact_name(e, group.name, group.name);
    for (std::size_t m = 0; m < group.swatches.size(); ++m) {
      auto it = context.swatchIds.find(group.swatches[m]);
      if (it == context.swatchIds.end()) continue;
      XmlElement member("ColorGroupSwatch");
      xml_set_attr(member, "Self", "u" + std::to_string(g) + "ColorGroupSwatch" + std::to_string(m));
      xml_set_attr(member, "SwatchItemRef", it->second);
      e.children.emplace_back(std::move(member));
    }
    root.children.emplace_back(std::move(e));
  }

  for (const StrokeStyleDef& def : doc.strokeStyles) {
    XmlElement e;
    if (const auto* dashed = std::get_if<StrokeDashed>(&def.kind)) {
      e.name = "DashedStrokeStyle";
      xml_set_attr(e, "DashArray", graphic_join_numbers(dashed->pattern));
    } else if (std::holds_alternative<StrokeDotted>(def.kind)) {
      e.name = "DottedStrokeStyle";
      xml_set_attr(e, "DotArray", "0 200");
    } else if (const auto* stripes = std::get_if<StrokeStripes>(&def.kind)) {
      e.name = "StripedStrokeStyle";
      std::vector<double> values;
      for (const auto& [start, width] : stripes->bands) {
        values.push_back(start * 100);
        values.push_back((start + width) * 100);
      }
      xml_set_attr(e, "StripeArray", graphic_join_numbers(values));
    } else {
      continue;
    }
    xml_set_attr(e, "Self", "CustomStrokeStyle/" + escape_idml_name_part(def.name));
    xml_set_attr(e, "Name", def.name);
    keep_exact_name(e, def.name, def.name);
    root.children.emplace_back(std::move(e));
  }
  for (std::string_view name :
       {"Triple_Stroke", "ThickThinThick", "ThinThickThin", "ThickThick", "ThickThin", "ThinThick",
        "ThinThin", "Japanese Dots", "White Diamond", "Left Slant Hash", "Right Slant Hash", "Straight Hash",
        "Wavy", "Canned Dotted", "Canned Dashed 3x2", "Canned Dashed 4x4", "Dashed", "Solid"}) {
    XmlElement e("StrokeStyle");
    xml_set_attr(e, "Self", "StrokeStyle/$ID/" + std::string(name));
    xml_set_attr(e, "Name", "$ID/" + std::string(name));
    root.children.emplace_back(std::move(e));
  }
  return root;
}

XmlElement write_fonts(IdmlExportContext& context) {
  const Document& doc = context.document();
  XmlElement root = write_idml_part_root("Fonts");
  for (const CompositeFont& font : doc.styles->compositeFonts) {
    XmlElement e("CompositeFont");
    const std::string escaped = escape_idml_name_part(font.name);
    xml_set_attr(e, "Self", "CompositeFont/" + escaped);
    xml_set_attr(e, "Name", font.name);
    keep_exact_name(e, font.name, font.name, unescape_idml_name(font.name) == font.name);
    for (std::size_t i = 0; i < font.entries.size(); ++i) {
      const CompositeFontEntry& entry = font.entries[i];
      context.fonts[entry.family].insert(entry.style);
      XmlElement x("CompositeFontEntry");
      xml_set_attr(x, "Self", "pmComposite" + escaped + "_" + std::to_string(i));
      xml_set_attr(x, "Name", entry.name);
      xml_set_attr(x, "CustomCharacters", entry.characters);
      xml_set_attr(x, "FontStyle", entry.style);
      xml_set_attr(x, "RelativeSize", format_idml_number(entry.relativeSize * 100));
      xml_set_attr(x, "HorizontalScale", format_idml_number(entry.horizontalScale * 100));
      xml_set_attr(x, "VerticalScale", format_idml_number(entry.verticalScale * 100));
      xml_set_attr(x, "BaselineShift", format_idml_number(entry.baselineShift * 100));
      xml_set_attr(x, "ScaleOption", res_bool(entry.scaleOption));
      XmlElement applied("AppliedFont");
      xml_set_attr(applied, "type", "string");
      std::vector<XmlNode> props;
      props.emplace_back(xml_push_text_str(std::move(applied), entry.family));
      attach_properties(x, std::move(props));
      e.children.emplace_back(std::move(x));
    }
    root.children.emplace_back(std::move(e));
  }
  IdmlFontUsage usage = std::exchange(context.fonts, {});
  auto no_blanks = [](std::string_view s) {
    std::string out;
    for (char ch : s)
      if (ch != ' ') out += ch;
    return out;
  };
  for (const auto& [family, styles] : usage) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "di%llx", static_cast<unsigned long long>(context.fresh_id()));
    const std::string famself = buf;
    XmlElement fam("FontFamily");
    xml_set_attr(fam, "Self", famself);
    xml_set_attr(fam, "Name", family);
    for (const std::string& style : styles) {
      const std::string full = family + " " + style;
      XmlElement f("Font");
      xml_set_attr(f, "Self", famself + "Fontn" + full);
      xml_set_attr(f, "FontFamily", family);
      xml_set_attr(f, "Name", full);
      xml_set_attr(f, "PostScriptName", "$ID/" + no_blanks(family) + "-" + no_blanks(style));
      xml_set_attr(f, "Status", "NotAvailable");
      xml_set_attr(f, "FontStyleName", style);
      xml_set_attr(f, "FontType", "OpenTypeTT");
      xml_set_attr(f, "WritingScript", "0");
      xml_set_attr(f, "FullName", full);
      xml_set_attr(f, "FullNameNative", full);
      xml_set_attr(f, "FontStyleNameNative", style);
      xml_set_attr(f, "PlatformName", "$ID/");
      xml_set_attr(f, "Version", "$ID/");
      xml_set_attr(f, "TypekitID", "$ID/");
      fam.children.emplace_back(std::move(f));
    }
    root.children.emplace_back(std::move(fam));
  }
  return root;
}

XmlElement write_margin_preference(const Page& page) {
  const std::uint32_t n = page.columns.count == 0 ? 1 : page.columns.count;
  const double g = page.columns.gutter;
  const bool left_page = page.side == PageSide::Left;
  const double margin_left = left_page ? page.margins.outside : page.margins.inside;
  const double margin_right = left_page ? page.margins.inside : page.margins.outside;
  const double left = page.x + margin_left;
  const double right = page.x + page.width - margin_right;
  const double area = std::max(right, left) - left;
  double w = (area - (n - 1) * g) / n;
  if (!(w >= 0)) w = 0;
  std::string positions;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double start = i * (w + g);
    if (!positions.empty()) positions += ' ';
    positions += format_idml_pair(start, start + w);
  }
  XmlElement e("MarginPreference");
  xml_set_attr_u32(e, "ColumnCount", n);
  xml_set_attr(e, "ColumnGutter", format_idml_number(g));
  xml_set_attr(e, "Top", format_idml_number(page.margins.top));
  xml_set_attr(e, "Bottom", format_idml_number(page.margins.bottom));
  xml_set_attr(e, "Left", format_idml_number(page.margins.inside));
  xml_set_attr(e, "Right", format_idml_number(page.margins.outside));
  xml_set_attr(e, "ColumnDirection", "Horizontal");
  xml_set_attr(e, "ColumnsPositions", positions);
  return e;
}

XmlElement write_preferences(IdmlExportContext& context) {
  const Document& doc = context.document();
  const DocSettings& s = doc.settings;
  XmlElement root = write_idml_part_root("Preferences");
  auto uniform = [](const EdgeSet& e) { return e[0] == e[1] && e[1] == e[2] && e[2] == e[3]; };
  XmlElement dp("DocumentPreference");
  xml_set_attr(dp, "PageHeight", format_idml_number(s.pageHeight));
  xml_set_attr(dp, "PageWidth", format_idml_number(s.pageWidth));
  xml_set_attr(dp, "PagesPerDocument", "1");
  xml_set_attr(dp, "FacingPages", res_bool(s.facingPages));
  xml_set_attr(dp, "DocumentBleedTopOffset", format_idml_number(s.bleed[0]));
  xml_set_attr(dp, "DocumentBleedBottomOffset", format_idml_number(s.bleed[1]));
  xml_set_attr(dp, "DocumentBleedInsideOrLeftOffset", format_idml_number(s.bleed[2]));
  xml_set_attr(dp, "DocumentBleedOutsideOrRightOffset", format_idml_number(s.bleed[3]));
  xml_set_attr(dp, "DocumentBleedUniformSize", res_bool(uniform(s.bleed)));
  xml_set_attr(dp, "SlugTopOffset", format_idml_number(s.slug[0]));
  xml_set_attr(dp, "SlugBottomOffset", format_idml_number(s.slug[1]));
  xml_set_attr(dp, "SlugInsideOrLeftOffset", format_idml_number(s.slug[2]));
  xml_set_attr(dp, "SlugRightOrOutsideOffset", format_idml_number(s.slug[3]));
  xml_set_attr(dp, "DocumentSlugUniformSize", res_bool(uniform(s.slug)));
  xml_set_attr(dp, "PreserveLayoutWhenShuffling", "true");
  xml_set_attr(dp, "AllowPageShuffle", "true");
  xml_set_attr(dp, "OverprintBlack", res_bool(s.overprintBlack));
  xml_set_attr(dp, "PageBinding", s.rightToLeftBinding ? "RightToLeft" : "LeftToRight");
  xml_set_attr(dp, "ColumnDirection", "Horizontal");
  xml_set_attr(dp, "Intent",
               s.intent == Intent::Web      ? "WebIntent"
               : s.intent == Intent::Mobile ? "MobileIntent"
                                            : "PrintIntent");
  xml_set_attr(dp, "CreatePrimaryTextFrame", res_bool(s.primaryTextFrame));
  xml_set_attr(dp, "ColumnGuideLocked", "true");
  xml_set_attr(dp, "MasterTextFrame", res_bool(s.primaryTextFrame));
  xml_set_attr(dp, "SnippetImportUsesOriginalLocation", "false");
  root.children.emplace_back(std::move(dp));

  const Page* reference = nullptr;
  if (!doc.parents.empty() && !doc.parents.front()->pages.empty())
    reference = &doc.parents.front()->pages.front();
  for (const auto& spread : doc.spreads)
    if (!reference && !spread->pages.empty()) reference = &spread->pages.front();
  if (reference) root.children.emplace_back(write_margin_preference(*reference));

  static constexpr std::array<std::string_view, kUnitCount> kUnitWords{
      "Points", "Picas", "Inches", "InchesDecimal", "Millimeters", "Centimeters", "Ciceros", "Agates",
      "Pixels", "U",     "Ha"};
  XmlElement view("ViewPreference");
  xml_set_attr(view, "HorizontalMeasurementUnits",
               kUnitWords[static_cast<std::size_t>(s.horizontalUnits) % kUnitCount]);
  xml_set_attr(view, "VerticalMeasurementUnits",
               kUnitWords[static_cast<std::size_t>(s.verticalUnits) % kUnitCount]);
  xml_set_attr(view, "RulerOrigin", "SpreadOrigin");
  xml_set_attr(view, "CursorKeyIncrement", format_idml_number(s.keyboardIncrement));
  xml_set_attr(view, "PointsPerInch", "72");
  root.children.emplace_back(std::move(view));

  XmlElement grid("GridPreference");
  xml_set_attr(grid, "HorizontalGridlineDivision", format_idml_number(s.grid.horizontal));
  xml_set_attr(grid, "VerticalGridlineDivision", format_idml_number(s.grid.vertical));
  xml_set_attr_u32(grid, "HorizontalGridSubdivision", s.grid.subdivisions);
  xml_set_attr_u32(grid, "VerticalGridSubdivision", s.grid.subdivisions);
  xml_set_attr(grid, "GridsInBack", res_bool(s.grid.inBack));
  xml_set_attr(grid, "BaselineStart", format_idml_number(s.baselineGrid.start));
  xml_set_attr(grid, "BaselineDivision", format_idml_number(s.baselineGrid.increment));
  xml_set_attr(grid, "BaselineViewThreshold", format_idml_number(s.baselineGrid.viewThreshold * 100));
  xml_set_attr(grid, "BaselineGridRelativeOption",
               s.baselineGrid.relativeTo == GridRelative::TopOfPage
                   ? "TopOfPageOfBaselineGridRelativeOption"
                   : "TopOfMarginOfBaselineGridRelativeOption");
  std::vector<XmlNode> grid_props;
  grid_props.emplace_back(grid_color_property("GridColor", s.grid.color));
  grid_props.emplace_back(grid_color_property("BaselineColor", s.baselineGrid.color));
  attach_properties(grid, std::move(grid_props));
  root.children.emplace_back(std::move(grid));

  XmlElement paste("PasteboardPreference");
  xml_set_attr(paste, "PasteboardMargins", format_idml_pair(s.pasteboard.first, s.pasteboard.second));
  root.children.emplace_back(std::move(paste));

  const FootnoteOptions& f = doc.footnoteOptions;
  XmlElement fn("FootnoteOption");
  xml_set_attr_u32(fn, "StartAt", f.startAt);
  xml_set_attr(fn, "Prefix", f.prefix);
  xml_set_attr(fn, "Suffix", f.suffix);
  xml_set_attr(fn, "FootnoteTextStyle",
               context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, f.paraStyle));
  xml_set_attr(fn, "FootnoteMarkerStyle",
               context.style_id("CharacterStyle", kIdmlCharacterStyleNames, f.refCharStyle));
  xml_set_attr(fn, "SeparatorText", f.separator);
  xml_set_attr(fn, "SpaceBetween", format_idml_number(f.spaceBetween));
  xml_set_attr(fn, "Spacer", format_idml_number(f.spaceBefore));
  static constexpr std::array<std::string_view, 5> kFirstBaseline{"AscentOffset", "CapHeight",
                                                                  "LeadingOffset", "XHeight", "FixedHeight"};
  xml_set_attr(fn, "FootnoteFirstBaselineOffset",
               kFirstBaseline[static_cast<std::size_t>(f.firstBaseline) % 5]);
  xml_set_attr(fn, "FootnoteMinimumFirstBaselineOffset", format_idml_number(f.firstBaselineMin));
  xml_set_attr(fn, "EnableStraddling", res_bool(f.spanColumns));
  xml_set_attr(fn, "RuleOn", res_bool(f.rule.on));
  xml_set_attr(fn, "RuleLineWeight", format_idml_number(f.rule.weight));
  xml_set_attr(fn, "RuleTint", res_percent(f.rule.tint));
  xml_set_attr(fn, "RuleLeftIndent", format_idml_number(f.rule.leftIndent));
  xml_set_attr(fn, "RuleWidth", format_idml_number(f.rule.width));
  xml_set_attr(fn, "RuleOffset", format_idml_number(f.rule.offset));
  static constexpr std::array<std::string_view, 7> kNumbering{
      "Arabic", "UpperRoman", "LowerRoman", "UpperLetters", "LowerLetters", "SingleLeadingZeros", "Symbols"};
  static constexpr std::array<std::string_view, 4> kRestart{"DontRestart", "PageRestart", "SpreadRestart",
                                                            "SectionRestart"};
  static constexpr std::array<std::string_view, 4> kAffix{"NoPrefixSuffix", "PrefixSuffixReference",
                                                          "PrefixSuffixMarker", "PrefixSuffixBoth"};
  std::string_view marker = "NormalMarker";
  if (f.refPosition == Position::Superscript || f.refPosition == Position::OtSuperscript)
    marker = "SuperscriptMarker";
  if (f.refPosition == Position::Subscript || f.refPosition == Position::OtSubscript)
    marker = "SubscriptMarker";
  std::vector<XmlNode> props;
  props.emplace_back(
      enumeration_property("FootnoteNumberingStyle", kNumbering[static_cast<std::size_t>(f.style) % 7]));
  props.emplace_back(
      enumeration_property("RestartNumbering", kRestart[static_cast<std::size_t>(f.restart) % 4]));
  props.emplace_back(
      enumeration_property("ShowPrefixSuffix", kAffix[static_cast<std::size_t>(f.affixIn) % 4]));
  props.emplace_back(enumeration_property("MarkerPositioning", marker));
  XmlElement rule_color("RuleColor");
  xml_set_attr(rule_color, "type", "object");
  const bool rule_swatch_held = context.swatchIds.contains(f.rule.color);
  props.emplace_back(xml_push_text(std::move(rule_color), rule_swatch_held
                                                              ? idml_swatch_id(context, f.rule.color)
                                                              : std::string("Swatch/None")));
  attach_properties(fn, std::move(props));
  // An OpenType position has no word of the marker's: kept for this
  // program's reader, which takes it while the word is still the one written.
  if (f.refPosition != Position::Normal && f.refPosition != Position::Superscript &&
      f.refPosition != Position::Subscript)
    set_idml_label(fn, kIdmlRefPositionKey, json::to_compact(json::to_value(f.refPosition)));
  if (!rule_swatch_held)
    set_idml_label(fn, cat(kIdmlSwatchKeyPrefix, "RuleColor"), idml_exact_name_value(f.rule.color));
  root.children.emplace_back(std::move(fn));

  XmlElement tp("TransparencyPreference");
  xml_set_attr(tp, "BlendingSpace", s.blendSpace == BlendSpace::Cmyk ? "CMYK" : "RGB");
  root.children.emplace_back(std::move(tp));

  XmlElement text("TextPreference");
  xml_set_attr(text, "SuperscriptSize", format_idml_number(s.advancedType.superscriptSize));
  xml_set_attr(text, "SuperscriptPosition", format_idml_number(s.advancedType.superscriptPosition));
  xml_set_attr(text, "SubscriptSize", format_idml_number(s.advancedType.subscriptSize));
  xml_set_attr(text, "SubscriptPosition", format_idml_number(s.advancedType.subscriptPosition));
  root.children.emplace_back(std::move(text));
  return root;
}

}  // namespace pm
