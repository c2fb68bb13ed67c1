// The only translation unit that includes simdjson and nlohmann-json (their
// headers cost seconds per translation unit). simdjson reads well-formed text
// several times faster; when it refuses a text, nlohmann's SAX interface reads
// it again and words the error with its line and column. It also takes the
// few well-formed texts simdjson refuses (integers beyond 64 bits, a byte
// order mark), so both readers keep one set of rules and messages.

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/huge_pages.h"
#include "base/json/node.h"
#include "base/json/sax.h"
#include "base/json/value.h"
#include "base/strings.h"
#include "base/utf8.h"

namespace pm::json {
namespace {

struct LineCol {
  std::size_t line = 1, column = 1;
};

// Line and column (1-based, counting bytes) of the byte at `pos`.
LineCol line_col(std::string_view text, std::size_t pos) {
  LineCol lc;
  if (pos > text.size()) pos = text.size();
  for (std::size_t i = 0; i < pos; ++i) {
    if (text[i] == '\n') {
      ++lc.line;
      lc.column = 1;
    } else {
      ++lc.column;
    }
  }
  return lc;
}

// Offset of the bracket that opens nesting level kMaxDepth + 1.
std::size_t too_deep_offset(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value root;
  std::string error;
  std::size_t error_pos = 0;
  bool too_deep = false;

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override {
    // Non-negative integers arrive as unsigned, so 0 here was written "-0",
    // which is a float.
    if (i == 0) return put(Value(-0.0));
    return put(Value::integer(i));
  }
  bool number_unsigned(number_unsigned_t u) override { return put(Value(static_cast<std::uint64_t>(u))); }
  bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    error_pos = position;
    return false;
  }

 private:
  // A container being read. An object's members are gathered as written and
  // put in key order once it closes.
  struct Open {
    bool is_object = false;
    Array elements;
    std::vector<Object::value_type> members;
    std::string key;
  };

  bool put(Value v) {
    if (open_.empty()) {
      root = std::move(v);
    } else if (Open& top = open_.back(); top.is_object) {
      top.members.emplace_back(std::move(top.key), std::move(v));
    } else {
      top.elements.push_back(std::move(v));
    }
    return true;
  }
  bool open(bool is_object) {
    if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      too_deep = true;
      return false;
    }
    open_.emplace_back().is_object = is_object;
    return true;
  }
  bool close() {
    Open top = std::move(open_.back());
    open_.pop_back();
    if (top.is_object) return put(Value(Object::from_members(std::move(top.members))));
    return put(Value(std::move(top.elements)));
  }

  std::vector<Open> open_;
};

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line
// 1, column 8: syntax error while parsing value - ..."; keep the description.
// It quotes the bytes last read, which may cut a character or not be UTF-8.
std::string describe_parse_error(const std::string& what) {
  std::string_view s = what;
  if (auto col = s.find(", column "); col != std::string_view::npos) {
    if (auto colon = s.find(": ", col); colon != std::string_view::npos)
      return utf8::sanitize(s.substr(colon + 2));
  }
  if (auto br = s.find("] "); br != std::string_view::npos) return utf8::sanitize(s.substr(br + 2));
  return utf8::sanitize(what);
}

// ---------------------------------------------------------------------------
// The fast reader

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// simdjson reads "-0" as the integer 0, but it is the float -0.0. Gives the
// places, counting the numbers of the well-formed text in order, of the
// numbers written "-0"; nothing, without a full scan, when no "-0" stands
// where a number may.
std::vector<std::size_t> minus_zero_numbers(std::string_view text) {
  auto is_boundary = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':' || c == '[';
  };
  bool candidate = false;
  for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
    if ((at == 0 || is_boundary(text[at - 1])) && (at + 2 == text.size() || !is_number_char(text[at + 2]))) {
      candidate = true;
      break;
    }
  }
  std::vector<std::size_t> places;
  if (!candidate) return places;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = i;
      while (i < text.size() && is_number_char(text[i])) ++i;
      if (text.substr(start, i - start) == "-0") places.push_back(count);
      ++count;
    } else {
      ++i;
    }
  }
  return places;
}

