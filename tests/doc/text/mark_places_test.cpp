// The places of a story's record marks in its new text, held to a plain
// reference of the same stages: paragraphs compared whole, the longest run
// of unique paragraphs and each common subsequence found by tables, ties
// taken the first in text order.

#include "doc/text/mark_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_diff.h"
#include "doc/text/text_unicode.h"
#include "support/mark_text_pairs.h"

namespace pm {
namespace {

using Records = std::vector<std::vector<std::optional<std::size_t>>>;
using Ends = std::pair<std::size_t, std::size_t>;

// The record of each new mark of every kind, as the placing gives it.
Records records(std::string_view was, std::string_view now, const MarkPlaces& places) {
  Records out;
  for (const char32_t kind : kRecordMarks) out.push_back(kept_marks(was, now, places, kind));
  return out;
}

// The pairs of a longest common subsequence by the table of its lengths:
// from the start, equal characters pair; of two that differ the old one is
// passed over where a longest subsequence is still left.
std::vector<std::pair<std::size_t, std::size_t>> table_common(const std::vector<char32_t>& a,
                                                              const std::vector<char32_t>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> len(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a[i] == b[j])
      out.emplace_back(i++, j++);
    else if (len[i + 1][j] == len[i][j])
      ++i;
    else
      ++j;
  }
  return out;
}

// The plain reference of the stages.
class Reference {
 public:
  // `whole`: the ends cut back to whole paragraphs (the start to just after
  // a line break, the end to begin at one), as for a text set again.
  Reference(std::string_view was, std::string_view now, Ends given, bool whole) {
    std::size_t prefix = given.first, suffix = given.second;
    while (whole && prefix > 0 && was[prefix - 1] != '\n') --prefix;
    while (whole && suffix > 0 && was[was.size() - suffix] != '\n') --suffix;
    old_ = read(was, prefix, was.size() - suffix);
    new_ = read(now, prefix, now.size() - suffix);
    before_ = count_kinds(was.substr(0, prefix));
    after_ = count_kinds(now.substr(now.size() - suffix));
    old_to_.assign(old_.kinds.size(), kNone);
    new_paired_.assign(new_.kinds.size(), false);
    if (!old_.kinds.empty() && !new_.kinds.empty()) place();
  }

  Records records() const {
    Records out(kRecordMarks.size());
    std::array<std::size_t, kRecordMarks.size()> old_count{}, new_count{};
    std::vector<std::size_t> old_ordinal, new_ordinal;
    for (std::size_t k : old_.kinds) old_ordinal.push_back(old_count[k]++);
    for (std::size_t k : new_.kinds) new_ordinal.push_back(new_count[k]++);
    for (std::size_t k = 0; k < kRecordMarks.size(); ++k) {
      for (std::size_t j = 0; j < before_[k]; ++j) out[k].emplace_back(j);
      // The middle's: paired, then those left in order.
      std::vector<std::optional<std::size_t>> middle(new_count[k]);
      std::vector<bool> taken(old_count[k], false);
      for (std::size_t o = 0; o < old_.kinds.size(); ++o)
        if (old_.kinds[o] == k && old_to_[o] != kNone) {
          middle[new_ordinal[old_to_[o]]] = old_ordinal[o];
          taken[old_ordinal[o]] = true;
        }
      for (std::optional<std::size_t>& entry : middle)
        for (std::size_t o = 0; !entry && o < taken.size(); ++o)
          if (!taken[o]) taken[o] = true, entry = o;
      for (const std::optional<std::size_t>& entry : middle)
        out[k].push_back(entry ? std::optional<std::size_t>(before_[k] + *entry) : std::nullopt);
      for (std::size_t j = 0; j < after_[k]; ++j) out[k].emplace_back(before_[k] + old_count[k] + j);
    }
    return out;
  }

 private:
  static constexpr std::size_t kNone = std::size_t(-1);

  // A middle: each paragraph's folded characters, and at each character
  // the mark it is (its place among the middle's marks) or kNone.
  struct Middle {
    std::vector<std::vector<char32_t>> chars;
    std::vector<std::vector<std::size_t>> mark;
    std::vector<std::size_t> kinds;  // each mark's kind
  };

