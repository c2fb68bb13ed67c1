#include "doc/text/outside_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"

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

namespace {

// Calls fn(list, kind) for each list of records whose entries stand one per
// mark of the kind, in text order.
template <class S, class Fn>
void for_each_record_list(S& story, Fn&& fn) {
  fn(story.notes, kMarkFootnote);
  fn(story.endnotes, kMarkEndnote);
  fn(story.anchors, kMarkAnchor);
  fn(story.xrefs, kMarkXref);
  fn(story.indexRefs, kMarkIndex);
  fn(story.objects, kMarkObject);
  fn(story.editorial, kMarkEditorial);
}

void write_replacement(std::string& text, std::size_t at) {
  text[at] = '\xEF';
  text[at + 1] = '\xBF';
  text[at + 2] = '\xBD';
}

}  // namespace

std::vector<const void*> story_record_entries(const Story& story) {
  std::vector<const void*> out;
  for_each_record_list(story, [&](const auto& list, char32_t) {
    for (const auto& entry : list) out.push_back(entry.get());
  });
  std::sort(out.begin(), out.end());
  return out;
}

std::size_t replace_marks_without_records(Story& story, const std::vector<const void*>& before,
                                          std::size_t from, std::size_t to, std::size_t variables) {
  std::string& text = story.text;
  to = std::min(to, text.size());
  if (from >= to || std::string_view(text).substr(from, to - from).find('\xEE') == std::string_view::npos)
    return 0;
  // One pass over the marks (each led by EE), the entry each record mark
  // stands for counted from the story's start.
  struct Orphan {
    std::size_t at;
    char32_t kind;
    std::size_t entry;
  };
  std::vector<Orphan> orphans;
  std::array<std::size_t, kMarkEditorial - kMarkPageNumber + 1> seen{};
  std::size_t para = 0, counted = 0, replaced = 0;
  for (std::size_t at = text.find('\xEE'); at != std::string::npos && at + 3 <= to;
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    const bool here = at >= from;
    if (b1 == 0x80 && b2 >= 0x80 && b2 <= 0x80 + (kMarkEditorial - kMarkPageNumber)) {
      const char32_t kind = kMarkPageNumber + (b2 - 0x80);
      if (kind == kMarkTable) {
        if (!here) continue;
        para += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                    text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted = at;
        const ParaFormat* format = para < story.paras.size() ? &story.paras[para] : nullptr;
        if (!format || !format->table || !story.tables.contains(*format->table))
          orphans.push_back({at, kind, 0});
        continue;
      }
      bool record = false, fresh = false;
      const std::size_t entry = seen[b2 - 0x80]++;
      for_each_record_list(story, [&](const auto& list, char32_t of) {
        if (of != kind) return;
        record = true;
        // Past the list's end a mark has no entry at all.
        fresh = entry >= list.size() || !std::binary_search(before.begin(), before.end(),
                                                            static_cast<const void*>(list[entry].get()));
      });
      if (record && here && fresh) orphans.push_back({at, kind, entry});
    } else if (here && b1 >= 0x84 && b1 <= 0x87 && (b2 & 0xC0) == 0x80 &&
               static_cast<std::size_t>((b1 - 0x84) << 6 | (b2 & 0x3F)) >= variables) {
      orphans.push_back({at, kMarkFirstVariable, 0});
    }
  }
  if (orphans.empty()) return 0;
  for (const Orphan& orphan : orphans) {
    write_replacement(text, orphan.at);
    ++replaced;
  }
  // The fresh entries go, each list in one pass: a list may hold thousands.
  for_each_record_list(story, [&](auto& list, char32_t kind) {
    std::vector<std::size_t> gone;
    for (const Orphan& orphan : orphans)
      if (orphan.kind == kind && orphan.entry < list.size()) gone.push_back(orphan.entry);
    if (gone.empty()) return;
    std::remove_reference_t<decltype(list)> kept;
    kept.reserve(list.size() - gone.size());
    for (std::size_t j = 0, g = 0; j < list.size(); ++j) {
      if (g < gone.size() && gone[g] == j) {
        ++g;
        continue;
      }
      kept.push_back(std::move(list[j]));
    }
    list = std::move(kept);
  });
  return replaced;
}

std::size_t replace_reserved_marks(std::string& text) { return replace_reserved_marks(text, nullptr); }

std::size_t replace_reserved_marks(std::string& text, bool (*keep)(char32_t)) {
  return replace_marks_where(text, [keep](char32_t c) { return !(keep && keep(c)); });
}

std::size_t replace_undefined_variable_marks(std::string& text, std::size_t defined) {
  return replace_marks_where(
      text, [defined](char32_t c) { return c >= kMarkFirstVariable && c - kMarkFirstVariable >= defined; });
}

