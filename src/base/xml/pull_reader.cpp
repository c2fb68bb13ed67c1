#include "base/xml/pull_reader.h"

#include <cstdio>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm::xml {

namespace {

bool xml_reader_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_xml_space_end(std::string_view s) {
  while (!s.empty() && xml_reader_space(s.back())) s.remove_suffix(1);
  return s;
}

bool starts_at(std::string_view s, std::size_t pos, std::string_view prefix) {
  return s.size() - pos >= prefix.size() && s.compare(pos, prefix.size(), prefix) == 0;
}

// The first ">" at or after `from` that is not inside a quoted value.
std::size_t find_tag_end(std::string_view s, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The ">" that closes a document type declaration: quotes, comments and the
// brackets of an internal subset are stepped over.
std::size_t find_doctype_end(std::string_view s, std::size_t from) {
  std::size_t depth = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = s.find(c, i + 1);
      if (close == std::string_view::npos) return close;
      i = close;
    } else if (depth > 0 && starts_at(s, i, "<!--")) {
      const std::size_t close = s.find("-->", i + 4);
      if (close == std::string_view::npos) return close;
      i = close + 2;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

XmlError attr_error(std::string detail) { return {XmlError::Kind::Attribute, std::move(detail)}; }
std::optional<Result<Attribute, XmlError>> attr_failure(std::string detail) {
  return Result<Attribute, XmlError>(Err(attr_error(std::move(detail))));
}

// Where the first byte of an invalid UTF-8 sequence is, and how long the
// sequence is (0 when the input ends inside it); none for valid text.
struct Utf8Fault {
  std::size_t index;
  std::size_t length;
};
std::optional<Utf8Fault> first_utf8_fault(std::string_view s) {
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return Utf8Fault{i, 1};
    }
    for (std::size_t k = 1; k <= need; ++k) {
      if (i + k >= s.size()) return Utf8Fault{i, 0};
      const unsigned char c = byte(i + k);
      const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (c < l || c > h) return Utf8Fault{i, k};
    }
    i += need + 1;
  }
  return std::nullopt;
}

bool is_xml_char(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

std::string XmlError::text() const {
  std::string_view head;
  switch (kind) {
    case Kind::Io:
      head = "I/O error: ";
      break;
    case Kind::Syntax:
      head = "syntax error: ";
      break;
    case Kind::IllFormed:
      head = "ill-formed document: ";
      break;
    case Kind::Attribute:
      head = "error while parsing attribute: ";
      break;
    case Kind::Encoding:
      head = "cannot decode input using UTF-8: ";
      break;
    case Kind::CharRef:
      head = "invalid character reference: ";
      break;
  }
  // The detail quotes the input (a close tag's name), which need not be
  // UTF-8: what users and JSON clients read must be.
  return cat(head, utf8::sanitize(detail));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

PullReader::PullReader(std::string_view input) : in_(input) {
  if (starts_at(in_, 0, kByteOrderMark)) pos_ = 3;
}

PullReader PullReader::incremental() {
  PullReader r;
  r.more_ = true;
  r.started_ = false;
  return r;
}

void PullReader::feed(std::string_view more) {
  buffer_.erase(0, pos_);
  base_ += pos_;
  pos_ = 0;
  buffer_.append(more);
  in_ = buffer_;
}

void PullReader::finish() { more_ = false; }

std::optional<Result<Event, XmlError>> PullReader::wait_for_more() {
  if (!more_) return std::nullopt;
  needs_more_ = true;
  return Result<Event, XmlError>(Event{});
}

std::string_view PullReader::open_back() const {
  const std::size_t start = open_ends_.size() > 1 ? open_ends_[open_ends_.size() - 2] : 0;
  return std::string_view(open_names_).substr(start, open_ends_.back() - start);
}

void PullReader::open_push(std::string_view name) {
  open_names_.append(name);
  open_ends_.push_back(open_names_.size());
}

void PullReader::open_pop() {
  open_ends_.pop_back();
  open_names_.resize(open_ends_.empty() ? 0 : open_ends_.back());
}

Result<Event, XmlError> PullReader::fail(XmlError::Kind kind, std::string detail) {
  error_ = XmlError{kind, std::move(detail)};
  return Err(*error_);
}

Result<Event, XmlError> PullReader::next() {
  if (error_) return Err(*error_);
  if (done_) return (Event{});
  needs_more_ = false;
  if (!started_) {
    if (more_ && kByteOrderMark.starts_with(in_.substr(pos_))) return *wait_for_more();
    started_ = true;
    if (starts_at(in_, pos_, kByteOrderMark)) pos_ += kByteOrderMark.size();
  }
  if (pos_ >= in_.size()) {
    if (auto wait = wait_for_more()) return *wait;
    if (!open_ends_.empty())
      return fail(XmlError::Kind::IllFormed,
                  cat("start tag not closed: `</", open_back(), ">` not found before end of input"));
    done_ = true;
    return (Event{});
  }
  const char c = in_[pos_];
  if (c == '<') return markup();
  if (c == '&') {
    std::size_t end = pos_ + 1;
    while (end < in_.size() && in_[end] != ';' && in_[end] != '<' && in_[end] != '&' &&
           !xml_reader_space(in_[end]))
      ++end;
    if (end >= in_.size())
      if (auto wait = wait_for_more()) return *wait;
    if (end >= in_.size() || in_[end] != ';')
      return fail(XmlError::Kind::IllFormed,
                  "entity or character reference not closed: `;` not found before end of input");
    if (end == pos_ + 1) return fail(XmlError::Kind::Syntax, "unknown or missed symbol in markup");
    Event e;
    e.kind = EventKind::Reference;
    e.name = in_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    return (e);
  }
  std::size_t end = pos_;
  while (end < in_.size() && in_[end] != '<' && in_[end] != '&') ++end;
  if (end == in_.size() && more_) {
    // The text may go on: what came is handed out but for a character the
    // end of the input may cut (a lead byte and what follows it).
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
    std::size_t k = end;
    while (k > pos_ && end - k < 3 && (byte(k - 1) & 0xC0) == 0x80) --k;
    if (k > pos_ && byte(k - 1) >= 0xC0) end = k - 1;
    if (end == pos_) return *wait_for_more();
  }
  Event e;
  e.kind = EventKind::Text;
  e.text = in_.substr(pos_, end - pos_);
  pos_ = end;
  return (e);
}

Result<Event, XmlError> PullReader::markup() {
  if (pos_ + 1 >= in_.size()) {
    if (auto wait = wait_for_more()) return *wait;
    return fail(XmlError::Kind::Syntax, "tag not closed: `>` not found before end of input");
  }
  switch (in_[pos_ + 1]) {
    case '!':
      return bang();
    case '?':
      return question();
    case '/':
      return end_tag();
    default:
      return start_tag();
  }
}

Result<Event, XmlError> PullReader::bang() {
  Event e;
  // Enough to tell "<![CDATA[" and "<!DOCTYPE" from the rest.
  if (in_.size() - pos_ < 9)
    if (auto wait = wait_for_more()) return *wait;
  if (starts_at(in_, pos_, "<!--")) {
    const std::size_t close = in_.find("-->", pos_ + 4);
    if (close == std::string_view::npos) {
      if (auto wait = wait_for_more()) return *wait;
      return fail(XmlError::Kind::Syntax, "comment not closed: `-->` not found before end of input");
    }
    e.kind = EventKind::Comment;
    e.text = in_.substr(pos_ + 4, close - pos_ - 4);
    pos_ = close + 3;
    return (e);
  }
  if (starts_at(in_, pos_, "<![CDATA[")) {
    const std::size_t close = in_.find("]]>", pos_ + 9);
    if (close == std::string_view::npos) {
      if (auto wait = wait_for_more()) return *wait;
      return fail(XmlError::Kind::Syntax, "CDATA not closed: `]]>` not found before end of input");
    }
    e.kind = EventKind::CData;
    e.text = in_.substr(pos_ + 9, close - pos_ - 9);
    pos_ = close + 3;
    return (e);
  }
  if (in_.size() - pos_ >= 9 && starts_with_ascii_ci(in_.substr(pos_ + 2, 7), "DOCTYPE")) {
    const std::size_t close = find_doctype_end(in_, pos_ + 9);
    if (close == std::string_view::npos) {
      if (auto wait = wait_for_more()) return *wait;
      return fail(XmlError::Kind::Syntax, "DOCTYPE not closed: `>` not found before end of input");
    }
    const std::string_view body = in_.substr(pos_ + 9, close - pos_ - 9);
    std::size_t n = 0;
    while (n < body.size() && xml_reader_space(body[n])) ++n;
    if (n == body.size() || body[n] == '[')
      return fail(XmlError::Kind::IllFormed,
                  "`<!DOCTYPE>` declaration does not contain a name of a document type");
    e.kind = EventKind::DocType;
    e.text = body;
    pos_ = close + 1;
    return (e);
  }
  return fail(XmlError::Kind::Syntax, "unknown or missed symbol in markup");
}

Result<Event, XmlError> PullReader::question() {
  const std::size_t close = in_.find("?>", pos_ + 2);
  if (close == std::string_view::npos) {
    if (auto wait = wait_for_more()) return *wait;
    return fail(XmlError::Kind::Syntax,
                "processing instruction or xml declaration not closed: `?>` not found before end of input");
  }
  const std::string_view body = in_.substr(pos_ + 2, close - pos_ - 2);
  std::size_t n = 0;
  while (n < body.size() && !xml_reader_space(body[n])) ++n;
  Event e;
  const std::string_view target = body.substr(0, n);
  if (target == "xml") {
    e.kind = EventKind::Decl;
    e.attrs = body.substr(n);
    AttributeReader attrs(e.attrs);
    auto first = attrs.next();
    if (!first || !first->has_value())
      return fail(XmlError::Kind::IllFormed, "an XML declaration does not contain `version` attribute");
    if ((*first)->name != "version")
      return fail(XmlError::Kind::IllFormed,
                  cat("an XML declaration must start with `version` attribute, but in starts with `",
                      (*first)->name, "`"));
  } else {
    e.kind = EventKind::PI;
    e.name = target;
    e.text = body.substr(n);
  }
  pos_ = close + 2;
  return (e);
}

Result<Event, XmlError> PullReader::end_tag() {
  const std::size_t close = in_.find('>', pos_ + 2);
  if (close == std::string_view::npos) {
    if (auto wait = wait_for_more()) return *wait;
    return fail(XmlError::Kind::Syntax, "tag not closed: `>` not found before end of input");
  }
  const std::string_view name = trim_xml_space_end(in_.substr(pos_ + 2, close - pos_ - 2));
  if (open_ends_.empty())
    return fail(XmlError::Kind::IllFormed, cat("close tag `</", name, ">` does not match any open tag"));
  if (open_back() != name)
    return fail(XmlError::Kind::IllFormed,
                cat("expected `</", open_back(), ">`, but `</", name, ">` was found"));
  open_pop();
  Event e;
  e.kind = EventKind::End;
  e.name = name;
  pos_ = close + 1;
  return (e);
}

Result<Event, XmlError> PullReader::start_tag() {
  const std::size_t close = find_tag_end(in_, pos_ + 1);
  if (close == std::string_view::npos) {
    if (auto wait = wait_for_more()) return *wait;
    return fail(XmlError::Kind::Syntax, "tag not closed: `>` not found before end of input");
  }
  std::string_view body = in_.substr(pos_ + 1, close - pos_ - 1);
  const bool empty = !body.empty() && body.back() == '/';
  if (empty) body.remove_suffix(1);
  std::size_t n = 0;
  while (n < body.size() && !xml_reader_space(body[n])) ++n;
  if (n == 0) return fail(XmlError::Kind::Syntax, "unknown or missed symbol in markup");
  Event e;
  e.kind = empty ? EventKind::Empty : EventKind::Start;
  e.name = body.substr(0, n);
  e.attrs = body.substr(n);
  if (!empty) open_push(e.name);
  pos_ = close + 1;
  return (e);
}

std::optional<Result<Attribute, XmlError>> AttributeReader::next() {
  const auto skip_space = [this] {
    while (pos_ < raw_.size() && xml_reader_space(raw_[pos_])) ++pos_;
  };
  const auto skip_word = [this] {
    while (pos_ < raw_.size() && !xml_reader_space(raw_[pos_])) ++pos_;
  };
  skip_space();
  if (pos_ >= raw_.size()) return std::nullopt;
  const std::size_t start = pos_;
  while (pos_ < raw_.size() && raw_[pos_] != '=' && !xml_reader_space(raw_[pos_])) ++pos_;
  const std::string_view name = raw_.substr(start, pos_ - start);
  if (name.empty() || name.front() == '"' || name.front() == '\'') {
    skip_word();
    return attr_failure((cat("position ", start, ": attribute value must follow a name")));
  }
  skip_space();
  if (pos_ >= raw_.size() || raw_[pos_] != '=')
    return attr_failure(
        (cat("position ", start, ": attribute key must be directly followed by `=` or space")));
  ++pos_;
  skip_space();
  if (pos_ >= raw_.size())
    return attr_failure((cat("position ", pos_, ": `=` must be followed by an attribute value")));
  const char quote = raw_[pos_];
  if (quote != '"' && quote != '\'') {
    const std::size_t at = pos_;
    skip_word();
    return attr_failure((cat("position ", at, ": attribute value must be enclosed in `\"` or `'`")));
  }
  const std::size_t close = raw_.find(quote, pos_ + 1);
  if (close == std::string_view::npos) {
    const std::size_t at = pos_;
    pos_ = raw_.size();
    return attr_failure((cat("position ", at, ": missing closing quote `", quote, "` in attribute value")));
  }
  Attribute a{name, raw_.substr(pos_ + 1, close - pos_ - 1)};
  pos_ = close + 1;
  if (repeated(name)) return attr_failure((cat("position ", start, ": duplicated attribute `", name, "`")));
  return Result<Attribute, XmlError>(a);
}

bool AttributeReader::repeated(std::string_view name) {
  constexpr std::size_t kLinearNames = 32;
  if (seen_set_.empty()) {
    for (std::string_view seen : seen_)
      if (seen == name) return true;
    seen_.push_back(name);
    if (seen_.size() > kLinearNames) {
      seen_set_.insert(seen_.begin(), seen_.end());
      seen_.clear();
    }
    return false;
  }
  return !seen_set_.insert(name).second;
}

Result<char32_t, XmlError> char_ref_value(std::string_view body) {
  const auto bad = [](std::string detail) {
    return Err(XmlError{XmlError::Kind::CharRef, std::move(detail)});
  };
  const bool hex = !body.empty() && body.front() == 'x';
  const std::string_view digits = hex ? body.substr(1) : body;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    return bad("unexpected number sign");
  if (digits.empty()) return bad(cat("`", body, "` is not a valid codepoint"));
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : digits) {
    unsigned d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return bad(cat("`", body, "` is not a valid codepoint"));
    value = value * (hex ? 16 : 10) + d;
    if (value > 0xFFFFFFFFull) overflow = true, value = 0xFFFFFFFFull;
  }
  if (overflow) return bad(cat("`", digits, "` is not a valid codepoint"));
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return bad(cat("`", value, "` is not a valid codepoint"));
  const auto cp = static_cast<char32_t>(value);
  if (!is_xml_char(cp)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(cp));
    return bad(cat("0x", std::string_view(buf), " character is not permitted in XML"));
  }
  return (cp);
}

std::optional<char> predefined_entity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  return std::nullopt;
}

