// The styles part: character and paragraph styles filed in group trees by
// the "/" of their names, the cell, table and object style groups and the
// numbering lists.

#include "doc/edit/style_ops.h"
#include "doc/text/attrs_ops.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

struct StyleGroupNode {
  std::string name;
  std::vector<XmlElement> styles;
  std::vector<StyleGroupNode> groups;
  // (is a group, index) in the order the style list first names each, so
  // that a package read back lists the styles as the document does.
  std::vector<std::pair<bool, std::size_t>> order;
};

void style_group_insert(StyleGroupNode& root, std::string_view style_name, XmlElement element) {
  StyleGroupNode* node = &root;
  if (style_name.empty() || style_name.front() != '[') {
    std::size_t from = 0;
    for (std::size_t slash; (slash = style_name.find('/', from)) != std::string_view::npos;
         from = slash + 1) {
      const std::string_view piece = style_name.substr(from, slash - from);
      auto it = std::find_if(node->groups.begin(), node->groups.end(),
                             [&](const StyleGroupNode& g) { return g.name == piece; });
      if (it == node->groups.end()) {
        node->order.emplace_back(true, node->groups.size());
        node->groups.push_back(StyleGroupNode{std::string(piece), {}, {}, {}});
        it = node->groups.end() - 1;
      }
      node = &*it;
    }
  }
  node->order.emplace_back(false, node->styles.size());
  node->styles.push_back(std::move(element));
}

void write_style_groups(IdmlExportContext& context, StyleGroupNode& node, XmlElement& parent,
                        std::string_view kind, const std::string& path) {
  for (const auto& [is_group, index] : node.order) {
    if (!is_group) {
      parent.children.emplace_back(std::move(node.styles[index]));
      continue;
    }
    StyleGroupNode& g = node.groups[index];
    const std::string id_name = idml_id_name_from_program({}, g.name);
    const std::string sub = path.empty() ? id_name : path + ":" + id_name;
    XmlElement e{std::string(kind)};
    // "a:b" and the group "b" in "a" give one path: the second id takes a number.
    xml_set_attr(e, "Self", context.unique_self(std::string(kind) + "/" + escape_idml_name_part(sub)));
    xml_set_attr(e, "Name", g.name);
    write_style_groups(context, g, e, kind, sub);
    parent.children.emplace_back(std::move(e));
  }
}

XmlElement style_based_on(std::optional<std::string> id, std::string_view none) {
  XmlElement b("BasedOn");
  xml_set_attr(b, "type", id ? "object" : "string");
  return xml_push_text(std::move(b), id ? *id : std::string(none));
}

// The style's exact name, where its Name reads back otherwise.
void keep_style_name(XmlElement& e, IdmlNameTable table, std::string_view name) {
  const std::string written = idml_name_from_program(table, name);
  keep_exact_name(e, name, written, program_name_from_idml(table, written) == name);
}

XmlElement style_root_group(IdmlExportContext& context, std::string_view name) {
  XmlElement e{std::string(name)};
  xml_set_attr(e, "Self", context.fresh_self());
  return e;
}

}  // namespace