// Copies simdjson's document into our tree. Gives up (ok = false) on nesting
// deeper than kMaxDepth, which the slow reader then words.
class Converter {
 public:
  explicit Converter(std::vector<std::size_t> minus_zero) : minus_zero_(std::move(minus_zero)) {}
  bool ok = true;

  Value convert(simdjson::dom::element e, int depth) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
      case Type::ARRAY: {
        if (depth >= kMaxDepth) return give_up();
        simdjson::dom::array in = e.get_array().value_unsafe();
        Array out;
        out.reserve(in.size());
        for (simdjson::dom::element x : in) {
          out.push_back(convert(x, depth + 1));
          if (!ok) return {};
        }
        return Value(std::move(out));
      }
      case Type::OBJECT: {
        if (depth >= kMaxDepth) return give_up();
        simdjson::dom::object in = e.get_object().value_unsafe();
        std::vector<Object::value_type> members;
        members.reserve(in.size());
        for (simdjson::dom::key_value_pair kv : in) {
          members.emplace_back(std::string(kv.key), convert(kv.value, depth + 1));
          if (!ok) return {};
        }
        return Value(Object::from_members(std::move(members)));
      }
      case Type::STRING:
        return Value(e.get_string().value_unsafe());
      case Type::INT64: {
        const std::int64_t i = e.get_int64().value_unsafe();
        if (i == 0 && next_is_minus_zero()) return Value(-0.0);
        ++numbers_;
        return Value::integer(i);
      }
      case Type::UINT64:
        ++numbers_;
        return Value(e.get_uint64().value_unsafe());
      case Type::DOUBLE:
        ++numbers_;
        return Value(e.get_double().value_unsafe());
      case Type::BOOL:
        return Value(e.get_bool().value_unsafe());
      case Type::NULL_VALUE:
        return Value();
    }
    return give_up();
  }

 private:
  Value give_up() {
    ok = false;
    return {};
  }
  bool next_is_minus_zero() {
    if (next_ < minus_zero_.size() && minus_zero_[next_] == numbers_) {
      ++next_;
      ++numbers_;
      return true;
    }
    return false;
  }

  std::vector<std::size_t> minus_zero_;
  std::size_t next_ = 0;     // the first place of minus_zero_ not yet met
  std::size_t numbers_ = 0;  // numbers met so far
};

// Whether the text may hold a number written "-0" (an integer to simdjson,
// the float -0.0 to us).
bool may_hold_minus_zero(std::string_view text) {
  auto is_boundary = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':' || c == '[';
  };
  for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2))
    if ((at == 0 || is_boundary(text[at - 1])) && (at + 2 == text.size() || !is_number_char(text[at + 2])))
      return true;
  return false;
}

// Texts up to this size leave simdjson's buffers to the next parse on the
// same thread (they keep the pages a parse touched, about three times the
// text): fresh memory costs a page fault per page, which on a large document
// costs more than the parse itself.
constexpr std::size_t kKeepBuffersUpTo = std::size_t{64} << 20;

static_assert(kParseRoom >= simdjson::SIMDJSON_PADDING);

std::optional<Value> parse_fast(std::string_view text, bool has_room) {
  if (text.empty()) return std::nullopt;
  thread_local simdjson::dom::parser parser;
  // Without room past its end the text is copied once into simdjson's
  // padded buffer.
  auto doc = parser.parse(text.data(), text.size(), !has_room);
  std::optional<Value> v;
  if (!doc.error()) {
    Converter c(minus_zero_numbers(text));
    v = c.convert(doc.value_unsafe(), 0);
    if (!c.ok) v.reset();
  }
  if (text.size() > kKeepBuffersUpTo) parser = simdjson::dom::parser();
  return v;
}

}  // namespace

struct ParsedText::Impl {
  simdjson::dom::document doc;  // the tape and the strings, without the parser's working room
  Node root;
};

