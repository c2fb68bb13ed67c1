// The styles part: character and paragraph styles filed in group trees by
// the "/" of their names, the cell, table and object style groups and the
// numbering lists.

#include "doc/text/attrs_ops.h"
#include "idml/export/idml_export.h"
#include "idml/idml_names.h"

namespace pm {

namespace {

struct StyleGroupNode {
  std::string name;
  std::vector<XmlElement> styles;
  std::vector<StyleGroupNode> groups;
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
        node->groups.push_back(StyleGroupNode{std::string(piece), {}, {}});
        it = node->groups.end() - 1;
      }
      node = &*it;
    }
  }
  node->styles.push_back(std::move(element));
}

void write_style_groups(StyleGroupNode& node, XmlElement& parent, std::string_view kind,
                        const std::string& path) {
  for (XmlElement& s : node.styles) parent.children.emplace_back(std::move(s));
  for (StyleGroupNode& g : node.groups) {
    const std::string sub = path.empty() ? g.name : path + ":" + g.name;
    XmlElement e{std::string(kind)};
    xml_set_attr(e, "Self", std::string(kind) + "/" + escape_idml_name_part(sub));
    xml_set_attr(e, "Name", g.name);
    write_style_groups(g, e, kind, sub);
    parent.children.emplace_back(std::move(e));
  }
}

XmlElement style_based_on(std::optional<std::string> id, std::string_view none) {
  XmlElement b("BasedOn");
  xml_set_attr(b, "type", id ? "object" : "string");
  return xml_push_text(std::move(b), id ? *id : std::string(none));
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
      std::optional<std::string> parent;
      if (s.basedOn && *s.basedOn != "[None]")
        parent = context.style_id("CharacterStyle", kIdmlCharacterStyleNames, *s.basedOn);
      props.emplace_back(style_based_on(parent, "$ID/[No character style]"));
      write_char_attributes(context, e, props, s.chars);
      attach_properties(e, std::move(props));
    }
    style_group_insert(chars, s.name, std::move(e));
  }
  XmlElement char_root = style_root_group(context, "RootCharacterStyleGroup");
  write_style_groups(chars, char_root, "CharacterStyleGroup", "");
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
      std::optional<std::string> parent;
      if (s.basedOn && *s.basedOn != "[No Paragraph Style]")
        parent = context.style_id("ParagraphStyle", kIdmlParagraphStyleNames, *s.basedOn);
      props.emplace_back(style_based_on(parent, "$ID/[No paragraph style]"));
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
    style_group_insert(paras, s.name, std::move(e));
  }
  XmlElement para_root = style_root_group(context, "RootParagraphStyleGroup");
  write_style_groups(paras, para_root, "ParagraphStyleGroup", "");
  root.children.emplace_back(std::move(para_root));

  // Cell, table and object styles: their ids and names.
  auto plain_group = [&](std::string_view group, std::string_view kind, IdmlNameTable table,
                         const auto& list) {
    XmlElement g = style_root_group(context, group);
    for (const auto& s : list) {
      XmlElement e{std::string(kind)};
      xml_set_attr(e, "Self", context.style_id(kind, table, s.name));
      xml_set_attr(e, "Name", idml_name_from_program(table, s.name));
      g.children.emplace_back(std::move(e));
    }
    return g;
  };
  root.children.emplace_back(
      plain_group("RootCellStyleGroup", "CellStyle", kIdmlCellStyleNames, styles.cell));
  root.children.emplace_back(
      plain_group("RootTableStyleGroup", "TableStyle", kIdmlTableStyleNames, styles.table));
  XmlElement object_root =
      plain_group("RootObjectStyleGroup", "ObjectStyle", kIdmlObjectStyleNames, styles.object);

  for (const NumberedList& list : context.document().settings.lists) {
    XmlElement e("NumberingList");
    xml_set_attr(e, "Self", "NumberingList/" + escape_idml_name_part(list.name));
    xml_set_attr(e, "Name", list.name);
    xml_set_attr(e, "ContinueNumbersAcrossStories", list.continueAcrossStories ? "true" : "false");
    xml_set_attr(e, "ContinueNumbersAcrossDocuments", "false");
    root.children.emplace_back(std::move(e));
  }

  root.children.emplace_back(std::move(object_root));
  return idml_part_text(root);
}

}  // namespace pm
