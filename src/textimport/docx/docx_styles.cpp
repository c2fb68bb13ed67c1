#include "textimport/docx/docx_styles.h"

#include <algorithm>
#include <charconv>

#include "doc/text/story_ops.h"

namespace pm {

namespace {

std::optional<double> docx_number(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view s = *text;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> docx_twips(const OoxmlElement& el, std::string_view name) {
  if (auto v = docx_number(ooxml_attr(el, name))) return *v / 20.0;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> docx_child_val(const OoxmlElement& element, std::string_view name) {
  const OoxmlElement* child = ooxml_child(element, name);
  if (!child) return std::nullopt;
  if (auto v = ooxml_attr(*child, "val")) return std::string(*v);
  return std::string("true");
}

std::optional<std::string> docx_child_given_val(const OoxmlElement& element, std::string_view name) {
  const OoxmlElement* child = ooxml_child(element, name);
  if (!child) return std::nullopt;
  if (auto v = ooxml_given_attr(*child, "val")) return std::string(*v);
  return std::string("true");
}

std::optional<std::string_view> docx_style_id(const OoxmlElement& style) {
  return ooxml_given_attr(style, "styleId");
}

DocxToggle docx_toggle(const OoxmlElement& element, std::string_view name) {
  const auto v = docx_child_val(element, name);
  if (!v) return DocxToggle::Unset;
  return *v == "0" || *v == "false" || *v == "none" ? DocxToggle::Off : DocxToggle::On;
}

ParaAttrs docx_paragraph_attrs(const OoxmlElement* ppr) {
  ParaAttrs out;
  if (!ppr) return out;
  if (const OoxmlElement* spacing = ooxml_child(*ppr, "spacing")) {
    out.spaceBefore = docx_twips(*spacing, "before");
    out.spaceAfter = docx_twips(*spacing, "after");
  }
  if (const OoxmlElement* ind = ooxml_child(*ppr, "ind")) {
    out.leftIndent = docx_twips(*ind, ooxml_attr(*ind, "left") ? "left" : "start");
    out.rightIndent = docx_twips(*ind, ooxml_attr(*ind, "right") ? "right" : "end");
    out.firstLineIndent = docx_twips(*ind, "firstLine");
    if (!out.firstLineIndent)
      if (auto hanging = docx_twips(*ind, "hanging")) out.firstLineIndent = -*hanging;
  }
  if (const OoxmlElement* jc = ooxml_child(*ppr, "jc")) {
    const std::string_view v = ooxml_attr(*jc, "val").value_or("");
    if (v == "center")
      out.align = Align::Center;
    else if (v == "right" || v == "end")
      out.align = Align::Right;
    else if (v == "both" || v == "distribute")
      out.align = Align::LeftJustified;
    else
      out.align = Align::Left;
  }
  return out;
}

CharAttrs docx_run_attrs(const OoxmlElement* rpr) {
  CharAttrs out;
  if (!rpr) return out;
  const DocxToggle b = docx_toggle(*rpr, "b");
  const DocxToggle i = docx_toggle(*rpr, "i");
  if (b == DocxToggle::On)
    out.fontStyle = i == DocxToggle::On ? "Bold Italic" : "Bold";
  else if (i == DocxToggle::On)
    out.fontStyle = "Italic";
  else if (b != DocxToggle::Unset || i != DocxToggle::Unset)
    out.fontStyle = "Regular";
  if (const DocxToggle u = docx_toggle(*rpr, "u"); u != DocxToggle::Unset)
    out.underline = u == DocxToggle::On;
  if (const DocxToggle s = docx_toggle(*rpr, "strike"); s != DocxToggle::Unset)
    out.strikethrough = s == DocxToggle::On;
  if (const auto sz = docx_child_val(*rpr, "sz"))
    if (auto v = docx_number(*sz)) out.size = *v * 0.5;
  if (const OoxmlElement* fonts = ooxml_child(*rpr, "rFonts")) {
    if (auto ascii = ooxml_attr(*fonts, "ascii"))
      out.fontFamily = std::string(*ascii);
    else if (auto hansi = ooxml_attr(*fonts, "hAnsi"))
      out.fontFamily = std::string(*hansi);
  }
  if (docx_toggle(*rpr, "caps") == DocxToggle::On) out.capitalization = Capitalization::AllCaps;
  if (const auto va = docx_child_val(*rpr, "vertAlign"))
    out.position = *va == "superscript" ? Position::Superscript
                   : *va == "subscript" ? Position::Subscript
                                        : Position::Normal;
  return out;
}

namespace {

// A style's name as the part gives it: the place looks it up in the
// document so first, and mends it only where it makes a style.
std::optional<std::string> docx_style_name(const OoxmlElement& style) {
  return docx_child_given_val(style, "name");
}

}  // namespace

DocxStyles read_docx_styles(const OoxmlElement& root) {
  DocxStyles out;
  std::map<std::string, std::string, std::less<>> raw_names;
  for_each_child(root, [&](const OoxmlElement& style) {
    if (style.name != "style") return;
    const auto id = docx_style_id(style);
    if (auto name = docx_style_name(style); id && name) raw_names.insert_or_assign(std::string(*id), *name);
  });
  for_each_child(root, [&](const OoxmlElement& style) {
    if (style.name != "style") return;
    const auto id = docx_style_id(style);
    const auto raw = docx_style_name(style);
    if (!id || !raw) return;
    const std::string_view type = ooxml_attr(style, "type").value_or("paragraph");
    const bool paragraph = type == "paragraph";
    if (!paragraph && type != "character") return;
    ImportedStyle def;
    def.name = *raw;
    if (paragraph && def.name == "Normal") def.name = "[Basic Paragraph]";
    if (!paragraph && def.name == "Default Paragraph Font") def.name = "[None]";
    if (const auto parent = docx_child_given_val(style, "basedOn"))
      if (auto it = raw_names.find(*parent); it != raw_names.end())
        def.basedOn = it->second == "Normal" ? std::string("[Basic Paragraph]") : it->second;
    def.para = docx_paragraph_attrs(ooxml_child(style, "pPr"));
    def.chars = docx_run_attrs(ooxml_child(style, "rPr"));
    if (paragraph) {
      out.paragraphIds.insert_or_assign(std::string(*id), def.name);
      if (def.name != "[Basic Paragraph]") out.paragraph.push_back(std::move(def));
    } else {
      out.characterIds.insert_or_assign(std::string(*id), def.name);
      if (def.name != "[None]") out.character.push_back(std::move(def));
    }
  });
  return out;
}

void story_set_paragraph_format(Story& story, std::size_t start, std::size_t end, const std::string& style,
                                const ParaAttrs& para) {
  start = story_round_offset(story, start);
  end = story_round_offset(story, end);
  // The end of the text lies in the last paragraph, where the import asks.
  auto paragraph_at = [&](std::size_t offset) {
    return offset == story.text.size() ? story.paras.size() - 1 : count_lf(story.text, offset);
  };
  const std::size_t first = paragraph_at(start);
  const std::size_t last = paragraph_at(std::max(start, end));
  story.paras.edit_range(first, last + 1, [&](ParaFormat& format) {
    format.style = style;
    format.para = para;
    format.chars = CharAttrs{};
  });
  story.rev += 1;
}

std::vector<ImportedStyle> select_used_styles(const std::vector<ImportedStyle>& styles,
                                              std::set<std::string> used) {
  for (;;) {
    std::vector<std::string> missing;
    for (const ImportedStyle& s : styles)
      if (used.count(s.name) && s.basedOn && !used.count(*s.basedOn)) missing.push_back(*s.basedOn);
    if (missing.empty()) break;
    used.insert(missing.begin(), missing.end());
  }
  std::vector<ImportedStyle> out;
  for (const ImportedStyle& s : styles)
    if (used.count(s.name)) out.push_back(s);
  return out;
}

std::set<std::string> para_style_names_used(const Story& story) {
  std::set<std::string> out;
  for (const ParaFormat& p : story.paras) out.insert(p.style);
  return out;
}

std::set<std::string> char_style_names_used(const Story& story) {
  std::set<std::string> out;
  for (const CharRun& r : story.chars) out.insert(r.format.style);
  return out;
}

}  // namespace pm