namespace {

// What one pass over a text finds: whether it is UTF-8 throughout, and
// whether it may hold a mark (every mark is led by EE). Arguments carry
// whole files (Base64, a pasted chapter): runs of ASCII are passed eight
// bytes at a time, and each other character is checked where it stands,
// with no decoding into code points.
struct TextScan {
  bool valid = true;
  bool maybe_marks = false;
};

// Whether the eight bytes (the first the lowest) are four whole two-byte
// characters.
bool two_byte_run(std::uint64_t word) {
  static_assert(std::endian::native == std::endian::little);
  if ((word & 0xC0E0C0E0C0E0C0E0ULL) != 0x80C080C080C080C0ULL) return false;
  // No lead C0 or C1: each lead's bits 1–4 are not all zero, which sets the
  // top bit of its 16-bit lane once 7FFF is added (no lane carries over).
  const std::uint64_t leads = (word & 0x001E001E001E001EULL) + 0x7FFF7FFF7FFF7FFFULL;
  return (leads & 0x8000800080008000ULL) == 0x8000800080008000ULL;
}

TextScan scan_text(std::string_view text) {
  TextScan out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  const auto continues = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (p < end) {
    if (*p < 0x80) {
      for (std::uint64_t word; end - p >= 8; p += 8) {
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) break;
      }
      while (p < end && *p < 0x80) ++p;
      continue;
    }
    const unsigned char c = *p;
    const std::ptrdiff_t left = end - p;
    if (c >= 0xC2 && c <= 0xDF) {
      // Four two-byte characters at a time (accented Latin, Greek,
      // Cyrillic), then one the ordinary way; what follows comes round again.
      for (std::uint64_t word; end - p >= 8; p += 8) {
        std::memcpy(&word, p, 8);
        if (!two_byte_run(word)) break;
      }
      if (p < end && *p >= 0xC2 && *p <= 0xDF) {
        if (end - p < 2 || !continues(p[1])) return {false, out.maybe_marks};
        p += 2;
      }
    } else if (c >= 0xE0 && c <= 0xEF) {
      // No overlong form (E0 80–9F), no surrogate (ED A0–BF).
      const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      if (left < 3 || p[1] < lo || p[1] > hi || !continues(p[2])) return {false, out.maybe_marks};
      out.maybe_marks = out.maybe_marks || c == 0xEE;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // No overlong form (F0 80–8F), nothing past U+10FFFF (F4 90–BF).
      const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || p[1] < lo || p[1] > hi || !continues(p[2]) || !continues(p[3]))
        return {false, out.maybe_marks};
      p += 4;
    } else {
      return {false, out.maybe_marks};
    }
  }
  return out;
}

// The slow way, once a fault is known to be there: one U+FFFD a sequence.
std::size_t mend_invalid_sequences(std::string& text) {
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

}  // namespace

bool is_valid_utf8(std::string_view text) { return scan_text(text).valid; }

std::size_t mend_invalid_utf8(std::string& text) {
  if (scan_text(text).valid) return 0;
  return mend_invalid_sequences(text);
}

std::size_t replace_control_characters(std::string& text) {
  const auto unwanted = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r' ? std::size_t{1} : std::size_t{0};
    return c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')
               ? std::size_t{3}
               : std::size_t{0};
  };
  std::size_t first = 0;
  while (first < text.size() && unwanted(first) == 0) ++first;
  if (first == text.size()) return 0;
  std::string out(text, 0, first);
  std::size_t n = 0;
  for (std::size_t i = first; i < text.size();) {
    if (const std::size_t size = unwanted(i); size > 0) {
      out += "\xEF\xBF\xBD";
      ++n;
      i += size;
    } else {
      out += text[i++];
    }
  }
  text = std::move(out);
  return n;
}

std::string control_characters_warning(std::size_t replaced) {
  return cat(replaced, " control character(s) or noncharacter(s) were replaced by U+FFFD");
}

OutsideTextMends mend_outside_text(std::string& text, bool marks) {
  OutsideTextMends mends;
  const TextScan scan = scan_text(text);
  if (!scan.valid) mends.invalid = mend_invalid_sequences(text);
  if (marks && (scan.maybe_marks || !scan.valid)) mends.marks = replace_reserved_marks(text);
  return mends;
}

std::string reserved_marks_warning(std::size_t replaced) {
  return cat(replaced, " character(s) of the ", ranges_word(), " ", mark_ranges_text(),
             " were replaced by U+FFFD");
}

std::string reserved_marks_left_out_warning(std::size_t left_out) {
  return cat(left_out, " character(s) of the ", ranges_word(), " ", mark_ranges_text(), " were left out");
}

std::uint64_t longest_paragraph_bytes(std::string_view text) {
  std::uint64_t longest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    longest = std::max<std::uint64_t>(longest, end - start);
    start = end + 1;
  }
  return longest;
}

std::uint64_t longest_paragraph_bytes(const Story& story) {
  std::uint64_t longest = 0;
  // A stack, not recursion: cells hold tables of their own.
  std::vector<const Story*> pending{&story};
  while (!pending.empty()) {
    const Story& s = *pending.back();
    pending.pop_back();
    longest = std::max(longest, longest_paragraph_bytes(s.text));
    for (const auto& [id, table] : s.tables)
      for (const Cell& cell : table->cells) pending.push_back(&cell.text);
    for (const auto* notes : {&s.notes, &s.endnotes})
      for (const Shared<Footnote>& note : *notes) pending.push_back(&note->text);
  }
  return longest;
}

std::string too_long_paragraph_text(std::string_view what, std::uint64_t bytes) {
  return cat(what, " holds a paragraph of ", bytes, " bytes; one paragraph may hold at most ",
             kMaxOutsideParagraphBytes, ": break it into shorter paragraphs");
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
