#include "doc/text/outside_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story_marks.h"

namespace pm {

namespace {

// "U+E000–U+E010 and U+E100–U+E1FF": the table's ranges as the warnings
// name them.
std::string mark_ranges_text() {
  std::string out;
  const std::size_t n = std::size(kStoryMarkRanges);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n ? " and " : ", ";
    char range[32];
    std::snprintf(range, sizeof range, "U+%04X\u2013U+%04X", static_cast<unsigned>(kStoryMarkRanges[i].first),
                  static_cast<unsigned>(kStoryMarkRanges[i].last));
    out += range;
  }
  return out;
}

std::string_view ranges_word() { return std::size(kStoryMarkRanges) == 1 ? "range" : "ranges"; }

void append_warning(json::Value& answer, std::string warning) {
  if (answer.is_null()) answer = json::Value(json::Object{});
  // An answer that is not an object has no room for warnings.
  if (!answer.is_object()) return;
  json::Value& list = answer.as_object()["warnings"];
  if (!list.is_array()) list = json::Value(json::Array{});
  list.as_array().emplace_back(std::move(warning));
}

// Replaces each mark `replace` accepts by U+FFFD; returns how many.
template <class Pred>
std::size_t replace_marks_where(std::string& text, Pred replace) {
  // Every mark is three bytes from EE 80 80 up, as U+FFFD (EF BF BD) is.
  std::size_t replaced = 0;
  for (std::size_t at = text.find('\xEE'); at != std::string::npos && at + 2 < text.size();
       at = text.find('\xEE', at + 1)) {
    const utf8::Decoded d = utf8::decode(text, at);
    if (d.size != 3 || !is_story_mark(d.cp) || !replace(d.cp)) continue;
    text[at] = '\xEF';
    text[at + 1] = '\xBF';
    text[at + 2] = '\xBD';
    ++replaced;
  }
  return replaced;
}

}  // namespace

bool is_reserved_mark(char32_t c) { return is_story_mark(c); }

bool is_mark_without_record(char32_t c) {
  return (c >= kMarkPageNumber && c <= kMarkPreviousPageNumber) ||
         (c >= kMarkFirstVariable && c <= kMarkLastVariable);
}

std::size_t replace_reserved_marks(std::string& text) { return replace_reserved_marks(text, nullptr); }

std::size_t replace_reserved_marks(std::string& text, bool (*keep)(char32_t)) {
  return replace_marks_where(text, [keep](char32_t c) { return !(keep && keep(c)); });
}

std::size_t replace_undefined_variable_marks(std::string& text, std::size_t defined) {
  return replace_marks_where(
      text, [defined](char32_t c) { return c >= kMarkFirstVariable && c - kMarkFirstVariable >= defined; });
}

std::size_t mend_invalid_utf8(std::string& text) {
  // Arguments carry whole files in Base64: ASCII is passed eight bytes at a
  // time before the first byte that needs decoding.
  std::size_t ascii = 0;
  for (std::uint64_t word; ascii + 8 <= text.size(); ascii += 8) {
    std::memcpy(&word, text.data() + ascii, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  if (utf8::is_valid(std::string_view(text).substr(ascii))) return 0;
  std::size_t mended = 0;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded d = utf8::decode(text, at);
    if (d.cp == utf8::kReplacement &&
        !utf8::is_encoding_of(std::string_view(text).substr(at, d.size), d.cp)) {
      utf8::append(out, utf8::kReplacement);
      ++mended;
    } else {
      out.append(text, at, d.size);
    }
    at += d.size;
  }
  text = std::move(out);
  return mended;
}

std::string reserved_marks_warning(std::size_t replaced) {
  return cat(replaced, " character(s) of the ", ranges_word(), " ", mark_ranges_text(),
             " were replaced by U+FFFD");
}

std::string reserved_marks_left_out_warning(std::size_t left_out) {
  return cat(left_out, " character(s) of the ", ranges_word(), " ", mark_ranges_text(), " were left out");
}

std::string invalid_utf8_warning(std::size_t replaced) {
  return cat(replaced, " invalid UTF-8 sequence(s) were replaced by U+FFFD");
}

void add_reserved_marks_warning(json::Value& answer, std::size_t replaced) {
  if (replaced > 0) append_warning(answer, reserved_marks_warning(replaced));
}

void add_outside_text_warnings(json::Value& answer, const OutsideTextMends& mends) {
  add_reserved_marks_warning(answer, mends.marks);
  if (mends.invalid > 0) append_warning(answer, invalid_utf8_warning(mends.invalid));
}

}  // namespace pm
