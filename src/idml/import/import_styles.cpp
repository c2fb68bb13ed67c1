// Style sheets: conditions, numbered lists, and the paragraph, character,
// cell, table and object styles gathered from their groups; object styles
// are also kept by id for the page items that name them.

#include <algorithm>
#include <unordered_set>

#include "base/strings.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"

namespace pm {

namespace {

struct GatheredStyles {
  std::vector<const XmlElement*> paragraph, character, object, cell, table;
};

void gather_style_group(const XmlElement& group, std::string_view style, std::string_view nested,
                        std::vector<const XmlElement*>& out, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (const XmlNode& n : group.children) {
    const XmlElement* e = n.element();
    if (!e) continue;
    const std::string_view name = xml_local_name(e->name);
    if (name == style)
      out.push_back(e);
    else if (name == nested)
      gather_style_group(*e, style, nested, out, depth + 1);
  }
}

std::string style_name(const XmlElement& e, IdmlNameTable table) {
  auto name = find_xml_attribute(e, "Name");
  return idml_record_name(e, program_name_from_idml(table, name ? *name : std::string_view()));
}

std::string style_self(const XmlElement& e) {
  auto self = find_xml_attribute(e, "Self");
  return self ? std::string(*self) : std::string();
}

std::optional<std::string> resolve_based_on(const IdmlImportContext& ctx, const XmlElement& e,
                                            bool paragraph) {
  const auto value = xml_attr_owned(e, "BasedOn");
  if (!value) return std::nullopt;
  // The package's own style by its id as written (a name may end in white
  // space), else as trimmed.
  const IdmlNameMap& names = paragraph ? ctx.paragraphStyleNames : ctx.characterStyleNames;
  const std::string_view ref =
      names.contains(*value) ? std::string_view(*value) : trim_unicode_white_space(*value);
  const std::string parent = paragraph ? paragraph_style_ref(ctx, ref) : character_style_ref(ctx, ref);
  // A character style names the root as its parent by the root's Self
  // (our IDML, for a style that takes the root's attributes); the root's
  // name, as packages write a style with no parent, is none.
  if (!paragraph && parent == "[None]") {
    const XmlElement* written = find_xml_attribute(e, "BasedOn") ? nullptr : xml_child(e, "BasedOn");
    if (!written || find_xml_attribute(*written, "type") != "object") return std::nullopt;
  }
  return parent;
}

// "true" switches a part of an object style on, anything else off; without
// the switch the part is there when its key attribute is.
bool object_style_part_on(const XmlElement& e, std::string_view enable, std::string_view key) {
  if (auto v = find_xml_attribute(e, enable)) return *v == "true";
  return find_xml_attribute(e, key).has_value();
}

// The stroke under `prefix`, as a cell's edge is read: its colour, weight,
// tint and kind; a negative weight is 0, an unreadable one 1.
CellStroke style_cell_stroke(IdmlImportContext& ctx, const XmlElement& e, std::string_view prefix) {
  return read_idml_cell_stroke(ctx, e, prefix, CellStroke{});
}

std::uint32_t style_count(double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0)); }

float style_tint(std::optional<double> percent) { return percent ? idml_percent_tint(*percent) : 1.0f; }

CellStyle read_cell_style(IdmlImportContext& ctx, const XmlElement& e) {
  CellStyle s;
  s.name = style_name(e, kIdmlCellStyleNames);
  if (auto c = find_xml_attribute(e, "FillColor")) s.fill = swatch_ref(ctx, *c);
  if (auto t = xml_attr_f64(e, "FillTint")) s.fillTint = idml_percent_tint(*t);
  const auto top = xml_attr_f64(e, "TopInset"), left = xml_attr_f64(e, "LeftInset");
  const auto bottom = xml_attr_f64(e, "BottomInset"), right = xml_attr_f64(e, "RightInset");
  if (top && left && bottom && right) s.insets = std::array<double, 4>{*top, *left, *bottom, *right};
  if (auto vj = find_xml_attribute(e, "VerticalJustification"))
    s.vj = *vj == "JustifyAlign"  ? VerticalJustification::Justify
           : *vj == "CenterAlign" ? VerticalJustification::Center
           : *vj == "BottomAlign" ? VerticalJustification::Bottom
                                  : VerticalJustification::Top;
  if (find_xml_attribute(e, "TopEdgeStrokeWeight") || find_xml_attribute(e, "TopEdgeStrokeColor"))
    s.stroke = style_cell_stroke(ctx, e, "TopEdge");
  if (auto p = find_xml_attribute(e, "AppliedParagraphStyle")) {
    std::string name = paragraph_style_ref(ctx, *p);
    if (name != "[No Paragraph Style]") s.paragraphStyle = std::move(name);
  }
  return s;
}

