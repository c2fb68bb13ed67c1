#include "doc/text/mark_places.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/utf8.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "doc/text/text_unicode.h"

namespace pm {

std::optional<std::size_t> record_kind(char32_t c) {
  if (c < 0xE000 || c > 0xE1FF) return std::nullopt;
  const auto at = std::find(kRecordMarks.begin(), kRecordMarks.end(), c);
  if (at == kRecordMarks.end()) return std::nullopt;
  return std::size_t(at - kRecordMarks.begin());
}

namespace {

struct Mark {
  std::size_t at, kind;
};

// The record marks of text[from, to), by a byte scan: each is EE 80 xx.
std::vector<Mark> record_marks(std::string_view text, std::size_t from, std::size_t to) {
  std::vector<Mark> out;
  for (std::size_t at = text.find('\xEE', from); at != std::string_view::npos && at + 3 <= to;
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 != 0x80 || b2 < 0x80 || b2 > 0xBF) continue;
    if (const std::optional<std::size_t> kind = record_kind(0xE000 + char32_t(b2 - 0x80)))
      out.push_back({at, *kind});
  }
  return out;
}

// The marks of both middles, by kind, into `out`.
void list_marks(const std::vector<Mark>& old_marks, const std::vector<Mark>& new_marks, MarkPlaces& out) {
  for (const Mark& m : old_marks) out.old_at[m.kind].push_back(m.at);
  for (const Mark& m : new_marks) out.new_at[m.kind].push_back(m.at);
}

// A character as the marks' places compare it: but for its case, so that
// a mark in re-cased text keeps its place.
char32_t folded(char32_t c) { return unicode_lower_char(c); }

// Whether two texts are the same but for their case, character by
// character as the diff folds them.
bool alike(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  // Eight ASCII bytes at a time, A-Z lowered in each byte: most text is
  // ASCII, and a re-cased middle half is compared whole.
  const auto lowered = [](std::uint64_t w) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t from_a = (w + 0x3F3F3F3F3F3F3F3FULL) & kHigh;  // bytes >= 'A'
    const std::uint64_t past_z = (w + 0x2525252525252525ULL) & kHigh;  // bytes > 'Z'
    return w | ((from_a & ~past_z) >> 2);
  };
  while (i + 8 <= a.size() && j + 8 <= b.size()) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + j, 8);
    if ((x | y) & 0x8080808080808080ULL) break;
    if (lowered(x) != lowered(y)) return false;
    i += 8, j += 8;
  }
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
      ++i, ++j;
      continue;
    }
    const utf8::Decoded c = utf8::decode(a, i), d = utf8::decode(b, j);
    if (folded(c.cp) != folded(d.cp)) return false;
    i += c.size, j += d.size;
  }
  return i == a.size() && j == b.size();
}

// Pairs the marks of was[wf, wt) with those of now[nf, nt) by the
// characters the two stretches share, but for their case.
void pair_by_diff(std::string_view was, std::size_t wf, std::size_t wt, std::string_view now, std::size_t nf,
                  std::size_t nt, MarkPlaces& out) {
  // The characters folded, and where each mark stands: its character's
  // place and its byte offset, in text order.
  struct Folded {
    std::vector<char32_t> chars;
    std::vector<std::pair<std::size_t, std::size_t>> marks;
  };
  const auto fold = [](std::string_view text, std::size_t from, std::size_t to) {
    Folded out;
    out.chars.reserve(to - from);
    for (std::size_t at = from; at < to;) {
      // Most text is ASCII: one byte a character.
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte < 0x80) {
        out.chars.push_back(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
        ++at;
        continue;
      }
      const utf8::Decoded d = utf8::decode(text, at);
      if (record_kind(d.cp)) out.marks.emplace_back(out.chars.size(), at);
      out.chars.push_back(folded(d.cp));
      at += d.size;
    }
    return out;
  };
  const Folded a = fold(was, wf, wt), b = fold(now, nf, nt);
  const auto common = common_characters(a.chars, b.chars);
  if (!common) {
    out.by_order = true;
    return;
  }
  // The pairs ascend in both texts, as the marks do: one walk finds the
  // marks among them.
  std::size_t next_old = 0, next_new = 0;
  for (const auto& [i, j] : *common) {
    while (next_old < a.marks.size() && a.marks[next_old].first < i) ++next_old;
    if (next_old == a.marks.size()) break;
    if (a.marks[next_old].first != i) continue;
    while (next_new < b.marks.size() && b.marks[next_new].first < j) ++next_new;
    // A mark pairs only with the same character: a mark of its kind.
    out.common_marks.push_back(
        {a.marks[next_old].second, b.marks[next_new].second, *record_kind(a.chars[i])});
  }
}