  static Middle read(std::string_view text, std::size_t from, std::size_t to) {
    Middle out;
    out.chars.emplace_back();
    out.mark.emplace_back();
    for (std::size_t at = from; at < to;) {
      const utf8::Decoded d = utf8::decode(text, at);
      at += d.size;
      if (d.cp == '\n') {
        out.chars.emplace_back();
        out.mark.emplace_back();
        continue;
      }
      out.chars.back().push_back(unicode_lower_char(d.cp));
      const std::optional<std::size_t> kind = record_kind(d.cp);
      out.mark.back().push_back(kind ? out.kinds.size() : kNone);
      if (kind) out.kinds.push_back(*kind);
    }
    return out;
  }

  static std::array<std::size_t, kRecordMarks.size()> count_kinds(std::string_view text) {
    std::array<std::size_t, kRecordMarks.size()> out{};
    for (std::size_t k = 0; k < kRecordMarks.size(); ++k) out[k] = count_char(text, kRecordMarks[k]);
    return out;
  }

  void pair(std::size_t o, std::size_t n) { old_to_[o] = n, new_paired_[n] = true; }

  std::vector<std::size_t> marks_of(const Middle& m, std::size_t p) const {
    std::vector<std::size_t> out;
    for (std::size_t id : m.mark[p])
      if (id != kNone) out.push_back(id);
    return out;
  }

  void place() {
    // Middles the same but for case.
    std::vector<char32_t> all_old, all_new;
    for (std::size_t p = 0; p < old_.chars.size(); ++p) {
      if (p > 0) all_old.push_back('\n');
      all_old.insert(all_old.end(), old_.chars[p].begin(), old_.chars[p].end());
    }
    for (std::size_t p = 0; p < new_.chars.size(); ++p) {
      if (p > 0) all_new.push_back('\n');
      all_new.insert(all_new.end(), new_.chars[p].begin(), new_.chars[p].end());
    }
    if (all_old == all_new) {
      for (std::size_t k = 0; k < old_.kinds.size(); ++k) pair(k, k);
      return;
    }
    // Paragraphs once in each.
    std::map<std::vector<char32_t>, std::pair<std::size_t, std::size_t>> counts;
    for (const auto& p : old_.chars) ++counts[p].first;
    for (const auto& p : new_.chars) ++counts[p].second;
    std::vector<std::size_t> old_unique(old_.chars.size(), kNone), new_unique(new_.chars.size(), kNone);
    std::vector<std::pair<std::size_t, std::size_t>> unique;
    for (std::size_t o = 0; o < old_.chars.size(); ++o) {
      if (counts[old_.chars[o]] != std::pair<std::size_t, std::size_t>{1, 1}) continue;
      for (std::size_t n = 0; n < new_.chars.size(); ++n)
        if (new_.chars[n] == old_.chars[o]) {
          old_unique[o] = n, new_unique[n] = o;
          unique.emplace_back(o, n);
          const std::vector<std::size_t> om = marks_of(old_, o), nm = marks_of(new_, n);
          for (std::size_t i = 0; i < om.size(); ++i) pair(om[i], nm[i]);
        }
    }
    // The longest run in the same order, by the table of the longest run
    // from each; of those as long the first in the old order.
    std::vector<std::size_t> longest(unique.size(), 1);
    std::size_t most = 0;
    for (std::size_t i = unique.size(); i-- > 0;) {
      for (std::size_t j = i + 1; j < unique.size(); ++j)
        if (unique[j].second > unique[i].second) longest[i] = std::max(longest[i], longest[j] + 1);
      most = std::max(most, longest[i]);
    }
    std::vector<std::pair<std::size_t, std::size_t>> run;
    for (std::size_t i = 0; i < unique.size() && run.size() < most; ++i)
      if (longest[i] == most - run.size() && (run.empty() || unique[i].second > run.back().second))
        run.push_back(unique[i]);
    // The stretches between.
    std::size_t of = 0, nf = 0;
    for (std::size_t r = 0; r <= run.size(); ++r) {
      const std::size_t ot = r < run.size() ? run[r].first : old_.chars.size();
      const std::size_t nt = r < run.size() ? run[r].second : new_.chars.size();
      std::vector<std::size_t> ops, nps;
      for (std::size_t p = of; p < ot; ++p)
        if (old_unique[p] == kNone) ops.push_back(p);
      for (std::size_t p = nf; p < nt; ++p)
        if (new_unique[p] == kNone) nps.push_back(p);
      std::vector<std::size_t> om, nm;
      for (std::size_t p : ops)
        for (std::size_t id : marks_of(old_, p)) om.push_back(id);
      for (std::size_t p : nps)
        for (std::size_t id : marks_of(new_, p)) nm.push_back(id);
      if (!om.empty() && !nm.empty()) {
        diff(ops, nps);
        // Those the diff leaves: of each two paragraphs in the same place
        // where the stretch holds as many on each side, then of the whole.
        if (ops.size() == nps.size())
          for (std::size_t i = 0; i < ops.size(); ++i)
            in_order(marks_of(old_, ops[i]), marks_of(new_, nps[i]));
        in_order(om, nm);
      }
      of = ot + 1, nf = nt + 1;
    }
    // The paragraphs holding marks still unpaired.
    std::vector<std::size_t> ops, nps;
    for (std::size_t p = 0; p < old_.chars.size(); ++p)
      for (std::size_t id : marks_of(old_, p))
        if (old_to_[id] == kNone) {
          ops.push_back(p);
          break;
        }
    for (std::size_t p = 0; p < new_.chars.size(); ++p)
      for (std::size_t id : marks_of(new_, p))
        if (!new_paired_[id]) {
          nps.push_back(p);
          break;
        }
    if (!ops.empty() && !nps.empty()) diff(ops, nps);
  }

