#include "doc/text/mark_places.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>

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

// How many bytes on either side of a mark tell where it stands.
constexpr std::size_t kAround = 16;

std::string_view before(std::string_view t, std::size_t at) {
  const std::size_t from = utf8::floor_char_boundary(t, at - std::min(at, kAround));
  return t.substr(from, at - from);
}

std::string_view after(std::string_view t, std::size_t at) {
  const std::size_t to = utf8::floor_char_boundary(t, std::min(t.size(), at + 3 + kAround));
  return t.substr(at + 3, to - (at + 3));
}

// A character as the marks' places compare it: but for its case, so that
// re-cased text around a mark still tells where it stands.
char32_t folded(char32_t c) { return unicode_lower_char(c); }

// Whether the k-th marks of both stretches, alike in kind, are the same
// mark by the words on one side of them: those words, but for their case,
// and the kind stand at no other mark of either stretch.
std::vector<bool> told_by_their_words(std::string_view was, std::span<const Mark> old_marks,
                                      std::string_view now, std::span<const Mark> new_marks) {
  struct Counts {
    std::size_t in_old = 0, in_new = 0;
  };
  // The kind, then the side, then the words folded as the diff folds them.
  const auto key = [](std::size_t kind, char side, std::string_view words) {
    std::u32string out{char32_t('a' + kind), char32_t(side)};
    for (auto [offset, cp] : utf8::chars(words)) out.push_back(folded(cp));
    return out;
  };
  std::vector<std::u32string> old_keys, new_keys;
  std::unordered_map<std::u32string, Counts> counts;
  for (const Mark& m : old_marks)
    for (const char side : {'<', '>'}) {
      old_keys.push_back(key(m.kind, side, side == '<' ? before(was, m.at) : after(was, m.at)));
      ++counts[old_keys.back()].in_old;
    }
  for (const Mark& m : new_marks)
    for (const char side : {'<', '>'}) {
      new_keys.push_back(key(m.kind, side, side == '<' ? before(now, m.at) : after(now, m.at)));
      ++counts[new_keys.back()].in_new;
    }
  std::vector<bool> out(old_marks.size(), false);
  for (std::size_t k = 0; k < old_marks.size() && k < new_marks.size(); ++k)
    for (std::size_t side = 0; side < 2 && !out[k]; ++side) {
      const std::u32string& a = old_keys[2 * k + side];
      const Counts& c = counts[a];
      out[k] = a == new_keys[2 * k + side] && c.in_old == 1 && c.in_new == 1;
    }
  return out;
}

// Pairs the marks of was[wf, wt) with those of now[nf, nt) by the
// characters the two stretches share, but for their case.
void pair_by_diff(std::string_view was, std::size_t wf, std::size_t wt, std::string_view now, std::size_t nf,
                  std::size_t nt, MarkPlaces& out) {
  const auto chars = [](std::string_view text, std::size_t from, std::size_t to) {
    std::vector<char32_t> cps;
    std::vector<std::size_t> at;
    for (auto [offset, cp] : utf8::chars(text.substr(from, to - from))) {
      cps.push_back(folded(cp));
      at.push_back(from + offset);
    }
    return std::pair(std::move(cps), std::move(at));
  };
  const auto [a, a_at] = chars(was, wf, wt);
  const auto [b, b_at] = chars(now, nf, nt);
  const auto common = common_characters(a, b);
  if (!common) {
    out.by_order = true;
    return;
  }
  for (const auto& [i, j] : *common)
    if (const std::optional<std::size_t> kind = record_kind(a[i]))  // a mark folds to itself
      out.common_marks.push_back({a_at[i], b_at[j], *kind});
}

}  // namespace

MarkPlaces place_marks(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  const std::size_t old_to = was.size() - suffix, new_to = now.size() - suffix;
  MarkPlaces out;
  const std::vector<Mark> old_marks = record_marks(was, prefix, old_to);
  const std::vector<Mark> new_marks = record_marks(now, prefix, new_to);
  list_marks(old_marks, new_marks, out);
  if (old_marks.empty() || new_marks.empty()) return out;
  // The same kinds in the same order, each pair told apart by its words:
  // they pair in order, as the diff pairs them.
  bool in_order = old_marks.size() == new_marks.size();
  for (std::size_t k = 0; in_order && k < old_marks.size(); ++k)
    in_order = old_marks[k].kind == new_marks[k].kind;
  if (in_order) {
    const std::vector<bool> told = told_by_their_words(was, old_marks, now, new_marks);
    in_order = std::all_of(told.begin(), told.end(), [](bool t) { return t; });
  }
  if (!in_order) {
    pair_by_diff(was, prefix, old_to, now, prefix, new_to, out);
    return out;
  }
  for (std::size_t k = 0; k < old_marks.size(); ++k)
    out.common_marks.push_back({old_marks[k].at, new_marks[k].at, old_marks[k].kind});
  return out;
}

MarkPlaces place_marks_by_diff(std::string_view was, std::string_view now,
                               std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  const std::size_t old_to = was.size() - suffix, new_to = now.size() - suffix;
  MarkPlaces out;
  const std::vector<Mark> old_marks = record_marks(was, prefix, old_to);
  const std::vector<Mark> new_marks = record_marks(now, prefix, new_to);
  list_marks(old_marks, new_marks, out);
  if (!old_marks.empty() && !new_marks.empty()) pair_by_diff(was, prefix, old_to, now, prefix, new_to, out);
  return out;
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
