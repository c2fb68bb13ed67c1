#include "idml/xml_tree.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "doc/text/text_unicode.h"

namespace pm {

XmlElement::XmlElement() = default;
XmlElement::XmlElement(std::string n) : name(std::move(n)) {}
XmlElement::XmlElement(const XmlElement&) = default;
XmlElement::XmlElement(XmlElement&&) noexcept = default;
XmlElement& XmlElement::operator=(const XmlElement&) = default;
XmlElement& XmlElement::operator=(XmlElement&&) noexcept = default;

XmlElement::~XmlElement() {
  if (children.empty()) return;
  // Each list is freed only after the child lists of its elements were
  // taken out, so every element destroyed here has no children left.
  std::vector<std::vector<XmlNode>> pending;
  pending.push_back(std::move(children));
  while (!pending.empty()) {
    std::vector<XmlNode> list = std::move(pending.back());
    pending.pop_back();
    for (XmlNode& n : list)
      if (XmlElement* e = n.element(); e && !e->children.empty()) pending.push_back(std::move(e->children));
  }
}

void escape_xml(std::string& out, std::string_view text, bool attribute, std::size_t* replaced) {
  std::size_t run = 0;  // start of the bytes not yet copied
  const auto flush = [&](std::size_t i) { out.append(text.substr(run, i - run)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::string_view with;
    std::size_t skip = 1;
    if (c == '&') {
      with = "&amp;";
    } else if (c == '<') {
      with = "&lt;";
    } else if (c == '>') {
      with = "&gt;";
    } else if (c == '"') {
      if (!attribute) continue;
      with = "&quot;";
    } else if (c == '\t' || c == '\n' || c == '\r') {
      if (!attribute) continue;
      with = c == '\t' ? "&#x9;" : c == '\n' ? "&#xa;" : "&#xd;";
    } else if (c < 0x20) {
      // No XML character, not even as a reference: U+FFFD stands in, so
      // that two names apart only by it stay apart.
      with = "\xEF\xBF\xBD";
      if (replaced) ++*replaced;
    } else if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
               (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      with = "\xEF\xBF\xBD";  // U+FFFE and U+FFFF are no XML characters
      skip = 3;
      if (replaced) ++*replaced;
    } else if (c >= 0x80) {
      // Invalid UTF-8 and encoded surrogates would make the part unreadable.
      const utf8::Decoded d = utf8::decode(text, i);
      if (d.cp != utf8::kReplacement || text.substr(i, 3) == "\xEF\xBF\xBD") {
        i += d.size - 1;
        continue;
      }
      with = "\xEF\xBF\xBD";
      skip = d.size;
      if (replaced) ++*replaced;
    } else {
      continue;
    }
    flush(i);
    out.append(with);
    i += skip - 1;
    run = i + 1;
  }
  flush(text.size());
}

namespace {

// A name the writer can vouch for: ASCII letters, digits and "_:.-", not
// starting with a digit, "." or "-". Anything else (empty, a space, a quote,
// any byte past ASCII) is left for a reader to judge.
constexpr std::array<std::uint8_t, 256> kXmlNameBytes = [] {
  std::array<std::uint8_t, 256> t{};  // 1: may start a name, 2: may follow
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    const bool more = letter || (c >= '0' && c <= '9') || c == '.' || c == '-';
    t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((letter ? 1 : 0) | (more ? 2 : 0));
  }
  return t;
}();

bool plain_xml_name(std::string_view name) {
  if (name.empty() || !(kXmlNameBytes[static_cast<unsigned char>(name[0])] & 1)) return false;
  unsigned all = 2;
  for (const char c : name) all &= kXmlNameBytes[static_cast<unsigned char>(c)];
  return all != 0;
}

// The names of the tag are plain and none repeats. A 64-bit sieve of the
// names met spares comparing most pairs; many attributes go through a set,
// so no element costs the square of its attributes.
bool plain_xml_tag(const XmlElement& e) {
  if (!plain_xml_name(e.name)) return false;
  const XmlAttributes& attrs = e.attributes;
  constexpr std::size_t kSievedNames = 32;
  if (attrs.size() > kSievedNames) {
    std::unordered_set<std::string_view> seen;
    for (const auto& [name, value] : attrs)
      if (!plain_xml_name(name) || !seen.insert(name).second) return false;
    return true;
  }
  std::uint64_t sieve = 0;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    const std::string& name = attrs[i].first;
    if (!plain_xml_name(name)) return false;
    const std::uint64_t bit = std::uint64_t{1}
                              << ((name.size() * 7 + static_cast<unsigned char>(name.back()) * 3 +
                                   static_cast<unsigned char>(name[name.size() / 2])) &
                                  63);
    if (sieve & bit)
      for (std::size_t j = 0; j < i; ++j)
        if (attrs[j].first == name) return false;
    sieve |= bit;
  }
  return true;
}

// A target and data that make a processing instruction the reader takes as
// one (not the declaration, nothing closing it early).
bool plain_processing_instruction(std::string_view target, std::string_view data) {
  if (!plain_xml_name(target) || (target.size() == 3 && (target[0] | 0x20) == 'x' &&
                                  (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l'))
    return false;
  return data.find("?>") == std::string_view::npos;
}

void write_xml_start_tag(const XmlElement& e, std::string& out, std::size_t depth, std::size_t* replaced) {
  out.append(depth, '\t');
  out += '<';
  out += e.name;
  for (const auto& [name, value] : e.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    escape_xml(out, value, true, replaced);
    out += '"';
  }
}

bool has_element_child(const XmlElement& e) {
  for (const XmlNode& n : e.children)
    if (n.element()) return true;
  return false;
}

void write_xml_end_tag(const XmlElement& e, std::string& out, std::size_t depth) {
  if (depth > 0 && has_element_child(e)) out.append(depth, '\t');
  out += "</";
  out += e.name;
  out += ">\n";
}

}  // namespace

bool write_xml_dom(const XmlElement& element, std::string& out, std::size_t depth, std::size_t* replaced) {
  // Text and values are escaped and mended as they are written; names are
  // written as built, so they, the nesting and the instructions are judged.
  bool sound = true;
  // An explicit stack of open elements and the next child of each, so a
  // built tree of any depth is written without recursion.
  struct Open {
    const XmlElement* e;
    std::size_t next;
    std::size_t depth;
  };
  std::vector<Open> open;
  const auto start = [&](const XmlElement& e, std::size_t d) {
    if (d >= kMaxXmlDepth || !plain_xml_tag(e)) sound = false;
    write_xml_start_tag(e, out, d, replaced);
    if (e.children.empty()) {
      out += "/>\n";
      return;
    }
    out += '>';
    if (has_element_child(e)) out += '\n';
    open.push_back({&e, 0, d});
  };
  start(element, depth);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.e->children.size()) {
      write_xml_end_tag(*top.e, out, top.depth);
      open.pop_back();
      continue;
    }
    const XmlNode& child = top.e->children[top.next++];
    const std::size_t child_depth = top.depth + 1;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, XmlElement>) {
            start(v, child_depth);  // may move `open`: `top` is not used after this
          } else if constexpr (std::is_same_v<V, XmlText>) {
            escape_xml(out, v.text, false, replaced);
          } else if constexpr (std::is_same_v<V, XmlCData>) {
            // A "]]>" inside is split across two sections.
            out += "<![CDATA[";
            const std::string text = utf8::sanitize(v.text);
            std::string_view rest = text;
            for (std::size_t at; (at = rest.find("]]>")) != std::string_view::npos;
                 rest.remove_prefix(at + 3)) {
              out.append(rest.substr(0, at));
              out += "]]]]><![CDATA[>";
            }
            out.append(rest);
            out += "]]>";
          } else {
            const std::string target = utf8::sanitize(v.target), data = utf8::sanitize(v.data);
            if (!plain_processing_instruction(target, data)) sound = false;
            out += "<?";
            out += target;
            if (!data.empty()) {
              out += ' ';
              out += data;
            }
            out += "?>";
          }
        },
        child.value);
  }
  return sound;
}