// A region's cell style: the package's own by its id, else by the name
// rule; "[None]" is none.
std::optional<std::string> region_cell_style(const IdmlImportContext& ctx, const XmlElement& e,
                                             std::string_view attribute) {
  auto v = find_xml_attribute(e, attribute);
  if (!v) return std::nullopt;
  if (auto it = ctx.cellStyleNames.find(std::string(*v)); it != ctx.cellStyleNames.end())
    return it->second == "[None]" ? std::nullopt : std::optional<std::string>(it->second);
  std::string_view ref = *v;
  while (ref.starts_with("CellStyle/")) ref.remove_prefix(10);
  std::string name = program_name_from_idml(kIdmlCellStyleNames, unescape_idml_name(ref));
  if (name == "[None]") return std::nullopt;
  return name;
}

TableStyle read_table_style(IdmlImportContext& ctx, const XmlElement& e) {
  TableStyle s;
  s.name = style_name(e, kIdmlTableStyleNames);
  s.header = region_cell_style(ctx, e, "HeaderRegionCellStyle");
  s.body = region_cell_style(ctx, e, "BodyRegionCellStyle");
  s.footer = region_cell_style(ctx, e, "FooterRegionCellStyle");
  s.leftColumn = region_cell_style(ctx, e, "LeftColumnRegionCellStyle");
  s.rightColumn = region_cell_style(ctx, e, "RightColumnRegionCellStyle");
  if (find_xml_attribute(e, "TopBorderStrokeWeight")) s.border = style_cell_stroke(ctx, e, "TopBorder");
  if (auto first = xml_attr_f64(e, "StartRowFillCount"); first && *first > 0) {
    AltFills f;
    f.first = style_count(*first);
    const auto first_color = find_xml_attribute(e, "StartRowFillColor");
    f.firstColor = first_color ? swatch_ref(ctx, *first_color) : "[None]";
    f.firstTint = style_tint(xml_attr_f64(e, "StartRowFillTint"));
    f.next = style_count(xml_attr_f64(e, "EndRowFillCount").value_or(1));
    const auto next_color = find_xml_attribute(e, "EndRowFillColor");
    f.nextColor = next_color ? swatch_ref(ctx, *next_color) : "[None]";
    f.nextTint = style_tint(xml_attr_f64(e, "EndRowFillTint"));
    f.skipFirst = style_count(xml_attr_f64(e, "SkipFirstAlternatingFillRows").value_or(0));
    f.skipLast = style_count(xml_attr_f64(e, "SkipLastAlternatingFillRows").value_or(0));
    s.altRows = f;
  }
  s.spaceBefore = xml_attr_f64(e, "SpaceBefore");
  s.spaceAfter = xml_attr_f64(e, "SpaceAfter");
  return s;
}

ObjectStyle read_object_style(IdmlImportContext& ctx, const XmlElement& e) {
  ObjectStyle s;
  s.name = style_name(e, kIdmlObjectStyleNames);
  if (auto based_on = xml_attr_owned(e, "BasedOn")) {
    std::string parent = object_style_ref(ctx, *based_on);
    if (parent != "[None]" && parent != s.name) s.basedOn = std::move(parent);
  }
  if (object_style_part_on(e, "EnableFill", "FillColor")) {
    Fill fill;
    if (auto c = find_xml_attribute(e, "FillColor")) fill.swatch = swatch_ref(ctx, *c);
    fill.tint = style_tint(xml_attr_f64(e, "FillTint"));
    s.fill = fill;
  }
  if (object_style_part_on(e, "EnableStroke", "StrokeColor"))
    s.stroke = read_idml_stroke(ctx, e.attributes, false);
  if (object_style_part_on(e, "EnableParagraphStyle", "AppliedParagraphStyle"))
    if (auto p = find_xml_attribute(e, "AppliedParagraphStyle"))
      s.paragraphStyle = paragraph_style_ref(ctx, *p);
  if (find_xml_attribute(e, "EnableTextFrameGeneralOptions") == "true")
    for (const XmlNode& n : e.children)
      if (const XmlElement* c = n.element(); c && xml_local_name(c->name) == "TextFramePreference") {
        s.textFrame = read_text_frame_options(ctx, *c);
        break;
      }
  return s;
}