ParsedText::ParsedText(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ParsedText::ParsedText(ParsedText&&) noexcept = default;
ParsedText& ParsedText::operator=(ParsedText&&) noexcept = default;
ParsedText::~ParsedText() = default;
Node ParsedText::root() const { return impl_->root; }

std::optional<ParsedText> parse_tape(std::string_view text, bool has_room) {
  if (text.empty() || may_hold_minus_zero(text)) return std::nullopt;
  auto impl = std::make_unique<ParsedText::Impl>();
  if (impl->doc.allocate(text.size()) != simdjson::SUCCESS) return std::nullopt;
  // The tape and the strings are written front to back once: in a fresh
  // process, fewer and larger pages make most of the parse.
  advise_huge_pages(impl->doc.tape.get(), (text.size() + 3) * sizeof(std::uint64_t));
  advise_huge_pages(impl->doc.string_buf.get(), 5 * text.size() / 3);
  {
    // The parser's working room (four bytes per byte of text, and a copy of
    // a text without room) goes as soon as the tape is written, before the
    // records are read from it.
    simdjson::dom::parser parser;
    // The value tree refuses a container nested at depth kMaxDepth (the root
    // being at 0), so the deepest allowed nesting is kMaxDepth containers:
    // simdjson refuses a container at its max_depth or deeper.
    if (parser.allocate(text.size(), kMaxDepth + 1) != simdjson::SUCCESS) return std::nullopt;
    auto root = parser.parse_into_document(impl->doc, reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size(), !has_room);
    if (root.error()) return std::nullopt;
  }
  impl->root = Node(impl->doc.tape.get(), impl->doc.string_buf.get(), 1);
  return ParsedText(std::move(impl));
}

Result<Value> parse(std::string_view text) {
  if (auto v = parse_fast(text, false)) return std::move(*v);
  return detail::parse_with_positions(text);
}

Result<Value> parse_with_room(std::string_view text, bool has_room) {
  if (auto v = parse_fast(text, has_room)) return std::move(*v);
  return detail::parse_with_positions(text);
}

namespace detail {

Result<Value> parse_with_positions(std::string_view text) {
  Builder b;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
  } catch (const std::exception& e) {
    return Err(cat("invalid JSON: ", e.what()));
  }
  if (ok) return std::move(b.root);
  if (b.too_deep) {
    LineCol lc = line_col(text, too_deep_offset(text));
    return Err(cat("recursion limit exceeded at line ", lc.line, " column ", lc.column));
  }
  // The reported position counts the bytes read, the offending one included.
  LineCol lc = line_col(text, b.error_pos > 0 ? b.error_pos - 1 : 0);
  return Err(cat(describe_parse_error(b.error), " at line ", lc.line, " column ", lc.column));
}

}  // namespace detail

namespace {

// Passes nlohmann's events on to a SaxHandler.
class SaxAdapter : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit SaxAdapter(SaxHandler& h) : h_(h) {}
  std::string error;
  std::size_t error_pos = 0;
  bool stopped = false;

  bool null() override { return go(h_.null()); }
  bool boolean(bool b) override { return go(h_.boolean(b)); }
  bool number_integer(number_integer_t i) override { return go(h_.number_integer(i)); }
  bool number_unsigned(number_unsigned_t u) override { return go(h_.number_unsigned(u)); }
  bool number_float(number_float_t d, const string_t& s) override { return go(h_.number_float(d, s)); }
  bool string(string_t& s) override { return go(h_.string(s)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return go(h_.start_object()); }
  bool key(string_t& k) override { return go(h_.key(k)); }
  bool end_object() override { return go(h_.end_object()); }
  bool start_array(std::size_t) override { return go(h_.start_array()); }
  bool end_array() override { return go(h_.end_array()); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    error_pos = position;
    return false;
  }

 private:
  bool go(bool ok) {
    if (!ok) stopped = true;
    return ok;
  }
  SaxHandler& h_;
};

}  // namespace

Result<void> sax_parse(std::string_view text, SaxHandler& handler) {
  SaxAdapter a(handler);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &a, nlohmann::json::input_format_t::json, true);
  } catch (const std::exception& e) {
    return Err(cat("invalid JSON: ", e.what()));
  }
  if (ok) return {};
  if (a.stopped) return Err("stopped by the reader");
  LineCol lc = line_col(text, a.error_pos > 0 ? a.error_pos - 1 : 0);
  return Err(cat(describe_parse_error(a.error), " at line ", lc.line, " column ", lc.column));
}

}  // namespace pm::json
