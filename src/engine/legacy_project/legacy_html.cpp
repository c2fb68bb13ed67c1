#include "engine/legacy_project/legacy_html.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Into a new string: replacing in place moves the rest of the text each time.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = 0; (at = text.find(from, done)) != std::string::npos; done = at + from.size()) {
    out.append(text, done, at - done);
    out += to;
  }
  if (done == 0) return;
  out.append(text, done);
  text = std::move(out);
}

std::optional<double> parse_size(std::string value) {
  while (value.ends_with("pt")) value.resize(value.size() - 2);
  while (value.ends_with("px")) value.resize(value.size() - 2);
  const std::string_view v = legacy_trim_white_space(value);
  double out = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || v.empty()) return std::nullopt;
  return out;
}

bool bold_weight(std::string_view v) {
  if (v == "bold") return true;
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty() || v.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::string_view digits = v.substr(std::min(v.find_first_not_of('0'), v.size()));
  if (digits.size() > 4) return true;
  unsigned n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n >= 600;
}

}  // namespace

std::string_view legacy_trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const auto d = utf8::decode(text, 0);
    if (!is_white_space(d.cp)) break;
    text.remove_prefix(d.size);
  }
  while (!text.empty()) {
    const std::size_t at = utf8::floor_char_boundary(text, text.size() - 1);
    if (!is_white_space(utf8::decode(text, at).cp)) break;
    text.remove_suffix(text.size() - at);
  }
  return text;
}

std::string decode_html_entities(std::string_view text) {
  // One pass: an "&" that "&amp;" gives never starts another entity
  // ("&amp;lt;" reads "&lt;").
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", "\u00A0"}, {"&lt;", "<"},   {"&gt;", ">"}, {"&quot;", "\""},
      {"&#39;", "'"},       {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text, i, amp - i);
    i = amp;
    bool matched = false;
    for (const auto& [from, to] : kEntities)
      if (text.substr(i, from.size()) == from) {
        out += to;
        i += from.size();
        matched = true;
        break;
      }
    if (!matched) {
      out += '&';
      ++i;
    }
  }
  out.append(text, i);
  return out;
}

std::optional<std::string> css_declaration_value(std::string_view declarations, std::string_view property) {
  std::size_t start = 0;
  while (start <= declarations.size()) {
    const std::size_t end = std::min(declarations.find(';', start), declarations.size());
    const std::string_view decl = declarations.substr(start, end - start);
    if (const std::size_t colon = decl.find(':'); colon != std::string_view::npos)
      if (to_lower_ascii(legacy_trim_white_space(decl.substr(0, colon))) == to_lower_ascii(property))
        return std::string(legacy_trim_white_space(decl.substr(colon + 1)));
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> html_attribute_value(std::string_view tag, std::string_view name) {
  const std::string needle = cat(name, "=\"");
  const std::size_t at = tag.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + needle.size();
  const std::size_t to = tag.find('"', from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(tag.substr(from, to - from));
}

namespace {

std::string_view body_region(std::string_view html) {
  const std::size_t body = html.find("<body");
  const std::size_t body_end = html.rfind("</body>");
  if (body != std::string_view::npos && body_end != std::string_view::npos && body_end > body)
    return html.substr(body, body_end - body);
  return html;
}

// Calls `each(tag, content)` for every <p> element in order; the number of
// them.
template <class Each>
std::size_t for_each_paragraph_element(std::string_view region, Each&& each) {
  std::size_t n = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = region.find("<p", at);
    if (open == std::string_view::npos) break;
    const std::size_t gt = region.find('>', open);
    if (gt == std::string_view::npos) break;
    const std::size_t close = region.find("</p>", open);
    each(region.substr(open, gt - open),
         region.substr(gt + 1, (close == std::string_view::npos ? region.size() : close) - (gt + 1)));
    ++n;
    if (close == std::string_view::npos) break;
    at = close + 4;
  }
  return n;
}

// A story with no <p> element: its text without tags, as one paragraph
// (which may hold line feeds of its own); none when that is blank.
std::vector<LegacyParagraph> untagged_paragraphs(std::string_view html);

}  // namespace

std::size_t legacy_html_paragraph_count(std::string_view html) {
  const std::size_t elements =
      for_each_paragraph_element(body_region(html), [](std::string_view, std::string_view) {});
  if (elements > 0) return elements;
  const std::vector<LegacyParagraph> untagged = untagged_paragraphs(html);
  if (untagged.empty()) return 0;
  return 1 + static_cast<std::size_t>(std::count(untagged[0].text.begin(), untagged[0].text.end(), '\n'));
}

std::vector<LegacyParagraph> legacy_html_to_paragraphs(std::string_view html) {
  std::vector<LegacyParagraph> out;
  for_each_paragraph_element(body_region(html), [&](std::string_view tag, std::string_view content) {
    LegacyParagraph p;
    std::string style = html_attribute_value(tag, "style").value_or("");
    if (auto align = html_attribute_value(tag, "align"))
      p.align = *align == "right"     ? Align::Right
                : *align == "justify" ? Align::LeftJustified
                : *align == "center"  ? Align::Center
                                      : Align::Left;
    std::string text;
    for (std::size_t i = 0; i < content.size();) {
      if (content[i] != '<') {
        text.push_back(content[i++]);
        continue;
      }
      const std::size_t end = content.find('>', i);
      if (end == std::string_view::npos) break;
      const std::string inner_tag(content.substr(i, end - i + 1));
      const std::string lower = to_lower_ascii(inner_tag);
      if (lower.size() >= 3) {
        if (lower.starts_with("<br"))
          text += "\u2028";
        else if (lower.starts_with("<b>") || (lower.size() >= 7 && lower.starts_with("<strong")))
          p.bold = true;
        else if (lower.starts_with("<i>") || lower.starts_with("<em"))
          p.italic = true;
        else if (lower.size() >= 5 && lower.starts_with("<span"))
          if (auto s = html_attribute_value(inner_tag, "style")) style += ";" + *s;
      }
      i = end + 1;
    }
    text = decode_html_entities(text);
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    p.text = std::move(text);
    if (auto size = css_declaration_value(style, "font-size")) p.size = parse_size(*size);
    if (auto weight = css_declaration_value(style, "font-weight"); weight && bold_weight(*weight))
      p.bold = true;
    if (auto slant = css_declaration_value(style, "font-style"); slant && *slant == "italic") p.italic = true;
    if (auto color = css_declaration_value(style, "color")) p.color = *color;
    if (auto family = css_declaration_value(style, "font-family")) {
      std::string_view f = legacy_trim_white_space(std::string_view(*family).substr(0, family->find(',')));
      while (!f.empty() && (f.front() == '\'' || f.front() == '"')) f.remove_prefix(1);
      while (!f.empty() && (f.back() == '\'' || f.back() == '"')) f.remove_suffix(1);
      if (!f.empty()) p.family = std::string(f);
    }
    out.push_back(std::move(p));
  });
  if (!out.empty()) return out;
  return untagged_paragraphs(html);
}

namespace {

std::vector<LegacyParagraph> untagged_paragraphs(std::string_view html) {
  std::string all(html);
  replace_all(all, "<br>", "\u2028");
  all = decode_html_entities(all);
  std::string stripped;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '<') {
      const std::size_t end = all.find('>', i);
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    if (all[i] == '>') continue;
    stripped.push_back(all[i]);
  }
  const std::string_view trimmed = legacy_trim_white_space(stripped);
  if (trimmed.empty()) return {};
  LegacyParagraph p;
  p.text = std::string(trimmed);
  return {p};
}

}  // namespace

}  // namespace pm
