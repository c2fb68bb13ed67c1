#include "doc/text/xref_format.h"

#include "base/utf8.h"
#include "doc/document.h"
#include "doc/text/list_number.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"

namespace pm {

std::optional<std::string_view> xref_attribute(std::string_view tag, std::string_view name) {
  std::string needle = std::string(name) + "=\"";
  std::size_t at = tag.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t start = at + needle.size();
  std::size_t end = tag.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return tag.substr(start, end - start);
}

namespace {

std::string_view trim_end_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

// The replacement of a building block, or none for a tag that is none.
std::optional<std::string> block_text(std::string_view inner, const XrefTexts& t) {
  std::size_t end = 0;
  while (end < inner.size()) {
    auto d = utf8::decode(inner, end);
    if (is_unicode_white_space(d.cp)) break;
    end += d.size;
  }
  std::string_view name = inner.substr(0, end);
  if (name == "fullPara") return t.para_num.empty() ? t.para_text : t.para_num + " " + t.para_text;
  if (name == "paraText") return t.para_text;
  if (name == "paraNum") return t.para_num;
  if (name == "pageNum") return t.page_num;
  if (name == "txtAnchrName") return t.anchor_name;
  if (name == "chapNum") return t.chapter_num;
  if (name == "fileName") return t.file_name;
  if (name == "partialPara") {
    std::string_view delim = xref_attribute(inner, "delim").value_or("");
    bool include = xref_attribute(inner, "includeDelim") == std::optional<std::string_view>("true");
    std::size_t at = delim.empty() ? std::string::npos : t.para_text.find(delim);
    if (at == std::string::npos) return t.para_text;
    return t.para_text.substr(0, include ? at + delim.size() : at);
  }
  return std::nullopt;
}

std::string convert_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  char32_t prev = ' ';
  for (std::size_t i = 0; i < text.size();) {
    auto d = utf8::decode(text, i);
    if (d.cp == '"') {
      bool opening = is_unicode_white_space(prev) || prev == '(' || prev == '[';
      out += opening ? "\u201C" : "\u201D";
    } else {
      out.append(text, i, d.size);
    }
    prev = d.cp;
    i += d.size;
  }
  return out;
}

}  // namespace

std::string render_xref_format(std::string_view definition, const XrefTexts& texts) {
  std::string result;
  std::string_view rest = definition;
  while (true) {
    std::size_t lt = rest.find('<');
    if (lt == std::string_view::npos) {
      result += rest;
      break;
    }
    result += rest.substr(0, lt);
    std::size_t gt = rest.find('>', lt + 1);
    if (gt == std::string_view::npos) {
      // An unterminated tag ends the text as written, quotes and all.
      result += rest.substr(lt);
      return result;
    }
    std::string_view tag = rest.substr(lt, gt - lt + 1);
    std::string_view inner = trim_unicode_white_space(
        trim_end_slashes(trim_unicode_white_space(rest.substr(lt + 1, gt - lt - 1))));
    if (auto text = block_text(inner, texts))
      result += *text;
    else
      result += tag;
    rest = rest.substr(gt + 1);
    if (result.size() >= kMaxXrefTextBytes) break;
  }
  if (result.size() > kMaxXrefTextBytes) result.resize(utf8::floor_char_boundary(result, kMaxXrefTextBytes));
  return convert_quotes(result);
}

void push_text_without_markers(std::string_view stretch, std::string& out) {
  for (std::size_t i = 0; i < stretch.size();) {
    auto d = utf8::decode(stretch, i);
    if (d.cp == '\t' || d.cp == 0x2028)
      out.push_back(' ');
    else if (d.cp < 0xE000 || d.cp > 0xE1FF)
      out.append(stretch, i, d.size);
    i += d.size;
  }
}

std::string clean_marker_text(std::string_view stretch) {
  std::string out;
  push_text_without_markers(stretch, out);
  return std::string(trim_unicode_white_space(out));
}

std::string_view xref_definition(const std::vector<XrefFormat>& formats, std::string_view name) {
  for (const XrefFormat& f : formats)
    if (f.name == name) return f.definition;
  return "<fullPara />";
}

namespace {

// Byte ranges of the paragraphs, which line feeds separate.
std::pair<std::size_t, std::size_t> paragraph_at(std::string_view text, std::size_t offset,
                                                 std::size_t* index) {
  std::size_t start = 0;
  std::size_t n = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos && lf < offset;
       lf = text.find('\n', start)) {
    start = lf + 1;
    ++n;
  }
  std::size_t end = text.find('\n', start);
  if (index) *index = n;
  return {start, end == std::string_view::npos ? text.size() : end};
}

// The paragraph's number in its list: numbered paragraphs of the same list
// earlier in the story count up from the list's start; a start number
// restarts the count.
std::uint32_t list_number_of(const Styles& styles, const Story& story, std::size_t para,
                             const ParaProps& own) {
  std::uint32_t n = 0;
  bool started = false;
  for (std::size_t i = 0; i <= para && i < story.paras.size(); ++i) {
    ParaProps p = i == para ? own : resolve_para_format(styles, story.paras[i]).para;
    if (p.listType != ListType::Numbers || p.listName != own.listName) continue;
    if (p.startAt)
      n = *p.startAt;
    else
      n = started ? n + 1 : 1;
    started = true;
  }
  return n;
}

}  // namespace

std::optional<XrefTarget> resolve_xref_target(const Document& doc, Id target) {
  if (target == 0) return std::nullopt;
  auto home = doc.stories.find(target / kAnchorStoryFactor);
  if (home != doc.stories.end() && home->second) {
    if (auto at = story_anchor_offset(*home->second, target)) return XrefTarget{home->first, *at};
  }
  for (const auto& [id, story] : doc.stories) {
    if (!story) continue;
    if (auto at = story_anchor_offset(*story, target)) return XrefTarget{id, *at};
  }
  return std::nullopt;
}

std::optional<XrefTexts> cross_reference_text(const Document& doc, const CrossRef& xref) {
  auto target = resolve_xref_target(doc, xref.target);
  if (!target) return std::nullopt;
  const Story& story = *doc.stories.at(target->story);
  static const Styles kNoStyles;
  const Styles& styles = doc.styles ? *doc.styles : kNoStyles;
  std::size_t para = 0;
  auto [start, end] = paragraph_at(story.text, target->offset, &para);

  XrefTexts t;
  t.para_text = clean_marker_text(std::string_view(story.text).substr(start, end - start));
  if (para < story.paras.size()) {
    ParaProps props = resolve_para_format(styles, story.paras[para]).para;
    if (props.listType == ListType::Numbers)
      t.para_num = format_list_number(props.numberStyle, list_number_of(styles, story, para, props)) + ".";
  }
  for (const auto& a : story.anchors)
    if (a && a->id == xref.target) {
      t.anchor_name = a->name;
      break;
    }
  t.chapter_num = std::to_string(doc.settings.chapterNumber);
  t.file_name = doc.title;
  return t;
}

std::string compose_xref_text(const Document& doc, const CrossRef& xref, const XrefPageLookup* pages) {
  auto texts = cross_reference_text(doc, xref);
  if (!texts) return "??";
  std::optional<std::string> label;
  if (pages && *pages) {
    if (auto target = resolve_xref_target(doc, xref.target)) label = (*pages)(target->story, target->offset);
  }
  texts->page_num = label ? std::move(*label) : "?";
  return render_xref_format(xref_definition(doc.xrefFormats, xref.format), *texts);
}

}  // namespace pm
