#include "epub/story_markup.h"

#include <algorithm>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/style_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "epub/stylesheet.h"

namespace pm {

namespace {

std::string class_for(const ClassMap& map, const std::string& style) {
  if (auto it = map.find(style); it != map.end()) return it->second;
  return css_class_name(style);
}

// Whether conditions hide the run: every condition it names is a hidden
// one of the document.
bool hidden_by_conditions(const Document& doc, const CharAttrs& own) {
  if (!own.conditions || own.conditions->empty() || doc.conditions.empty()) return false;
  return std::all_of(own.conditions->begin(), own.conditions->end(), [&](const std::string& name) {
    return std::any_of(doc.conditions.begin(), doc.conditions.end(),
                       [&](const Condition& c) { return c.name == name && !c.visible; });
  });
}

std::string inline_declarations(const Document& doc, const CharAttrs& own) {
  std::string css;
  if (own.fontStyle) {
    const std::string lower = unicode_lower(*own.fontStyle);
    if (lower.find("bold") != std::string::npos) css += "font-weight: bold; ";
    if (lower.find("italic") != std::string::npos) css += "font-style: italic; ";
  }
  if (own.fill)
    if (auto color = css_color_declaration(doc, *own.fill, own.fillTint.value_or(1.0f))) css += *color;
  if (own.underline == true) css += "text-decoration: underline; ";
  if (own.capitalization == Capitalization::AllCaps) css += "text-transform: uppercase; ";
  while (!css.empty() && css.back() == ' ') css.pop_back();
  return css;
}

}  // namespace

StyleClasses style_classes(const Document& doc) {
  return {assign_style_class_names(doc.styles->paragraph), assign_style_class_names(doc.styles->character)};
}

std::string story_markup(const Document& doc, Id story) {
  return story_markup(doc, story, style_classes(doc));
}

std::string story_markup(const Document& doc, Id story_id, const StyleClasses& classes) {
  const auto found = doc.stories.find(story_id);
  if (found == doc.stories.end() || !found->second) return {};
  const Story& story = *found->second;
  const Styles& styles = *doc.styles;
  const std::string_view text = story.text;
  std::string out;
  out.reserve(text.size() * 2);
  const auto ranges = story_paragraph_ranges(story);
  std::size_t run = 0;
  std::size_t run_start = 0;
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    const auto [start, end] = ranges[p];
    static const ParaFormat kPlain;
    const ParaFormat& format = p < story.paras.size() ? story.paras[p] : kPlain;
    const std::optional<ExportTag> tag = find_export_tag(styles, format.style, false);
    const std::string element = tag && is_allowed_export_element(tag->tag, false) ? tag->tag : "p";
    const std::string cls = tag && !tag->class_.empty() ? escape_html_attribute(tag->class_)
                                                        : class_for(classes.paragraph, format.style);
    const bool rtl = resolve_para_format(styles, format).para.direction == TextDirection::RightToLeft;
    out += cat('<', element, " class=\"", cls, '"', rtl ? " dir=\"rtl\"" : "", '>');
    if (trim_unicode_white_space(text.substr(start, end - start)).empty()) out += "&#160;";
    // Runs are laid end to end; those ending before this paragraph are done.
    while (run < story.chars.size() && run_start + story.chars[run].len <= start) {
      run_start += story.chars[run].len;
      ++run;
    }
    std::size_t r_start = run_start;
    for (std::size_t r = run; r < story.chars.size() && r_start < end; r_start += story.chars[r].len, ++r) {
      const CharRun& cr = story.chars[r];
      const std::size_t a = std::max<std::size_t>(r_start, start);
      const std::size_t b = std::min<std::size_t>(r_start + cr.len, end);
      if (a >= b) continue;
      const CharAttrs& own = cr.format.over;
      if (hidden_by_conditions(doc, own) || own.change == ChangeMark::Deleted) continue;
      std::string_view part = text.substr(a, b - a);
      const std::string escaped = has_variable_marker(part)
                                      ? escape_html_text(expand_text_variables(doc, part))
                                      : escape_html_text(part);
      std::string inline_element = "span";
      std::string class_attr;
      if (cr.format.style != "[None]") {
        const std::optional<ExportTag> ctag = find_export_tag(styles, cr.format.style, true);
        if (ctag && is_allowed_export_element(ctag->tag, true)) inline_element = ctag->tag;
        const std::string ccls = ctag && !ctag->class_.empty()
                                     ? escape_html_attribute(ctag->class_)
                                     : class_for(classes.character, cr.format.style);
        class_attr = cat(" class=\"", ccls, '"');
      }
      const std::string css = inline_declarations(doc, own);
      if (!class_attr.empty() || !css.empty())
        out += cat('<', inline_element, class_attr, css.empty() ? std::string() : cat(" style=\"", css, '"'),
                   '>', escaped, "</", inline_element, '>');
      else
        out += escaped;
    }
    out += cat("</", element, ">\n");
  }
  return out;
}

}  // namespace pm