  // The marks of `om` and `nm` still unpaired: of each kind as many on each
  // side, in order.
  void in_order(const std::vector<std::size_t>& om, const std::vector<std::size_t>& nm) {
    for (std::size_t k = 0; k < kRecordMarks.size(); ++k) {
      std::vector<std::size_t> ol, nl;
      for (std::size_t id : om)
        if (old_.kinds[id] == k && old_to_[id] == kNone) ol.push_back(id);
      for (std::size_t id : nm)
        if (new_.kinds[id] == k && !new_paired_[id]) nl.push_back(id);
      if (ol.size() == nl.size())
        for (std::size_t i = 0; i < ol.size(); ++i) pair(ol[i], nl[i]);
    }
  }

  // The paragraphs joined by line breaks, old against new: the unpaired
  // marks the common subsequence pairs.
  void diff(const std::vector<std::size_t>& ops, const std::vector<std::size_t>& nps) {
    const auto join = [](const Middle& m, const std::vector<std::size_t>& ps, std::vector<char32_t>& chars,
                         std::vector<std::size_t>& marks) {
      for (std::size_t i = 0; i < ps.size(); ++i) {
        if (i > 0) chars.push_back('\n'), marks.push_back(kNone);
        chars.insert(chars.end(), m.chars[ps[i]].begin(), m.chars[ps[i]].end());
        marks.insert(marks.end(), m.mark[ps[i]].begin(), m.mark[ps[i]].end());
      }
    };
    std::vector<char32_t> a, b;
    std::vector<std::size_t> am, bm;
    join(old_, ops, a, am);
    join(new_, nps, b, bm);
    for (const auto& [i, j] : table_common(a, b))
      if (am[i] != kNone && old_to_[am[i]] == kNone && !new_paired_[bm[j]]) pair(am[i], bm[j]);
  }

