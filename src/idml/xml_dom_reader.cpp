#include "idml/xml_dom_reader.h"

#include <algorithm>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/xml/pull_reader.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

// The reader's descriptions quote the input, which may not be UTF-8.
Unexpected<Error> xml_fault(std::string_view text) { return Err(utf8::sanitize(text)); }

// A name or raw value with invalid UTF-8 replaced; names are nearly always
// ASCII, which needs no check beyond the bytes.
std::string xml_sanitized(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return utf8::sanitize(s);
  return std::string(s);
}

std::size_t replacement_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = s.find("\xEF\xBF\xBD", at)) != std::string_view::npos; at += 3) ++n;
  return n;
}

// A value whose bytes are not UTF-8 is read with U+FFFD in their place,
// its references resolved as in any other; each sequence mended is counted
// in `mended`, and the element counts its mended values.
Result<XmlElement> xml_element_from_tag(const xml::Event& tag, std::uint64_t* mended) {
  XmlElement e(xml_sanitized(tag.name));
  xml::AttributeReader attrs(tag.attrs);
  while (auto a = attrs.next()) {
    if (!a->has_value()) return xml_fault(a->error().text());
    const std::string_view raw = (*a)->raw_value;
    auto value = xml::unescape_value(raw);
    if (!value && !utf8::is_valid(raw)) {
      const std::string sane = utf8::sanitize(raw);
      if (mended) *mended += replacement_count(sane) - replacement_count(raw);
      ++e.mendedValues;
      value = xml::unescape_value(sane);
      if (!value) value = sane;
    }
    e.attributes.emplace_back(xml_sanitized((*a)->name), value ? std::move(*value) : utf8::sanitize(raw));
  }
  return e;
}

// Builds the tree event by event; `at` is where the event began.
class DomBuilder {
 public:
  DomBuilder(const XmlReadLimits& limits, std::uint64_t* elements, std::uint64_t* mended = nullptr)
      : limits_(limits), elements_(elements), mended_(mended) {
    stack_.emplace_back("#document");
  }

  // Whether the innermost open element may hold a text of any length.
  bool long_text_allowed() const {
    const std::string_view name = xml_local_name(stack_.back().name);
    return std::find(limits_.long_text_elements.begin(), limits_.long_text_elements.end(), name) !=
           limits_.long_text_elements.end();
  }

  // The tree once the reader reached the end, an error before, none while
  // the events go on.
  std::optional<Result<XmlElement>> take(const xml::Event& ev, std::size_t at) {
    switch (ev.kind) {
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        if (stack_.size() > kMaxXmlDepth)
          return Err(cat("XML error at ", at, ": elements nest deeper than ", kMaxXmlDepth, " levels"));
        if (elements_ && ++*elements_ > limits_.max_elements)
          return Err(cat("XML error at ", at, ": more than ", limits_.max_elements, " elements"));
        auto element = xml_element_from_tag(ev, mended_);
        if (!element) return Err(std::move(element.error()));
        dropped_ = false;  // the white space before it lay between elements
        if (ev.kind == xml::EventKind::Start)
          stack_.push_back(std::move(*element));
        else
          stack_.back().children.emplace_back(std::move(*element));
        return std::nullopt;
      }
      case xml::EventKind::End: {
        // The pull reader refuses an unmatched end tag first; kept as a guard.
        if (stack_.size() == 1) return Err("unbalanced end tag");
        // White space left out of an element of text alone was its text.
        if (dropped_ && std::none_of(stack_.back().children.begin(), stack_.back().children.end(),
                                     [](const XmlNode& n) { return n.element() != nullptr; }))
          return too_long_text(text_at_);
        dropped_ = false;
        XmlElement done = std::move(stack_.back());
        stack_.pop_back();
        stack_.back().children.emplace_back(std::move(done));
        return std::nullopt;
      }
      case xml::EventKind::Text: {
        auto text = xml::decode_utf8(ev.text);
        if (!text) return Err(text.error().text());
        return append_text(*text, at);
      }
      case xml::EventKind::CData:
        return append_text(utf8::sanitize(ev.text), at);
      case xml::EventKind::Reference: {
        if (!ev.name.empty() && ev.name.front() == '#') {
          auto cp = xml::char_ref_value(ev.name.substr(1));
          if (!cp) return xml_fault(cp.error().text());
          return append_text(utf8::encode(*cp), at);
        }
        auto name = xml::decode_utf8(ev.name);
        if (!name) return Err(name.error().text());
        if (auto c = xml::predefined_entity(*name)) return append_text(std::string_view(&*c, 1), at);
        return std::nullopt;  // other entities leave no trace
      }
      case xml::EventKind::PI: {
        const std::string data = utf8::sanitize(ev.text);
        stack_.back().children.emplace_back(
            XmlProcessingInstruction{utf8::sanitize(ev.name), std::string(trim_unicode_white_space(data))});
        return std::nullopt;
      }
      case xml::EventKind::Comment:
      case xml::EventKind::Decl:
      case xml::EventKind::DocType:
        return std::nullopt;
      case xml::EventKind::Eof: {
        // The pull reader reports an open element itself; kept as a guard.
        if (stack_.size() != 1) return Err("unexpected end of document");
        for (XmlNode& n : stack_.front().children)
          if (XmlElement* e = n.element()) return std::move(*e);
        return Err("empty document");
      }
    }
    return std::nullopt;
  }

 private:
  // Appends text to the innermost element's last text node, or starts one.
  // White space past the bound is left out while it may lie between
  // elements (a part padded with spaces); it is refused once it turns out
  // to be an element's text.
  std::optional<Result<XmlElement>> append_text(std::string_view text, std::size_t at) {
    if (text.empty()) return std::nullopt;
    XmlElement& e = stack_.back();
    std::string* held = nullptr;
    if (!e.children.empty())
      if (auto* t = std::get_if<XmlText>(&e.children.back().value)) held = &t->text;
    if (!held) {
      text_at_ = at;
      text_blank_ = true;
      dropped_ = false;
    }
    const bool blank = text_blank_ && text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (dropped_) {
      if (!blank) return too_long_text(text_at_);
      return std::nullopt;
    }
    const std::uint64_t length = (held ? held->size() : 0) + text.size();
    if (length > limits_.max_text && !long_text_allowed()) {
      if (!blank) return too_long_text(text_at_);
      dropped_ = true;
      return std::nullopt;
    }
    text_blank_ = blank;
    if (held)
      held->append(text);
    else
      e.children.emplace_back(XmlText{std::string(text)});
    return std::nullopt;
  }

 public:
  // "XML error at {at}: the text of <{name}> is longer than {n} bytes".
  Unexpected<Error> too_long_text(std::size_t at) const {
    return Err(cat("XML error at ", at, ": the text of <", stack_.back().name, "> is longer than ",
                   limits_.max_text, " bytes"));
  }
  // Where the text the innermost element holds last began, when it holds
  // text last; else `at`.
  std::size_t text_start(std::size_t at) const {
    const XmlElement& e = stack_.back();
    return !e.children.empty() && std::holds_alternative<XmlText>(e.children.back().value) ? text_at_ : at;
  }

 private:
  const XmlReadLimits& limits_;
  std::uint64_t* elements_;
  std::uint64_t* mended_;
  std::vector<XmlElement> stack_;
  // The innermost element's last text node: where it began, whether it is
  // white space alone, and whether white space past the bound was left out.
  std::size_t text_at_ = 0;
  bool text_blank_ = true;
  bool dropped_ = false;
};

