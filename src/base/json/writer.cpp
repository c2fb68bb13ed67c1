#include "base/json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json/literal.h"
#include "base/panic.h"
#include "base/utf8.h"

namespace pm::json {

namespace {
// Texts are mostly ASCII: only what follows the first other byte is decoded.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i == s.size() || utf8::is_valid(s.substr(i));
}

// The key written at `at` (its opening quote), escapes and all, up to its
// closing quote.
std::string_view written_key(std::string_view out, std::size_t at) {
  std::size_t end = at + 1;
  while (end < out.size() && out[end] != '"') end += out[end] == '\\' ? 2 : 1;
  return out.substr(at + 1, std::min(end, out.size()) - at - 1);
}

std::string too_deep_text() { return "nesting deeper than " + std::to_string(kMaxDepth) + " levels"; }
}  // namespace

void JsonWriter::newline_indent() {
  if (style_ == Style::Compact) return;
  out_ += '\n';
  out_.append(2 * stack_.size(), ' ');
}

void JsonWriter::spill() {
  // The keys of the open objects leave with the text: the path of a later
  // fault names them.
  spilled_keys_.resize(stack_.size());
  for (std::size_t d = 0; d < stack_.size(); ++d) {
    Level& level = stack_[d];
    if (!level.is_object || !level.has_value || level.key_at == kSpilledKey) continue;
    spilled_keys_[d] = written_key(out_, level.key_at);
    level.key_at = kSpilledKey;
  }
  sink_(out_);
  out_.clear();
}

void JsonWriter::flush() {
  if (sink_ && !out_.empty()) spill();
}

void JsonWriter::before_value() {
  if (sink_ && out_.size() >= kSpill) spill();
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& top = stack_.back();
  if (top.is_object) panic("JsonWriter: a value inside an object needs a key first");
  if (top.has_value) out_ += ',';
  top.has_value = true;
  ++top.count;
  newline_indent();
}

void JsonWriter::key(std::string_view k) {
  if (stack_.empty() || !stack_.back().is_object || after_key_) panic("JsonWriter: key outside an object");
  if (sink_ && out_.size() >= kSpill) spill();
  Level& top = stack_.back();
  if (top.has_value) out_ += ',';
  top.has_value = true;
  newline_indent();
  top.key_at = out_.size();
  append_escaped(out_, k);
  if (!fault_ && !text_bound_ && !is_utf8(k)) note_fault("invalid UTF-8");
  out_ += style_ == Style::Compact ? ":" : ": ";
  after_key_ = true;
}

void JsonWriter::begin_object() {
  before_value();
  if (!fault_ && !text_bound_ && stack_.size() >= static_cast<std::size_t>(kMaxDepth))
    note_fault(too_deep_text());
  out_ += '{';
  stack_.push_back({true, false});
}

void JsonWriter::begin_array() {
  before_value();
  if (!fault_ && !text_bound_ && stack_.size() >= static_cast<std::size_t>(kMaxDepth))
    note_fault(too_deep_text());
  out_ += '[';
  stack_.push_back({false, false});
}

void JsonWriter::end_object() {
  if (stack_.empty() || !stack_.back().is_object || after_key_) panic("JsonWriter: unbalanced end_object");
  bool had = stack_.back().has_value;
  stack_.pop_back();
  if (had) newline_indent();
  out_ += '}';
}

void JsonWriter::end_array() {
  if (stack_.empty() || stack_.back().is_object) panic("JsonWriter: unbalanced end_array");
  bool had = stack_.back().has_value;
  stack_.pop_back();
  if (had) newline_indent();
  out_ += ']';
}

void JsonWriter::string(std::string_view s) {
  before_value();
  if (text_bound_) {
    if (s.size() > *text_bound_) {
      if (seen_texts_) seen_texts_->push_back(s);
      const bool held =
          held_texts_ && std::find(held_texts_->begin(), held_texts_->end(), s) != held_texts_->end();
      if (!fault_ && !held) note_fault("a text of " + std::to_string(s.size()) + " bytes");
    }
  } else if (!fault_ && !is_utf8(s)) {
    note_fault("invalid UTF-8");
  }
  append_escaped(out_, s);
}
void JsonWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}
void JsonWriter::f64(double d) {
  before_value();
  if (!std::isfinite(d) && !fault_ && !text_bound_) note_fault(float_message_text(d));
  append_f64(out_, d);
}
void JsonWriter::f32(float f) {
  before_value();
  if (!std::isfinite(f) && !fault_ && !text_bound_) note_fault(float_message_text(f));
  append_f32(out_, f);
}

void JsonWriter::note_fault(std::string value) {
  Fault bad;
  bad.value = std::move(value);
  bad.depth = stack_.size();
  for (std::size_t d = 0; d < stack_.size(); ++d) {
    const Level& level = stack_[d];
    if (!level.is_object) {
      bad.path += '[' + std::to_string(level.count - 1) + ']';
      continue;
    }
    if (!bad.path.empty()) bad.path += '.';
    if (level.key_at == kSpilledKey) {
      bad.path += spilled_keys_[d];
      continue;
    }
    bad.path += written_key(out_, level.key_at);
  }
  // A key that is not UTF-8 stands in the path as well.
  bad.path = utf8::sanitize(bad.path);
  fault_ = std::move(bad);
}
void JsonWriter::u64(std::uint64_t u) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, r.ptr);
}
void JsonWriter::i64(std::int64_t i) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, r.ptr);
}
void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::value(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      null();
      break;
    case Kind::Bool:
      boolean(v.as_bool());
      break;
    case Kind::U64:
      u64(v.as_u64());
      break;
    case Kind::I64:
      i64(v.as_i64());
      break;
    case Kind::F64:
      f64(v.as_f64());
      break;
    case Kind::String:
      string(v.as_string());
      break;
    case Kind::Array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      break;
    case Kind::Object:
      begin_object();
      for (const auto& [k, e] : v.as_object()) {
        key(k);
        value(e);
      }
      end_object();
      break;
  }
}

std::string to_pretty(const Value& v) {
  JsonWriter w(JsonWriter::Style::Pretty);
  w.value(v);
  return w.take();
}

std::string to_compact(const Value& v) {
  JsonWriter w(JsonWriter::Style::Compact);
  w.value(v);
  return w.take();
}

}  // namespace pm::json