  Middle old_, new_;
  std::array<std::size_t, kRecordMarks.size()> before_{}, after_{};
  std::vector<std::size_t> old_to_;
  std::vector<bool> new_paired_;
};

Records reference(std::string_view was, std::string_view now, Ends ends, bool whole = true) {
  return Reference(was, now, ends, whole).records();
}

// The first longest common subsequence, as the table takes it, on random
// texts of few letters, up to hundreds of edits apart (past the rounds the
// search keeps, so that those between are found again).
TEST(TextDiff, FirstCommonCharactersAreTheTablesFirst) {
  std::mt19937 rng(5);
  std::size_t past_kept_rounds = 0;
  for (int n = 0; n < 3000; ++n) {
    const std::size_t letters = 1 + rng() % 4, most = n < 2900 ? 12 : 400;
    const auto text = [&] {
      std::vector<char32_t> out(rng() % (most + 1));
      for (char32_t& c : out) c = U'a' + char32_t(rng() % letters);
      return out;
    };
    const std::vector<char32_t> a = text(), b = text();
    const auto fast = first_common_characters(a, b);
    ASSERT_TRUE(fast);
    const std::vector<std::pair<std::size_t, std::size_t>> table = table_common(a, b);
    ASSERT_EQ(*fast, table) << n;
    past_kept_rounds += a.size() + b.size() - 2 * table.size() > 128 ? 1 : 0;
  }
  EXPECT_GT(past_kept_rounds, 20u);
}

// The search as it first held its rounds: every round of the stretch of 128
// it ended in, every 128th round below, and each stretch below found again
// whole as the walk came to it, each step spent of one bound. `steps`: what
// it spent, found or not.
class HeldRoundsSearch {
 public:
  HeldRoundsSearch(const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::size_t most)
      : a_(a), b_(b), n_(std::ptrdiff_t(a.size())), m_(std::ptrdiff_t(b.size())), most_(most) {}

  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> find() {
    const std::optional<std::ptrdiff_t> edits = search();
    if (!edits) return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::ptrdiff_t i = 0, j = 0, left = *edits;
    while (i < n_ && j < m_) {
      if (a_[std::size_t(i)] == b_[std::size_t(j)]) {
        pairs.emplace_back(std::size_t(i++), std::size_t(j++));
        continue;
      }
      const std::vector<std::ptrdiff_t>* round = round_of(left - 1);
      if (!round) return std::nullopt;
      const std::ptrdiff_t x = n_ - i - 1, k = x - (m_ - j);
      if (k >= -(left - 1) && k <= left - 1 && x <= (*round)[std::size_t((k + left - 1) / 2)])
        ++i;
      else
        ++j;
      --left;
    }
    return pairs;
  }

  std::size_t steps = 0;

 private:
  static constexpr std::ptrdiff_t kEvery = 128;

  bool next_round(const std::vector<std::ptrdiff_t>* prev, std::ptrdiff_t d,
                  std::vector<std::ptrdiff_t>& out) {
    out.assign(std::size_t(d + 1), 0);
    const auto at = [&](std::ptrdiff_t k) { return (*prev)[std::size_t((k + d - 1) / 2)]; };
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = 0;
      if (d > 0) x = k == -d || (k != d && at(k - 1) < at(k + 1)) ? at(k + 1) : at(k - 1) + 1;
      std::ptrdiff_t y = x - k;
      const std::ptrdiff_t x0 = x;
      while (x < n_ && y < m_ && a_[std::size_t(n_ - 1 - x)] == b_[std::size_t(m_ - 1 - y)]) ++x, ++y;
      steps += std::size_t(x - x0) + 1;
      out[std::size_t((k + d) / 2)] = x;
    }
    return steps <= most_;
  }

  std::optional<std::ptrdiff_t> search() {
    for (std::ptrdiff_t d = 0;; ++d) {
      std::vector<std::ptrdiff_t> next;
      if (!next_round(held_.empty() ? nullptr : &held_.back(), d, next)) return std::nullopt;
      if (d % kEvery == 0) {
        held_.clear();
        held_from_ = d;
        kept_.push_back(next);
      }
      held_.push_back(std::move(next));
      const std::ptrdiff_t k = n_ - m_;
      if (k >= -d && k <= d && held_.back()[std::size_t((k + d) / 2)] >= n_) return d;
    }
  }

  const std::vector<std::ptrdiff_t>* round_of(std::ptrdiff_t d) {
    if (d < held_from_) {
      held_from_ = d - d % kEvery;
      held_.clear();
      held_.push_back(kept_[std::size_t(held_from_ / kEvery)]);
      for (std::ptrdiff_t r = held_from_ + 1; r <= d; ++r) {
        std::vector<std::ptrdiff_t> next;
        if (!next_round(&held_.back(), r, next)) return nullptr;
        held_.push_back(std::move(next));
      }
    }
    return &held_[std::size_t(d - held_from_)];
  }

  const std::vector<char32_t>& a_;
  const std::vector<char32_t>& b_;
  const std::ptrdiff_t n_, m_;
  const std::size_t most_;
  std::vector<std::vector<std::ptrdiff_t>> kept_, held_;
  std::ptrdiff_t held_from_ = 0;
};