Result<XmlElement> xml_reader_error(const xml::PullReader& reader, const xml::XmlError& error) {
  return xml_fault(cat("XML error at ", reader.position(), ": ", error.text()));
}

}  // namespace

Result<XmlElement> parse_xml_dom(std::string_view bytes) {
  xml::PullReader reader(bytes);
  const XmlReadLimits limits;
  DomBuilder builder(limits, nullptr);
  for (;;) {
    const std::size_t at = reader.position();
    auto event = reader.next();
    if (!event) return xml_reader_error(reader, event.error());
    if (auto done = builder.take(*event, at)) return std::move(*done);
  }
}

Result<XmlElement> parse_xml_dom_pieces(const XmlPieces& next, const XmlReadLimits& limits,
                                        std::uint64_t* elements, std::uint64_t* mended) {
  std::uint64_t own = 0;
  xml::PullReader reader = xml::PullReader::incremental();
  DomBuilder builder(limits, elements ? elements : &own, mended);
  std::string gathered;
  for (;;) {
    const std::size_t at = reader.position();
    auto event = reader.next();
    if (!event) return xml_reader_error(reader, event.error());
    if (!reader.needs_more()) {
      if (auto done = builder.take(*event, at)) return std::move(*done);
      continue;
    }
    // Markup the pieces so far cut: a CDATA section is text (with its 12
    // bytes of markup), the rest is markup, each under its bound.
    const std::string_view waiting = reader.pending();
    constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    const bool cdata = waiting.starts_with("<![CDATA[");
    const std::uint64_t bound = !cdata                        ? limits.max_markup
                                : builder.long_text_allowed() ? kNone
                                                              : std::min(limits.max_text, kNone - 12) + 12;
    if (waiting.size() > bound) {
      if (cdata) return builder.too_long_text(builder.text_start(at));
      return Err(cat("XML error at ", at, ": markup longer than ", limits.max_markup, " bytes"));
    }
    // At least as much again as waits, so that markup across many pieces is
    // looked through a few times, not once a piece; no more than takes it
    // past its bound.
    const std::size_t wanted = static_cast<std::size_t>(
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(waiting.size(), bound - waiting.size() + 1)));
    bool ended = false;
    gathered.clear();
    do {
      auto piece = next();
      if (!piece) return Err(std::move(piece.error()));
      if (piece->empty()) {
        ended = true;
        break;
      }
      gathered.append(*piece);
    } while (gathered.size() < wanted);
    reader.feed(gathered);
    if (ended) reader.finish();
  }
}

}  // namespace pm