std::string write_styles(IdmlExportContext& context) {
  const Styles& styles = *context.document().styles;
  XmlElement root = write_idml_part_root("Styles");

  StyleGroupNode chars;
  for (const CharacterStyle& s : styles.character) {
    XmlElement e("CharacterStyle");
    xml_set_attr(e, "Self", context.style_id("CharacterStyle", kIdmlCharacterStyleNames, s.name));
    xml_set_attr(e, "Imported", "false");
    xml_set_attr(e, "Name", idml_name_from_program(kIdmlCharacterStyleNames, s.name));
    if (s.name != "[None]") {
      std::vector<XmlNode> props;
      // A style based on the root takes the root's attributes, so it names
      // the root by its Self: the root's name, as other packages write a
      // style with no parent, reads back as none.
      std::optional<std::string> parent;
      if (s.basedOn) parent = context.style_id("CharacterStyle", kIdmlCharacterStyleNames, *s.basedOn);
      props.emplace_back(style_based_on(parent, "$ID/[No character style]"));
      write_char_attributes(context, e, props, s.chars);
      attach_properties(e, std::move(props));
    } else if (!(s.chars == CharAttrs{})) {
      // An outside package's root character style may hold attributes of
      // its own, which its runs take.
      std::vector<XmlNode> props;
      write_char_attributes(context, e, props, s.chars);
      attach_properties(e, std::move(props));
    }
    keep_style_name(e, kIdmlCharacterStyleNames, s.name);
    style_group_insert(chars, s.name, std::move(e));
  }
  XmlElement char_root = style_root_group(context, "RootCharacterStyleGroup");
  write_style_groups(context, chars, char_root, "CharacterStyleGroup", "");
  root.children.emplace_back(std::move(char_root));

  StyleGroupNode paras;
  for (const ParagraphStyle& s : styles.paragraph) {
    XmlElement e("ParagraphStyle");
    const std::string self = context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, s.name);
    xml_set_attr(e, "Self", self);
    xml_set_attr(e, "Name", idml_name_from_program(kIdmlParagraphStyleNames, s.name));
    xml_set_attr(e, "Imported", "false");
    std::vector<XmlNode> props;
    if (s.name != "[No Paragraph Style]") {
      xml_set_attr(
          e, "NextStyle",
          s.nextStyle ? context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, *s.nextStyle) : self);
      // A style with no parent takes nothing from the root style, so it is
      // written with no BasedOn (read back as none), apart from one based
      // on the root.
      if (s.basedOn) {
        std::optional<std::string> parent;
        if (*s.basedOn != "[No Paragraph Style]")
          parent = context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, *s.basedOn);
        props.emplace_back(style_based_on(parent, "$ID/[No paragraph style]"));
      }
    }
    if (s.name == "[No Paragraph Style]") {
      // The root style states every attribute: the defaults under its own.
      ParaAttrs para = para_attrs_from_props(para_props_defaults());
      para_attrs_overlay(para, s.para);
      CharAttrs chars = char_attrs_from_props(char_props_defaults());
      char_attrs_overlay(chars, s.chars);
      write_para_attributes(context, e, props, para);
      write_char_attributes(context, e, props, chars);
    } else {
      write_para_attributes(context, e, props, s.para);
      write_char_attributes(context, e, props, s.chars);
    }
    attach_properties(e, std::move(props));
    keep_style_name(e, kIdmlParagraphStyleNames, s.name);
    style_group_insert(paras, s.name, std::move(e));
  }
  XmlElement para_root = style_root_group(context, "RootParagraphStyleGroup");
  write_style_groups(context, paras, para_root, "ParagraphStyleGroup", "");
  root.children.emplace_back(std::move(para_root));

  auto based_on_string = [](std::string_view text) {
    std::vector<XmlNode> props;
    props.emplace_back(style_based_on(std::nullopt, text));
    return props;
  };
  static constexpr std::array<std::string_view, 4> kSides{"Top", "Left", "Bottom", "Right"};

  XmlElement cell_root = style_root_group(context, "RootCellStyleGroup");
  XmlElement none_cell("CellStyle");
  xml_set_attr(none_cell, "Self", "CellStyle/$ID/[None]");
  xml_set_attr(none_cell, "AppliedParagraphStyle", "ParagraphStyle/$ID/[No paragraph style]");
  xml_set_attr(none_cell, "Name", "$ID/[None]");
  cell_root.children.emplace_back(std::move(none_cell));
  for (const CellStyle& s : styles.cell) {
    if (s.name == "[None]") continue;
    XmlElement e("CellStyle");
    xml_set_attr(e, "Self", context.style_id("CellStyle", kIdmlCellStyleNames, s.name));
    xml_set_attr(e, "Name", idml_name_from_program(kIdmlCellStyleNames, s.name));
    if (s.fill) xml_set_attr(e, "FillColor", idml_swatch_id(context, *s.fill));
    if (s.fillTint) xml_set_attr(e, "FillTint", format_idml_number(static_cast<double>(*s.fillTint) * 100));
    if (s.insets)
      for (std::size_t k = 0; k < 4; ++k)
        xml_set_attr(e, std::string(kSides[k]) + "Inset", format_idml_number((*s.insets)[k]));
    if (s.vj) {
      static constexpr std::array<std::string_view, 4> kVj{"TopAlign", "CenterAlign", "BottomAlign",
                                                           "JustifyAlign"};
      xml_set_attr(e, "VerticalJustification", idml_word(kVj, *s.vj));
    }
    if (s.stroke)
      for (std::string_view side : kSides)
        write_stroke_attrs(context, e, std::string(side) + "Edge", *s.stroke);
    if (s.paragraphStyle)
      xml_set_attr(e, "AppliedParagraphStyle",
                   context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, *s.paragraphStyle));
    attach_properties(e, based_on_string("$ID/[None]"));
    keep_style_name(e, kIdmlCellStyleNames, s.name);
    cell_root.children.emplace_back(std::move(e));
  }
  root.children.emplace_back(std::move(cell_root));

  XmlElement table_root = style_root_group(context, "RootTableStyleGroup");
  XmlElement no_table("TableStyle");
  xml_set_attr(no_table, "Self", "TableStyle/$ID/[No table style]");
  xml_set_attr(no_table, "Name", "$ID/[No table style]");
  table_root.children.emplace_back(std::move(no_table));
  XmlElement basic_table("TableStyle");
  xml_set_attr(basic_table, "Self", "TableStyle/$ID/[Basic Table]");
  xml_set_attr(basic_table, "Name", "$ID/[Basic Table]");
  attach_properties(basic_table, based_on_string("$ID/[No table style]"));
  table_root.children.emplace_back(std::move(basic_table));
  for (const TableStyle& s : styles.table) {
    if (s.name == "[Basic Table]") continue;
    XmlElement e("TableStyle");
    xml_set_attr(e, "Self", context.style_id("TableStyle", kIdmlTableStyleNames, s.name));
    xml_set_attr(e, "Name", idml_name_from_program(kIdmlTableStyleNames, s.name));
    for (const auto& [attr, region] :
         {std::pair<std::string_view, const std::optional<std::string>*>{"HeaderRegionCellStyle", &s.header},
          {"BodyRegionCellStyle", &s.body},
          {"FooterRegionCellStyle", &s.footer},
          {"LeftColumnRegionCellStyle", &s.leftColumn},
          {"RightColumnRegionCellStyle", &s.rightColumn}})
      if (*region) xml_set_attr(e, attr, context.style_id("CellStyle", kIdmlCellStyleNames, **region));
    if (s.border)
      for (std::string_view side : kSides)
        write_stroke_attrs(context, e, std::string(side) + "Border", *s.border);
    if (s.altRows) {
      const AltFills& a = *s.altRows;
      xml_set_attr(e, "StartRowFillColor", idml_swatch_id(context, a.firstColor));
      xml_set_attr_u32(e, "StartRowFillCount", a.first);
      xml_set_attr(e, "StartRowFillTint", format_idml_number(static_cast<double>(a.firstTint) * 100));
      xml_set_attr(e, "EndRowFillColor", idml_swatch_id(context, a.nextColor));
      xml_set_attr_u32(e, "EndRowFillCount", a.next);
      xml_set_attr(e, "EndRowFillTint", format_idml_number(static_cast<double>(a.nextTint) * 100));
      xml_set_attr_u32(e, "SkipFirstAlternatingFillRows", a.skipFirst);
      xml_set_attr_u32(e, "SkipLastAlternatingFillRows", a.skipLast);
    }
    if (s.spaceBefore) xml_set_attr(e, "SpaceBefore", format_idml_number(*s.spaceBefore));
    if (s.spaceAfter) xml_set_attr(e, "SpaceAfter", format_idml_number(*s.spaceAfter));
    attach_properties(e, based_on_string("$ID/[Basic Table]"));
    keep_style_name(e, kIdmlTableStyleNames, s.name);
    table_root.children.emplace_back(std::move(e));
  }
  root.children.emplace_back(std::move(table_root));

  // The object styles, with the built-in ones a document may lack.
  std::vector<ObjectStyle> objects = styles.object;
  for (const ObjectStyle& builtin : default_styles().object)
    if (std::none_of(objects.begin(), objects.end(),
                     [&](const ObjectStyle& o) { return o.name == builtin.name; }))
      objects.push_back(builtin);
  StyleGroupNode object_tree;
  for (const ObjectStyle& s : objects) {
    XmlElement e("ObjectStyle");
    xml_set_attr(e, "Self", context.style_id("ObjectStyle", kIdmlObjectStyleNames, s.name));
    xml_set_attr(e, "Name", idml_name_from_program(kIdmlObjectStyleNames, s.name));
    std::vector<XmlNode> props;
    if (s.name != "[None]") {
      std::optional<std::string> parent;
      if (s.basedOn && *s.basedOn != "[None]")
        parent = context.style_id("ObjectStyle", kIdmlObjectStyleNames, *s.basedOn);
      props.emplace_back(style_based_on(parent, "$ID/[None]"));
    }
    xml_set_attr(e, "EnableFill", s.fill ? "true" : "false");
    xml_set_attr(e, "EnableStroke", s.stroke ? "true" : "false");
    xml_set_attr(e, "EnableParagraphStyle", s.paragraphStyle ? "true" : "false");
    xml_set_attr(e, "EnableTextFrameGeneralOptions", s.textFrame ? "true" : "false");
    if (s.fill) {
      xml_set_attr(e, "FillColor", idml_swatch_id(context, s.fill->swatch));
      xml_set_attr(e, "FillTint", format_idml_number(static_cast<double>(s.fill->tint) * 100));
    }
    if (s.stroke) write_stroke_attributes(context, e, *s.stroke);
    if (s.paragraphStyle)
      xml_set_attr(e, "AppliedParagraphStyle",
                   context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, *s.paragraphStyle));
    attach_properties(e, std::move(props));
    if (s.textFrame) e.children.emplace_back(write_text_frame_preference(*s.textFrame));
    keep_style_name(e, kIdmlObjectStyleNames, s.name);
    style_group_insert(object_tree, s.name, std::move(e));
  }
  XmlElement object_root = style_root_group(context, "RootObjectStyleGroup");
  write_style_groups(context, object_tree, object_root, "ObjectStyleGroup", "");

  for (const NumberedList& list : context.document().settings.lists) {
    XmlElement e("NumberingList");
    xml_set_attr(e, "Self", context.record_id("NumberingList", list.name));
    xml_set_attr(e, "Name", list.name);
    keep_exact_name(e, list.name, list.name);
    xml_set_attr(e, "ContinueNumbersAcrossStories", list.continueAcrossStories ? "true" : "false");
    xml_set_attr(e, "ContinueNumbersAcrossDocuments", "false");
    root.children.emplace_back(std::move(e));
  }

  root.children.emplace_back(std::move(object_root));
  return idml_part_text(context, root);
}

}  // namespace pm