// The search gives the pairs the rounds held whole gave, and gives up at the
// same bound to the step: random texts of few letters, lines of the same
// words with a mark moved in every second one (hundreds of edits, so that
// the walk comes to stretches below the last; thousands in the last case,
// so that the kept rounds are thinned), and a short text against a long
// one or texts of other letters, which need more edits than a short bound
// allows and are told so without a search.
TEST(TextDiff, FirstCommonCharactersGiveUpWhereTheRoundsHeldWholeDid) {
  std::mt19937 rng(11);
  const auto letters = [&](std::size_t size, char32_t first, std::size_t kinds) {
    std::vector<char32_t> out(size);
    for (char32_t& c : out) c = first + char32_t(rng() % kinds);
    return out;
  };
  const auto lines = [&](std::size_t n, bool moved) {
    const std::u32string line = U"the same words";
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out.push_back('\n');
      const bool first = moved && i % 2 == 1;
      if (first) out.push_back(0xE00B);
      out.insert(out.end(), line.begin(), line.end());
      if (!first) out.push_back(0xE00B);
    }
    return out;
  };
  constexpr int kCases = 301;
  std::size_t told = 0, past_stretches = 0;
  for (int n = 0; n < kCases; ++n) {
    std::vector<char32_t> a, b;
    if (n == kCases - 1) {
      a = lines(5000, false), b = lines(5000, true);
    } else if (n % 4 < 2) {
      a = letters(rng() % 300, 'a', 1 + rng() % 4), b = letters(rng() % 300, 'a', 1 + rng() % 4);
    } else if (n % 4 == 2) {
      a = lines(60 + rng() % 140, false), b = lines(60 + rng() % 140, true);
    } else {
      a = letters(rng() % 20, 'a', 3), b = letters(200 + rng() % 300, rng() % 2 ? 'a' : 'x', 3);
    }
    // Its cost: the steps it spends unbounded; it gives up below it.
    HeldRoundsSearch whole(a, b, std::size_t(-1));
    const auto found = whole.find();
    ASSERT_TRUE(found);
    const std::size_t cost = whole.steps;
    past_stretches += a.size() + b.size() - 2 * found->size() > 128 ? 1 : 0;
    // Edits the letters alone call for.
    std::map<char32_t, long> count;
    for (char32_t c : a) ++count[c];
    for (char32_t c : b) --count[c];
    std::size_t unmatched = 0;
    for (const auto& [c, k] : count) unmatched += std::size_t(std::abs(k));
    for (const std::size_t most : {cost, cost - 1, std::size_t(1 + rng() % 2000)}) {
      const auto placed = first_common_characters(a, b, most);
      if (most >= cost)
        ASSERT_EQ(placed, found) << n;
      else
        ASSERT_FALSE(placed) << n << " " << most;
      told += (unmatched + 1) * (unmatched + 2) / 2 > most ? 1 : 0;
    }
    ASSERT_EQ(first_common_characters(a, b), found);
  }
  EXPECT_GT(told, 30u);
  EXPECT_GT(past_stretches, 50u);
}

// Words around each mark that stand at no other mark of either text are no
// proof of the diff's answer: here a line that moves makes the diff of the
// whole middle pair the second and third frames' marks otherwise than in
// order. Its two other lines stand once in each text, the same but for
// case: each keeps its marks.
TEST(MarkPlaces, WordsThatStandAtNoOtherMarkDoNotTellTheDiffsAnswer) {
  const std::string o = marker_text(kMarkObject), e = marker_text(kMarkEndnote);
  const std::string was = "Two" + e + " and the same words once more" + o +
                          " the same words stand here plain\nAlike and the same words once more\nThree " + o +
                          "the same words stand here x and" + o + " the same words once more";
  const std::string now = "Alike and the same words once more\ntwo" + e + " and the same words once more" +
                          o + " the same words stand here plain\nThree " + o +
                          "the same words stand here x and" + o +
                          " the same words once more\nAlike and the same words once more";
  for (const Ends& ends : {shared_ends(was, now), Ends{0, 0}}) {
    const MarkPlaces whole = place_marks_by_diff(was, now, ends), placed = place_marks(was, now, ends);
    EXPECT_EQ(kept_marks(was, now, whole, kMarkObject), (std::vector<std::optional<std::size_t>>{0, 2, 1}));
    EXPECT_EQ(kept_marks(was, now, placed, kMarkObject), (std::vector<std::optional<std::size_t>>{0, 1, 2}));
    EXPECT_EQ(records(was, now, placed), reference(was, now, ends));
  }
}

