#include "epub/markup.h"

#include <cstdint>
#include <set>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/text/variable_values.h"

namespace pm {

namespace {

// Characters XML 1.0 does not allow in a document.
bool forbidden_in_xml(char32_t cp) {
  return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
}

bool is_marker(char32_t cp) { return cp >= 0xE000 && cp <= 0xE1FF; }

std::string escape_markup(std::string_view text, std::string_view line_break) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const utf8::Decoded d = utf8::decode(text, i);
    const std::size_t at = i;
    i += d.size;
    switch (d.cp) {
      case U'"':
        out += "&quot;";
        continue;
      case U'&':
        out += "&amp;";
        continue;
      case U'<':
        out += "&lt;";
        continue;
      case U'>':
        out += "&gt;";
        continue;
      case 0x00AD:
        out += "&#173;";
        continue;
      case 0x2028:
        out += line_break;
        continue;
      default:
        break;
    }
    if (is_marker(d.cp) || forbidden_in_xml(d.cp)) continue;
    if (d.cp == utf8::kReplacement && !utf8::is_encoding_of(text.substr(at, d.size), d.cp))
      utf8::append(out, d.cp);
    else
      out.append(text, at, d.size);
  }
  return out;
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }

template <class Pred>
bool all_of_text(std::string_view s, Pred pred) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

bool alpha_of(std::string_view s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi && all_of_text(s, is_ascii_alpha);
}
bool alnum_of(std::string_view s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi && all_of_text(s, is_ascii_alnum);
}

}  // namespace

std::string escape_html_text(std::string_view text) { return escape_markup(text, "<br/>"); }

std::string escape_html_attribute(std::string_view text) { return escape_markup(text, " "); }

std::string css_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    const std::size_t at = i;
    i += d.size;
    if (d.cp < 0x20 || d.cp == 0x7F || d.cp == U'"' || d.cp == U'\\' || d.cp == U'<' || d.cp == U'>') {
      // A hexadecimal escape ends at its space; NUL is not allowed even escaped.
      const char32_t cp = d.cp == 0 ? utf8::kReplacement : d.cp;
      out += '\\';
      bool leading = true;
      for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned nibble = (cp >> shift) & 0xF;
        if (leading && nibble == 0 && shift > 0) continue;
        leading = false;
        out += kHex[nibble];
      }
      out += ' ';
    } else if (d.cp == utf8::kReplacement && !utf8::is_encoding_of(text.substr(at, d.size), d.cp)) {
      utf8::append(out, d.cp);
    } else {
      out.append(text, at, d.size);
    }
  }
  out += '"';
  return out;
}

std::string ascii_slug(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    i += d.size;
    if (d.cp >= U'A' && d.cp <= U'Z')
      out += static_cast<char>(d.cp - U'A' + 'a');
    else if ((d.cp >= U'a' && d.cp <= U'z') || (d.cp >= U'0' && d.cp <= U'9'))
      out += static_cast<char>(d.cp);
    else
      out += '-';
  }
  return out;
}

std::string css_class_name(std::string_view style_name) {
  const std::string slug = ascii_slug(style_name);
  const std::size_t first = slug.find_first_not_of('-');
  if (first == std::string::npos) return "basic";
  const std::size_t last = slug.find_last_not_of('-');
  std::string stripped = slug.substr(first, last - first + 1);
  if (is_ascii_digit(stripped.front())) return "s-" + stripped;
  return stripped;
}

ClassMap assign_class_names(const std::vector<std::string_view>& style_names) {
  ClassMap map;
  std::set<std::string> taken;
  for (std::string_view name : style_names) {
    const std::string base = css_class_name(name);
    std::string candidate = base;
    for (std::uint64_t n = 1; taken.contains(candidate);) candidate = cat(base, '-', ++n);
    taken.insert(candidate);
    map.insert_or_assign(std::string(name), std::move(candidate));
  }
  return map;
}