std::string write_xml_document(const XmlElement& root, std::string_view prolog) {
  std::string out(kXmlDeclarationLine);
  out += prolog;
  out += '\n';
  write_xml_dom(root, out, 0);
  return out;
}

void xml_set_attr_string(XmlElement& element, std::string_view name, std::string value) {
  for (auto& [n, v] : element.attributes)
    if (n == name) {
      v = std::move(value);
      return;
    }
  element.attributes.emplace_back(std::string(name), std::move(value));
}

void xml_set_attr(XmlElement& element, std::string_view name, std::string_view value) {
  xml_set_attr_string(element, name, std::string(value));
}

namespace {
template <class Int>
std::string xml_decimal(Int value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}
}  // namespace

void xml_set_attr_u64(XmlElement& element, std::string_view name, std::uint64_t value) {
  xml_set_attr_string(element, name, xml_decimal(value));
}
void xml_set_attr_i32(XmlElement& element, std::string_view name, std::int32_t value) {
  xml_set_attr_string(element, name, xml_decimal(value));
}
void xml_set_attr_u32(XmlElement& element, std::string_view name, std::uint32_t value) {
  xml_set_attr_string(element, name, xml_decimal(value));
}
XmlElement xml_with_attr_i16(XmlElement element, std::string_view name, std::int16_t value) {
  xml_set_attr_string(element, name, xml_decimal(value));
  return element;
}
XmlElement xml_with_attr_u64(XmlElement element, std::string_view name, std::uint64_t value) {
  xml_set_attr_string(element, name, xml_decimal(value));
  return element;
}