// The marks of the middles, paired by the diff, or in order where
// `in_order_if_alike` and the middles are the same but for case.
MarkPlaces place(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends,
                 bool in_order_if_alike) {
  const auto [prefix, suffix] = ends;
  const std::size_t old_to = was.size() - suffix, new_to = now.size() - suffix;
  MarkPlaces out;
  const std::vector<Mark> old_marks = record_marks(was, prefix, old_to);
  const std::vector<Mark> new_marks = record_marks(now, prefix, new_to);
  list_marks(old_marks, new_marks, out);
  if (old_marks.empty() || new_marks.empty()) return out;
  // Middles the same but for case: the diff's one answer pairs their marks
  // in order.
  const bool in_order = in_order_if_alike && old_marks.size() == new_marks.size() &&
                        alike(was.substr(prefix, old_to - prefix), now.substr(prefix, new_to - prefix));
  if (!in_order) {
    pair_by_diff(was, prefix, old_to, now, prefix, new_to, out);
    return out;
  }
  for (std::size_t k = 0; k < old_marks.size(); ++k)
    out.common_marks.push_back({old_marks[k].at, new_marks[k].at, old_marks[k].kind});
  return out;
}

}  // namespace

MarkPlaces place_marks(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends) {
  return place(was, now, ends, true);
}

MarkPlaces place_marks_by_diff(std::string_view was, std::string_view now,
                               std::pair<std::size_t, std::size_t> ends) {
  return place(was, now, ends, false);
}

std::vector<std::optional<std::size_t>> kept_marks(std::string_view was, std::string_view now,
                                                   std::pair<std::size_t, std::size_t> ends,
                                                   const MarkPlaces& places, char32_t kind) {
  const auto [prefix, suffix] = ends;
  const std::size_t k = *record_kind(kind);
  const std::vector<std::size_t>& old_at = places.old_at[k];
  const std::vector<std::size_t>& new_at = places.new_at[k];
  const auto ordinal = [](const std::vector<std::size_t>& at, std::size_t i) {
    return std::size_t(std::lower_bound(at.begin(), at.end(), i) - at.begin());
  };
  std::vector<std::optional<std::size_t>> from(new_at.size());
  std::vector<bool> taken(old_at.size(), false);
  for (const MarkPlaces::Pair& mark : places.common_marks)
    if (mark.kind == k) {
      from[ordinal(new_at, mark.now)] = ordinal(old_at, mark.was);
      taken[ordinal(old_at, mark.was)] = true;
    }
  std::size_t next = 0;
  for (std::optional<std::size_t>& entry : from) {
    if (entry) continue;
    while (next < taken.size() && taken[next]) ++next;
    if (next < taken.size()) taken[next] = true, entry = next;
  }
  const std::size_t before = count_char(was.substr(0, prefix), kind);
  const std::size_t after = count_char(now.substr(now.size() - suffix), kind);
  std::vector<std::optional<std::size_t>> out;
  out.reserve(before + from.size() + after);
  for (std::size_t j = 0; j < before; ++j) out.emplace_back(j);
  for (const std::optional<std::size_t>& entry : from)
    out.push_back(entry ? std::optional<std::size_t>(before + *entry) : std::nullopt);
  for (std::size_t s = 0; s < after; ++s) out.emplace_back(before + old_at.size() + s);
  return out;
}

}  // namespace pm