bool is_allowed_export_element(std::string_view name, bool inline_run) {
  static constexpr std::string_view kBlocks[] = {"p",  "h1",  "h2",  "h3",    "h4",         "h5",        "h6",
                                                 "li", "pre", "div", "aside", "blockquote", "figcaption"};
  static constexpr std::string_view kPhrases[] = {"b",    "i",    "q",    "em",   "sub",   "sup",
                                                  "span", "code", "mark", "cite", "small", "strong"};
  if (inline_run) {
    for (std::string_view n : kPhrases)
      if (n == name) return true;
  } else {
    for (std::string_view n : kBlocks)
      if (n == name) return true;
  }
  return false;
}

std::string normalize_media_type(std::string_view media_type) {
  std::string type = to_lower_ascii(media_type.substr(0, media_type.find(';')));
  const std::size_t first = type.find_first_not_of(" \t");
  const std::size_t last = type.find_last_not_of(" \t");
  type = first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
  if (type == "image/jpg" || type == "image/pjpeg") return "image/jpeg";
  if (type == "image/x-png") return "image/png";
  return type;
}

std::string_view extension_for_media_type(std::string_view media_type) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"image/jpeg", "jpg"}, {"image/gif", "gif"}, {"image/webp", "webp"}, {"image/svg+xml", "svg"},
      {"audio/aac", "aac"},  {"audio/ogg", "ogg"}, {"audio/wav", "wav"},   {"audio/mp4", "m4a"},
      {"audio/mpeg", "mp3"}, {"video/ogg", "ogv"}, {"video/webm", "webm"}, {"video/quicktime", "mov"},
      {"video/mp4", "mp4"},
  };
  for (const auto& [type, extension] : kTable)
    if (type == media_type) return extension;
  return "png";
}

std::string expand_text_variables(const Document& doc, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp >= 0xE100 && d.cp <= 0xE1FF) {
      if (auto value = text_variable_text(doc, d.cp - 0xE100, std::nullopt)) out += *value;
    } else {
      out.append(text, i, d.size);
    }
    i += d.size;
  }
  return out;
}

std::string plain_text_prefix(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && count < limit;) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (d.cp < 0xE000 || d.cp > 0xE0FF) {
      out.append(text, i, d.size);
      ++count;
    }
    i += d.size;
  }
  return out;
}

bool is_language_tag(std::string_view text) {
  std::vector<std::string_view> tags;
  for (std::size_t start = 0;;) {
    const std::size_t dash = text.find('-', start);
    tags.push_back(
        text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < tags.size() ? tags[k] : std::string_view(); };
  const auto is_x = [](std::string_view t) { return t == "x" || t == "X"; };
  // privateuse = "x" 1*("-" 1*8alphanum)
  const auto private_use = [&](std::size_t k) {
    if (!is_x(at(k)) || k + 1 >= tags.size()) return false;
    for (std::size_t j = k + 1; j < tags.size(); ++j)
      if (!alnum_of(tags[j], 1, 8)) return false;
    return true;
  };
  if (private_use(0)) return true;
  // language = 2*3ALPHA ["-" extlang] / 4ALPHA / 5*8ALPHA; extlang = 3ALPHA *2("-" 3ALPHA)
  if (!alpha_of(at(0), 2, 8)) return false;
  const bool short_language = at(0).size() <= 3;
  ++i;
  for (int ext = 0; short_language && ext < 3 && alpha_of(at(i), 3, 3); ++ext) ++i;
  if (alpha_of(at(i), 4, 4)) ++i;                                                               // script
  if (alpha_of(at(i), 2, 2) || (at(i).size() == 3 && all_of_text(at(i), is_ascii_digit))) ++i;  // region
  // variant = 5*8alphanum / (DIGIT 3alphanum)
  while (alnum_of(at(i), 5, 8) || (at(i).size() == 4 && is_ascii_digit(at(i)[0]) && alnum_of(at(i), 4, 4)))
    ++i;
  // extension = singleton 1*("-" (2*8alphanum))
  while (at(i).size() == 1 && is_ascii_alnum(at(i)[0]) && !is_x(at(i))) {
    std::size_t j = i + 1;
    while (alnum_of(at(j), 2, 8)) ++j;
    if (j == i + 1) return false;
    i = j;
  }
  if (i == tags.size()) return true;
  return private_use(i);
}

}  // namespace pm