XmlElement xml_push_text(XmlElement element, std::string text) {
  element.children.emplace_back(XmlText{std::move(text)});
  return element;
}
XmlElement xml_push_text_str(XmlElement element, std::string_view text) {
  element.children.emplace_back(XmlText{std::string(text)});
  return element;
}

std::optional<std::string_view> find_xml_attribute(const XmlAttributes& attributes, std::string_view name) {
  for (const auto& [n, v] : attributes)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}
std::optional<std::string_view> find_xml_attribute(const XmlElement& element, std::string_view name) {
  return find_xml_attribute(element.attributes, name);
}

std::string_view xml_local_name(std::string_view name) { return xml::local_name_after_last_colon(name); }

const XmlElement* xml_child(const XmlElement& element, std::string_view name) {
  for (const XmlNode& n : element.children) {
    const XmlElement* props = n.element();
    if (!props || xml_local_name(props->name) != "Properties") continue;
    for (const XmlNode& p : props->children)
      if (const XmlElement* e = p.element(); e && xml_local_name(e->name) == name) return e;
    return nullptr;  // only the first "Properties" child counts
  }
  return nullptr;
}

std::string xml_text_content(const XmlElement& element) {
  std::string out;
  struct Open {
    const XmlElement* e;
    std::size_t next;
  };
  std::vector<Open> open{{&element, 0}};
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.e->children.size()) {
      open.pop_back();
      continue;
    }
    const XmlNode& n = top.e->children[top.next++];
    if (const XmlElement* e = n.element())
      open.push_back({e, 0});
    else if (const auto* t = std::get_if<XmlText>(&n.value))
      out += t->text;
    else if (const auto* c = std::get_if<XmlCData>(&n.value))
      out += c->text;
  }
  return out;
}

std::optional<std::string> xml_attr_owned(const XmlElement& element, std::string_view name) {
  if (auto v = find_xml_attribute(element, name)) return std::string(*v);
  if (const XmlElement* p = xml_child(element, name)) return xml_text_content(*p);
  return std::nullopt;
}

std::optional<double> parse_idml_f64(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> xml_attr_f64(const XmlElement& element, std::string_view name) {
  const auto v = xml_attr_owned(element, name);
  if (!v) return std::nullopt;
  return parse_idml_f64(trim_unicode_white_space(*v));
}

std::optional<bool> xml_attr_bool(const XmlElement& element, std::string_view name) {
  const auto v = xml_attr_owned(element, name);
  if (!v) return std::nullopt;
  const std::string_view t = trim_unicode_white_space(*v);
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

}  // namespace pm