template <class Style>
void replace_or_append_style(std::vector<Style>& list, Style style) {
  auto found = std::find_if(list.begin(), list.end(), [&](const Style& s) { return s.name == style.name; });
  if (found != list.end())
    *found = std::move(style);
  else
    list.push_back(std::move(style));
}

// After the styles, which a running header names. A live caption's
// variable and the cross-reference ones have no kind of the program's; a
// second of one name is passed over.
void import_text_variables(IdmlImportContext& ctx, IdmlElements elements) {
  std::unordered_set<std::string> names;
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "TextVariable") continue;
    const auto name = find_xml_attribute(e, "Name");
    const auto type = find_xml_attribute(e, "VariableType");
    if (!name || name->empty() || !type) continue;
    const XmlElement* pref = nullptr;
    // The first element but the label's "Properties".
    for (const XmlNode& n : e.children)
      if (const XmlElement* c = n.element(); c && xml_local_name(c->name) != "Properties") {
        pref = c;
        break;
      }
    const auto get = [&](std::string_view key, std::string_view absent = {}) {
      const auto v = pref ? find_xml_attribute(*pref, key) : std::nullopt;
      return std::string(v ? *v : absent);
    };
    const RunningHeaderUse use =
        get("SearchStrategy") == "LastOnPage" ? RunningHeaderUse::LastOnPage : RunningHeaderUse::FirstOnPage;
    std::optional<VarKind> kind;
    if (*type == "CustomTextType")
      kind = VarCustom{get("Contents")};
    else if (*type == "LastPageNumberType")
      kind = VarLastPageNumber{get("Scope") == "SectionScope"};
    else if (*type == "ChapterNumberType")
      kind = VarChapterNumber{};
    else if (*type == "FileNameType")
      kind = VarFileName{get("IncludeExtension") == "true"};
    else if (*type == "CreationDateType")
      kind = VarCreationDate{get("Format", "MM/dd/yy")};
    else if (*type == "ModificationDateType")
      kind = VarModificationDate{get("Format", "MMMM d, yyyy h:mm aa")};
    else if (*type == "OutputDateType")
      kind = VarOutputDate{get("Format", "MM/dd/yy")};
    else if (*type == "MatchParagraphStyleType")
      kind = VarRunningHeader{paragraph_style_ref(ctx, get("AppliedParagraphStyle")), use, false};
    else if (*type == "MatchCharacterStyleType")
      kind = VarRunningHeader{character_style_ref(ctx, get("AppliedCharacterStyle")), use, true};
    std::string exact = ctx.own_name("text variable", e, idml_record_name(e, std::string(*name)));
    if (!kind || !names.emplace(exact).second) continue;
    ctx.textVariables.push_back(
        TextVariable{std::move(exact), std::move(*kind), get("TextBefore"), get("TextAfter")});
  }
}

}  // namespace