// Many paragraphs each ending in a mark, every second mark moved to its
// paragraph's start and the first paragraph moved to the end; two
// paragraphs that trade places; a long story whose first 50 paragraphs move
// to its end: every mark stays on its own paragraph, and no diff gives up.
TEST(MarkPlaces, MarksStayOnTheirParagraphsHoweverManyMoveWithinThemOrWhole) {
  const auto story = [](char32_t kind, std::size_t n, bool moved) {
    const std::string m = marker_text(kind);
    std::vector<std::string> paras;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string words = "Paragraph " + std::to_string(i) + " holds plain words.";
      paras.push_back(moved && i % 2 == 1 ? m + words : words + m);
    }
    if (moved) std::rotate(paras.begin(), paras.begin() + 1, paras.end());
    std::string out;
    for (const std::string& p : paras) out += (out.empty() ? "" : "\n") + p;
    return out;
  };
  // The old mark of each new one: that of its paragraph, the first last.
  const auto rotated = [](std::size_t n) {
    std::vector<std::optional<std::size_t>> out;
    for (std::size_t j = 1; j <= n; ++j) out.emplace_back(j % n);
    return out;
  };
  // The same with the mark of paragraph 4 moved to the story's end: the
  // last paragraph's own, moved to its start, and that one after its words
  // are told apart by the words, the mark after them staying the last
  // paragraph's (the one pair the words cannot tell); every other anchor
  // keeps its own.
  const std::string a = marker_text(kMarkAnchor);
  std::string one_more = story(kMarkAnchor, 16000, false), one_moved;
  std::vector<std::optional<std::size_t>> one_kept;
  {
    std::vector<std::string> paras;
    for (std::size_t i = 0; i < 16000; ++i) {
      const std::string words = "Paragraph " + std::to_string(i) + " holds plain words.";
      paras.push_back(i % 2 == 1 ? a + words : i == 4 ? words : words + a);
      if (i != 4 && i != 15999) one_kept.emplace_back(i);
    }
    for (const std::string& p : paras) one_moved += (one_moved.empty() ? "" : "\n") + p;
    one_moved += a;
    one_kept.emplace_back(4);
    one_kept.emplace_back(15999);
  }
  const std::string f = marker_text(kMarkFootnote);
  std::string long_was, long_now;
  std::vector<std::optional<std::size_t>> long_kept;
  {
    // 7,464 paragraphs of about 450 bytes, 2,000 notes spread evenly.
    std::vector<std::string> paras;
    std::vector<std::size_t> note_of(7464, std::size_t(-1));
    for (std::size_t k = 0; k < 2000; ++k) note_of[k * 7464 / 2000] = k;
    for (std::size_t i = 0; i < 7464; ++i) {
      std::string p = "Paragraph " + std::to_string(i) + ":";
      while (p.size() < 440) p += " words " + std::to_string(i * 7 % 13);
      if (note_of[i] != std::size_t(-1)) p.insert(220, f);
      paras.push_back(p);
    }
    for (std::size_t i = 0; i < 7464; ++i) long_was += (i ? "\n" : "") + paras[i];
    for (std::size_t n = 0; n < 7464; ++n) {
      const std::size_t i = (n + 50) % 7464;
      long_now += (n ? "\n" : "") + paras[i];
      if (note_of[i] != std::size_t(-1)) long_kept.emplace_back(note_of[i]);
    }
  }
  const struct {
    const char* what;
    std::string was, now;
    char32_t kind;
    std::vector<std::optional<std::size_t>> kept;
  } cases[] = {
      {"4,000 notes", story(kMarkFootnote, 4000, false), story(kMarkFootnote, 4000, true), kMarkFootnote,
       rotated(4000)},
      {"16,000 anchors", story(kMarkAnchor, 16000, false), story(kMarkAnchor, 16000, true), kMarkAnchor,
       rotated(16000)},
      {"16,000 anchors, one also moved to the end", one_more, one_moved, kMarkAnchor, one_kept},
      {"two paragraphs trade places",
       "Alpha words" + f + "\nBeta words" + f + "\nGamma",
       "Beta words" + f + "\nAlpha words" + f + "\nGamma",
       kMarkFootnote,
       {1, 0}},
      {"the first and the last trade places, re-cased",
       "Alpha" + f + "\nmiddle" + f + "\nOmega" + f,
       "OMEGA" + f + "\nmiddle" + f + "\nalpha" + f,
       kMarkFootnote,
       {2, 1, 0}},
      {"a long story's first 50 paragraphs moved to its end", long_was, long_now, kMarkFootnote, long_kept},
  };
  for (const auto& c : cases)
    for (const Ends& ends : {shared_ends(c.was, c.now), Ends{0, 0}}) {
      const MarkPlaces placed = place_marks(c.was, c.now, ends);
      EXPECT_FALSE(placed.by_order) << c.what;
      EXPECT_EQ(kept_marks(c.was, c.now, placed, c.kind), c.kept) << c.what;
    }
}

