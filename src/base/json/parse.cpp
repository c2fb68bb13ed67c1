// The only translation unit that includes nlohmann-json: its SAX interface
// builds our own value tree (the header costs seconds per translation unit).

#include <nlohmann/json.hpp>

#include "base/json/value.h"
#include "base/strings.h"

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
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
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
  bool start_object(std::size_t) override { return open(Value(Object{})); }
  bool key(string_t& k) override {
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array{})); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    error_pos = position;
    return false;
  }

 private:
  Value* insert(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value* top = stack_.back();
    if (top->is_array()) {
      Array& a = top->as_array();
      a.push_back(std::move(v));
      return &a.back();
    }
    // A repeated key keeps its last value.
    Object& o = top->as_object();
    auto [it, inserted] = o.insert_or_assign(std::move(keys_.back()), std::move(v));
    return &it->second;
  }
  bool put(Value v) {
    insert(std::move(v));
    return true;
  }
  bool open(Value v) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      too_deep = true;
      return false;
    }
    stack_.push_back(insert(std::move(v)));
    keys_.emplace_back();
    return true;
  }
  bool close() {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }

  std::vector<Value*> stack_;
  std::vector<std::string> keys_;
};

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line
// 1, column 8: syntax error while parsing value - ..."; keep the description.
std::string describe_parse_error(const std::string& what) {
  std::string_view s = what;
  if (auto col = s.find(", column "); col != std::string_view::npos) {
    if (auto colon = s.find(": ", col); colon != std::string_view::npos) return std::string(s.substr(colon + 2));
  }
  if (auto br = s.find("] "); br != std::string_view::npos) return std::string(s.substr(br + 2));
  return what;
}

}  // namespace

Result<Value> parse(std::string_view text) {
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

}  // namespace pm::json
