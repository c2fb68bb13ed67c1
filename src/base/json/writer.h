#pragma once
// The written JSON form: two-space indentation, "key": value members, line
// feeds only, no final line feed; floats as the shortest digits of their own
// width (64- or 32-bit), integral floats with ".0", non-finite floats as null.
// The compact style writes the same values with no whitespace at all.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm::json {

class JsonWriter {
 public:
  enum class Style : std::uint8_t { Pretty, Compact };

  explicit JsonWriter(Style style = Style::Pretty) : style_(style) {}
  // Hands the text to `sink` in pieces of about kSpill bytes as it grows,
  // and the rest at flush(), so that a long text is never held whole: the
  // pieces together are the text take() would give.
  using Sink = std::function<void(std::string_view)>;
  static constexpr std::size_t kSpill = std::size_t{1} << 20;
  JsonWriter(Style style, Sink sink) : style_(style), sink_(std::move(sink)) {}
  void flush();

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member; the next value written is its value.
  void key(std::string_view k);

  void string(std::string_view s);
  void boolean(bool b);
  void f64(double d);
  void f32(float f);
  void u64(std::uint64_t u);
  void i64(std::int64_t i);
  void null();
  void value(const Value& v);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

  // The first value written that no reader takes back: a number that is not
  // finite (written as null), a string or key that is not UTF-8, or a value
  // nested deeper than the readers go (kMaxDepth). A file writer refuses to
  // save instead: `value` ("NaN", "-inf", "invalid UTF-8", "nesting deeper
  // than 127 levels"), where it stood in the text
  // ("spreads[1].items[0].opacity") and the record field that held it.
  struct Fault {
    std::string value, path;
    std::string_view record, field;
    std::size_t depth = 0;  // open arrays and objects where it stood
  };
  const std::optional<Fault>& first_fault() const { return fault_; }
  // The record writer names the innermost field that held it: the record
  // whose object is open asks after each of its fields, and a fault that
  // stood outside that object (a map key before the record) is not its own.
  bool fault_field_unknown() const {
    return fault_ && fault_->field.empty() && fault_->depth >= stack_.size();
  }
  void set_fault_field(std::string_view record, std::string_view field) {
    fault_->record = record;
    fault_->field = field;
  }
  // Watches for long texts instead of the faults above: the first string
  // value longer than `bound` bytes that `held` does not hold is the fault
  // ("a text of {n} bytes"), and every one is added to `seen` when given.
  // The views stand for the texts written, which must outlive the writer.
  void watch_long_texts(std::size_t bound, const std::vector<std::string_view>* held = nullptr,
                        std::vector<std::string_view>* seen = nullptr) {
    text_bound_ = bound;
    held_texts_ = held;
    seen_texts_ = seen;
  }

 private:
  void before_value();
  void newline_indent();
  void note_fault(std::string value);
  void spill();

  struct Level {
    bool is_object;
    bool has_value;
    std::size_t count = 0;   // values so far, for array indexes
    std::size_t key_at = 0;  // where the current member's key starts in out_
  };
  // A key already handed to the sink stands here for the fault's path.
  static constexpr std::size_t kSpilledKey = static_cast<std::size_t>(-1);
  Style style_;
  Sink sink_;
  std::string out_;
  std::vector<Level> stack_;
  std::vector<std::string> spilled_keys_;  // by level, where key_at is kSpilledKey
  bool after_key_ = false;
  std::optional<Fault> fault_;
  std::optional<std::size_t> text_bound_;
  const std::vector<std::string_view>* held_texts_ = nullptr;
  std::vector<std::string_view>* seen_texts_ = nullptr;
};

std::string to_pretty(const Value& v);
std::string to_compact(const Value& v);

}  // namespace pm::json