// Random pairs of texts (every mark kind; repeated and identical lines;
// marks moved, swapped, removed and duplicated within and across lines;
// re-cased heads and lines, some by characters of other lengths; lines
// moved, swapped, and moved and changed): the placing
// gives each mark the record the reference does: the whole text set again,
// and a range around the change replaced (the whole text, or less).
TEST(MarkPlaces, EveryMarkKeepsTheRecordTheStagesGiveIt) {
  test::TextPairs pairs(77, kRecordMarks);
  std::mt19937 rng(78);
  std::size_t differed = 0, shown_cases = 0;
  // The Kelvin sign lowers to "k": a line the same but for it is the same
  // line, though its bytes are not as long.
  ASSERT_EQ(unicode_lower_char(0x212A), U'k');
  for (int n = 0; n < 20000; ++n) {
    auto [was, now] = pairs.next();
    if (n % 3 == 0)
      for (std::size_t at; (at = now.find("Alike")) != std::string::npos;) now.replace(at, 5, "ALI\u212AE");
    const Ends shared = shared_ends(was, now);
    // A range within the shared ends' reach, its bounds on characters.
    const auto bound = [&](std::size_t most, bool from_end) {
      std::size_t at = rng() % (most + 1);
      while (at > 0 && (static_cast<unsigned char>(was[from_end ? was.size() - at : at]) & 0xC0) == 0x80)
        --at;
      return at;
    };
    const Ends range{bound(shared.first, false), bound(shared.second, true)};
    for (const auto& [ends, whole] :
         {std::pair{shared, true}, std::pair{Ends{0, 0}, false}, std::pair{range, false}}) {
      const MarkPlaces placed = whole ? place_marks(was, now, ends) : place_marks_in_range(was, now, ends);
      ASSERT_FALSE(placed.by_order);
      if (records(was, now, placed) == reference(was, now, ends, whole)) continue;
      ++differed;
      if (shown_cases++ < 5) ADD_FAILURE() << "was: " << test::shown(was) << "\nnow: " << test::shown(now);
    }
  }
  EXPECT_EQ(differed, 0u);
}

// A range replaced: a mark past its ends keeps its record, though the new
// text brings another just like it before it.
TEST(MarkPlaces, AMarkTheReplacedRangeDoesNotReachKeepsItsRecord) {
  const std::string f = marker_text(kMarkFootnote);
  const std::string was = "X" + f + "Y", now = "X" + f + "Y" + f + "Y";
  const MarkPlaces placed = place_marks_in_range(was, now, Ends{0, was.size() - 1});
  EXPECT_EQ(kept_marks(was, now, placed, kMarkFootnote),
            (std::vector<std::optional<std::size_t>>{std::nullopt, 0}));
  // The text set again, it is the first of the two that stands for it.
  const MarkPlaces set = place_marks(was, now, shared_ends(was, now));
  EXPECT_EQ(kept_marks(was, now, set, kMarkFootnote),
            (std::vector<std::optional<std::size_t>>{0, std::nullopt}));
}

}  // namespace
}  // namespace pm