void import_styles(IdmlImportContext& ctx, IdmlElements elements) {
  IdmlNameMap condition_names;
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Condition") continue;
    const auto self = find_xml_attribute(e, "Self");
    const auto name = find_xml_attribute(e, "Name");
    if (!self || !name) continue;
    Condition c;
    c.name = ctx.own_name("condition", e, idml_record_name(e, std::string(*name)));
    c.color = {79, 153, 255};
    if (auto color = find_xml_attribute(e, "IndicatorColor")) {
      const std::vector<double> n = parse_number_list(*color);
      if (n.size() == 3)
        for (std::size_t i = 0; i < 3; ++i)
          c.color[i] = static_cast<std::uint8_t>(std::clamp(n[i], 0.0, 255.0));
    }
    c.visible = find_xml_attribute(e, "Visible") != std::optional<std::string_view>("false");
    condition_names[std::string(*self)] = c.name;
    ctx.conditions.push_back(std::move(c));
  }
  ctx.conditionIds = IdListMatcher(std::move(condition_names));
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "NumberingList") continue;
    const auto written = find_xml_attribute(e, "Name");
    if (!written || (written->size() >= 4 && written->starts_with("$ID/"))) continue;
    std::string name = ctx.own_name("numbered list", e, idml_record_name(e, std::string(*written)));
    if (auto self = find_xml_attribute(e, "Self")) ctx.listNames.emplace(std::string(*self), name);
    if (std::any_of(ctx.lists.begin(), ctx.lists.end(),
                    [&](const NumberedList& l) { return l.name == name; }))
      continue;
    ctx.lists.push_back(NumberedList{std::move(name), find_xml_attribute(e, "ContinueNumbersAcrossStories") !=
                                                          std::optional<std::string_view>("false")});
  }
  GatheredStyles g;
  for (const XmlElement& e : elements) {
    const std::string_view name = xml_local_name(e.name);
    if (name == "RootParagraphStyleGroup")
      gather_style_group(e, "ParagraphStyle", "ParagraphStyleGroup", g.paragraph, 0);
    else if (name == "RootCharacterStyleGroup")
      gather_style_group(e, "CharacterStyle", "CharacterStyleGroup", g.character, 0);
    else if (name == "RootObjectStyleGroup")
      gather_style_group(e, "ObjectStyle", "ObjectStyleGroup", g.object, 0);
    else if (name == "RootCellStyleGroup")
      gather_style_group(e, "CellStyle", "CellStyleGroup", g.cell, 0);
    else if (name == "RootTableStyleGroup")
      gather_style_group(e, "TableStyle", "TableStyleGroup", g.table, 0);
  }
  // Each style's name, once: a mend that makes two one gives the later a
  // number, and its id maps to the name it took.
  const auto own_names = [&](std::string_view kind, const std::vector<const XmlElement*>& list,
                             IdmlNameTable table, IdmlNameMap& ids) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const XmlElement* e : list) {
      out.push_back(ctx.own_name(kind, *e, style_name(*e, table)));
      ids[style_self(*e)] = out.back();
    }
    return out;
  };
  const std::vector<std::string> para_names =
      own_names("paragraph style", g.paragraph, kIdmlParagraphStyleNames, ctx.paragraphStyleNames);
  const std::vector<std::string> char_names =
      own_names("character style", g.character, kIdmlCharacterStyleNames, ctx.characterStyleNames);
  const std::vector<std::string> cell_names =
      own_names("cell style", g.cell, kIdmlCellStyleNames, ctx.cellStyleNames);
  const std::vector<std::string> table_names =
      own_names("table style", g.table, kIdmlTableStyleNames, ctx.tableStyleNames);
  const std::vector<std::string> object_names =
      own_names("object style", g.object, kIdmlObjectStyleNames, ctx.objectStyleNames);
  for (const XmlElement* e : g.object) ctx.objectStyleElements[style_self(*e)] = *e;
  for (std::size_t i = 0; i < g.paragraph.size(); ++i) {
    const XmlElement* e = g.paragraph[i];
    ParagraphStyle s;
    s.name = para_names[i];
    if (s.name != "[No Paragraph Style]") s.basedOn = resolve_based_on(ctx, *e, true);
    if (auto next = find_xml_attribute(*e, "NextStyle")) {
      std::string resolved = paragraph_style_ref(ctx, *next);
      if (resolved != s.name) s.nextStyle = std::move(resolved);
    }
    s.para = read_idml_para_attrs(ctx, *e);
    s.chars = read_idml_char_attrs(ctx, *e);
    replace_or_append_style(ctx.styles.paragraph, std::move(s));
  }
  for (std::size_t i = 0; i < g.character.size(); ++i) {
    const XmlElement* e = g.character[i];
    CharacterStyle s;
    s.name = char_names[i];
    if (s.name != "[None]") s.basedOn = resolve_based_on(ctx, *e, false);
    s.chars = read_idml_char_attrs(ctx, *e);
    replace_or_append_style(ctx.styles.character, std::move(s));
  }
  // The document keeps its own "[None]" cell style and "[Basic Table]".
  for (std::size_t i = 0; i < g.cell.size(); ++i) {
    CellStyle s = read_cell_style(ctx, *g.cell[i]);
    s.name = cell_names[i];
    if (s.name != "[None]") replace_or_append_style(ctx.styles.cell, std::move(s));
  }
  for (std::size_t i = 0; i < g.table.size(); ++i) {
    TableStyle s = read_table_style(ctx, *g.table[i]);
    s.name = table_names[i];
    if (s.name != "[No table style]" && s.name != "[Basic Table]")
      replace_or_append_style(ctx.styles.table, std::move(s));
  }
  for (std::size_t i = 0; i < g.object.size(); ++i) {
    ObjectStyle s = read_object_style(ctx, *g.object[i]);
    s.name = object_names[i];
    replace_or_append_style(ctx.styles.object, std::move(s));
  }
  import_text_variables(ctx, elements);
}

}  // namespace pm