Result<std::string_view, XmlError> decode_utf8(std::string_view bytes) {
  const auto fault = first_utf8_fault(bytes);
  if (!fault) return (bytes);
  if (fault->length == 0)
    return Err(
        XmlError{XmlError::Kind::Encoding, cat("incomplete utf-8 byte sequence from index ", fault->index)});
  return Err(XmlError{XmlError::Kind::Encoding,
                      cat("invalid utf-8 sequence of ", fault->length, " bytes from index ", fault->index)});
}

Result<std::string, XmlError> unescape_value(std::string_view raw) {
  auto valid = decode_utf8(raw);
  if (!valid) return Err(valid.error());
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos)
      return Err(XmlError{XmlError::Kind::IllFormed,
                          "entity or character reference not closed: `;` not found before end of input"});
    const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (!name.empty() && name.front() == '#') {
      auto cp = char_ref_value(name.substr(1));
      if (!cp) return Err(cp.error());
      utf8::append(out, *cp);
    } else if (auto c = predefined_entity(name)) {
      out.push_back(*c);
    } else {
      return Err(attr_error(cat("unrecognized entity `", name, "`")));
    }
    i = semi + 1;
  }
  return out;
}

std::string_view local_name_after_first_colon(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view local_name_after_last_colon(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace pm::xml
