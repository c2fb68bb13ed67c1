// Style sheets: conditions, numbered lists, and the paragraph and character
// styles gathered from their groups; object styles are kept by id for the
// page items that name them.

#include <algorithm>

#include "doc/text/text_unicode.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"

namespace pm {

namespace {

struct GatheredStyles {
  std::vector<const XmlElement*> paragraph, character, object;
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
  return program_name_from_idml(table, name ? *name : std::string_view());
}

std::string style_self(const XmlElement& e) {
  auto self = find_xml_attribute(e, "Self");
  return self ? std::string(*self) : std::string();
}

std::optional<std::string> resolve_based_on(const IdmlImportContext& ctx, const XmlElement& e,
                                            bool paragraph) {
  const auto value = xml_attr_owned(e, "BasedOn");
  if (!value) return std::nullopt;
  const std::string_view trimmed = trim_unicode_white_space(*value);
  const std::string parent =
      paragraph ? paragraph_style_ref(ctx, trimmed) : character_style_ref(ctx, trimmed);
  if (!paragraph && parent == "[None]") return std::nullopt;
  return parent;
}

template <class Style>
void replace_or_append_style(std::vector<Style>& list, Style style) {
  auto found = std::find_if(list.begin(), list.end(), [&](const Style& s) { return s.name == style.name; });
  if (found != list.end())
    *found = std::move(style);
  else
    list.push_back(std::move(style));
}

}  // namespace

void import_styles(IdmlImportContext& ctx, IdmlElements elements) {
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "Condition") continue;
    const auto self = find_xml_attribute(e, "Self");
    const auto name = find_xml_attribute(e, "Name");
    if (!self || !name) continue;
    Condition c;
    c.name = std::string(*name);
    c.color = {79, 153, 255};
    if (auto color = find_xml_attribute(e, "IndicatorColor")) {
      const std::vector<double> n = parse_number_list(*color);
      if (n.size() == 3)
        for (std::size_t i = 0; i < 3; ++i)
          c.color[i] = static_cast<std::uint8_t>(std::clamp(n[i], 0.0, 255.0));
    }
    c.visible = find_xml_attribute(e, "Visible") != std::optional<std::string_view>("false");
    ctx.conditionNames[std::string(*self)] = c.name;
    ctx.conditions.push_back(std::move(c));
  }
  for (const XmlElement& e : elements) {
    if (xml_local_name(e.name) != "NumberingList") continue;
    const auto name = find_xml_attribute(e, "Name");
    if (!name || (name->size() >= 4 && name->starts_with("$ID/"))) continue;
    if (std::any_of(ctx.lists.begin(), ctx.lists.end(),
                    [&](const NumberedList& l) { return l.name == *name; }))
      continue;
    ctx.lists.push_back(NumberedList{
        std::string(*name),
        find_xml_attribute(e, "ContinueNumbersAcrossStories") != std::optional<std::string_view>("false")});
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
  }
  for (const XmlElement* e : g.paragraph)
    ctx.paragraphStyleNames[style_self(*e)] = style_name(*e, kIdmlParagraphStyleNames);
  for (const XmlElement* e : g.character)
    ctx.characterStyleNames[style_self(*e)] = style_name(*e, kIdmlCharacterStyleNames);
  for (const XmlElement* e : g.object) {
    ctx.objectStyleNames[style_self(*e)] = style_name(*e, kIdmlObjectStyleNames);
    ctx.objectStyleElements[style_self(*e)] = *e;
  }
  for (const XmlElement* e : g.paragraph) {
    ParagraphStyle s;
    s.name = style_name(*e, kIdmlParagraphStyleNames);
    if (s.name != "[No Paragraph Style]") s.basedOn = resolve_based_on(ctx, *e, true);
    if (auto next = find_xml_attribute(*e, "NextStyle")) {
      std::string resolved = paragraph_style_ref(ctx, *next);
      if (resolved != s.name) s.nextStyle = std::move(resolved);
    }
    s.para = read_idml_para_attrs(ctx, *e);
    s.chars = read_idml_char_attrs(ctx, *e);
    replace_or_append_style(ctx.styles.paragraph, std::move(s));
  }
  for (const XmlElement* e : g.character) {
    CharacterStyle s;
    s.name = style_name(*e, kIdmlCharacterStyleNames);
    if (s.name != "[None]") s.basedOn = resolve_based_on(ctx, *e, false);
    s.chars = read_idml_char_attrs(ctx, *e);
    replace_or_append_style(ctx.styles.character, std::move(s));
  }
}

}  // namespace pm
