#include "textimport/docx/ooxml.h"

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "doc/text/outside_text.h"

namespace pm {

namespace {

// An entity or character reference as text; empty for any other entity.
std::string ooxml_reference_text(std::string_view name) {
  if (auto c = xml::predefined_entity(name)) return std::string(1, *c);
  if (name.size() > 1 && name[0] == '#') {
    auto cp = xml::char_ref_value(name.substr(1));
    if (cp && (*cp < 0xD800 || *cp > 0xDFFF) && *cp <= 0x10FFFF) return utf8::encode(*cp);
  }
  return {};
}

// Line ends in text read as LF, as every XML processor reads them (a
// character reference to CR stays).
std::string xml_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// An attribute's value unescaped with its invalid UTF-8 kept as it is (the
// XML reader unescapes UTF-8 only): each piece between invalid sequences on
// its own, as no reference spans one.
std::optional<std::string> unescape_keeping_invalid(std::string_view raw) {
  std::string out;
  std::size_t start = 0;
  const auto piece = [&](std::size_t end) {
    auto value = xml::unescape_value(raw.substr(start, end - start));
    if (value) out += *value;
    return value.has_value();
  };
  for (std::size_t at = 0; at < raw.size();) {
    const utf8::Decoded d = utf8::decode(raw, at);
    if (d.cp == utf8::kReplacement && !utf8::is_encoding_of(raw.substr(at, d.size), d.cp)) {
      if (!piece(at)) return std::nullopt;
      out.append(raw.substr(at, d.size));
      start = at + d.size;
    }
    at += d.size;
  }
  if (!piece(raw.size())) return std::nullopt;
  return out;
}

void ooxml_attributes(OoxmlElement& element, std::string_view raw, std::size_t& mended) {
  std::vector<std::pair<std::string, std::string>>& out = element.attributes;
  std::vector<std::pair<std::string, std::string>> given;
  xml::AttributeReader reader(raw);
  while (auto item = reader.next()) {
    if (!*item) continue;  // a malformed or repeated attribute is skipped
    auto value = xml::unescape_value((*item)->raw_value);
    std::optional<std::string> kept;
    if (!value && !is_valid_utf8((*item)->raw_value)) kept = unescape_keeping_invalid((*item)->raw_value);
    std::string text = value ? std::move(*value) : kept ? std::move(*kept) : std::string();
    std::string name = ooxml_local_name((*item)->name);
    if (!is_valid_utf8(text)) {
      given.emplace_back(cat(kOoxmlGivenMark, name), text);
      mended += mend_invalid_utf8(text);
    }
    out.emplace_back(std::move(name), std::move(text));
  }
  for (auto& entry : given) out.push_back(std::move(entry));
}

}  // namespace

Result<zip::Reader, TextImportError> open_ooxml_archive(std::string_view bytes) {
  zip::Limits limits;
  limits.max_entry = kOoxmlPartCap;
  auto archive = zip::Reader::borrow(bytes, limits);
  if (!archive) return Err(TextImportError::unreadable(archive.error().message));
  return std::move(*archive);
}

Result<std::optional<std::string>, TextImportError> read_ooxml_part(const zip::Reader& archive,
                                                                    std::string_view name) {
  if (!archive.contains(name)) return std::optional<std::string>();
  auto bytes = archive.read(name);
  if (!bytes) {
    const std::string& why = bytes.error().message;
    // The archive refuses a size claim over the cap before inflating.
    if (why.starts_with("entry ") && why.ends_with(" is too large"))
      return Err(TextImportError::unreadable(cat(name, " is larger than 64 MiB uncompressed")));
    return Err(TextImportError::unreadable(why));
  }
  if (bytes->size() > kOoxmlPartCap)
    return Err(TextImportError::unreadable(cat(name, " is larger than 64 MiB uncompressed")));
  return std::optional<std::string>(std::move(*bytes));
}

Result<OoxmlElement, TextImportError> parse_ooxml_tree(std::string_view bytes, std::size_t* mended) {
  xml::PullReader reader(bytes);
  std::vector<OoxmlElement> stack(1);
  std::size_t replaced = 0;
  auto make = [&replaced](const xml::Event& e) {
    OoxmlElement el;
    el.name = ooxml_local_name(e.name);
    ooxml_attributes(el, e.attrs, replaced);
    return el;
  };
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(TextImportError::unreadable(event.error().text()));
    const xml::Event& e = *event;
    switch (e.kind) {
      case xml::EventKind::Start:
        if (stack.size() > kOoxmlMaxDepth)
          return Err(
              TextImportError::unreadable(cat("elements nest deeper than ", kOoxmlMaxDepth, " levels")));
        stack.push_back(make(e));
        break;
      case xml::EventKind::Empty:
        stack.back().children.push_back(OoxmlNode{make(e)});
        break;
      case xml::EventKind::End:
        if (stack.size() > 1) {
          OoxmlElement done = std::move(stack.back());
          stack.pop_back();
          stack.back().children.push_back(OoxmlNode{std::move(done)});
        }
        break;
      case xml::EventKind::Text: {
        // A byte that is not UTF-8 costs its own character, not its run.
        std::string text = xml_line_ends(e.text);
        replaced += mend_invalid_utf8(text);
        stack.back().children.push_back(OoxmlNode{std::move(text)});
        break;
      }
      case xml::EventKind::Reference:
        stack.back().children.push_back(OoxmlNode{ooxml_reference_text(e.name)});
        break;
      case xml::EventKind::Eof: {
        if (mended) *mended += replaced;
        for (OoxmlNode& node : stack.front().children)
          if (auto* el = std::get_if<OoxmlElement>(&node.value)) return std::move(*el);
        return OoxmlElement{};
      }
      default:
        break;
    }
  }
}

std::string ooxml_local_name(std::string_view qualified) {
  const std::size_t colon = qualified.rfind(':');
  if (colon != std::string_view::npos) qualified.remove_prefix(colon + 1);
  return utf8::sanitize(qualified);
}

const OoxmlElement* ooxml_child(const OoxmlElement& element, std::string_view name) {
  for (const OoxmlNode& node : element.children)
    if (const OoxmlElement* child = node.element(); child && child->name == name) return child;
  return nullptr;
}

namespace {
void append_ooxml_text(const OoxmlElement& element, std::string& out) {
  for (const OoxmlNode& node : element.children) {
    if (const OoxmlElement* child = node.element())
      append_ooxml_text(*child, out);
    else
      out += std::get<std::string>(node.value);
  }
}
}  // namespace

std::string ooxml_text(const OoxmlElement& element) {
  std::string out;
  append_ooxml_text(element, out);
  return out;
}

std::optional<std::string_view> ooxml_attr(const OoxmlElement& element, std::string_view name) {
  for (const auto& [key, value] : element.attributes)
    if (key == name) return std::string_view(value);
  return std::nullopt;
}

std::optional<std::string_view> ooxml_given_attr(const OoxmlElement& element, std::string_view name) {
  std::optional<std::string_view> found;
  for (const auto& [key, value] : element.attributes) {
    if (!found && key == name) {
      found = value;
    } else if (found && key.size() == name.size() + 1 && key[0] == kOoxmlGivenMark &&
               std::string_view(key).substr(1) == name) {
      return std::string_view(value);
    }
  }
  return found;
}

}  // namespace pm
