#include "doc/text/mark_places.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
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
char32_t folded(char32_t c) {
  // The private use area, where the marks stand, has no case.
  return c >= 0xE000 && c <= 0xF8FF ? c : unicode_lower_char(c);
}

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

// The characters of text[from, to), folded, and where each mark stands: its
// character's place and its byte offset, in text order.
struct Folded {
  std::vector<char32_t> chars;
  std::vector<std::pair<std::size_t, std::size_t>> marks;
};

void fold_into(std::string_view text, std::size_t from, std::size_t to, Folded& out) {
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
}

// The pairs of `common` (ascending in both, as the marks are) that fall on
// a mark of each text, by the marks' places in a.marks and b.marks.
template <class Fn>
void marks_among(const Folded& a, const Folded& b,
                 const std::vector<std::pair<std::size_t, std::size_t>>& common, Fn&& paired) {
  std::size_t next_old = 0, next_new = 0;
  for (const auto& [i, j] : common) {
    while (next_old < a.marks.size() && a.marks[next_old].first < i) ++next_old;
    if (next_old == a.marks.size()) break;
    if (a.marks[next_old].first != i) continue;
    while (next_new < b.marks.size() && b.marks[next_new].first < j) ++next_new;
    // A mark pairs only with the same character: a mark of its kind.
    paired(next_old, next_new, *record_kind(a.chars[i]));
  }
}

// Pairs the marks of was[wf, wt) with those of now[nf, nt) by the
// characters the two stretches share, but for their case.
void pair_by_diff(std::string_view was, std::size_t wf, std::size_t wt, std::string_view now, std::size_t nf,
                  std::size_t nt, MarkPlaces& out) {
  Folded a, b;
  a.chars.reserve(wt - wf);
  b.chars.reserve(nt - nf);
  fold_into(was, wf, wt, a);
  fold_into(now, nf, nt, b);
  const auto common = common_characters(a.chars, b.chars);
  if (!common) {
    out.by_order = true;
    return;
  }
  marks_among(a, b, *common, [&](std::size_t o, std::size_t n, std::size_t kind) {
    out.common_marks.push_back({a.marks[o].second, b.marks[n].second, kind});
  });
}

// The paragraphs of a middle: paragraph p's bytes, without the line break
// after it, end at ends[p] past the middle's start `from`, and its marks
// among the middle's end at mark_ends[p]; each begins where the one before
// it ended (past its line break). Indexes of `Index`, narrow where the
// middle is short enough: the paragraphs' tables are most of what the
// stages hold beside the diff.
template <class Index>
struct Paras {
  std::size_t from = 0;
  std::vector<Index> ends, mark_ends;

  std::size_t size() const { return ends.size(); }
  std::size_t begin(std::size_t p) const { return from + (p == 0 ? 0 : std::size_t(ends[p - 1]) + 1); }
  std::size_t end(std::size_t p) const { return from + ends[p]; }
  std::size_t mark_from(std::size_t p) const { return p == 0 ? 0 : mark_ends[p - 1]; }
  std::size_t mark_to(std::size_t p) const { return mark_ends[p]; }
  bool marked(std::size_t p) const { return mark_to(p) > mark_from(p); }
};

template <class Index>
Paras<Index> paragraphs_of(std::string_view text, std::size_t from, std::size_t to,
                           const std::vector<Mark>& marks) {
  Paras<Index> out;
  out.from = from;
  const std::string_view middle = text.substr(0, to);
  // Counted first: held at once, not grown to twice that.
  const auto breaks = std::size_t(std::count(middle.begin() + std::ptrdiff_t(from), middle.end(), '\n'));
  out.ends.reserve(breaks + 1);
  out.mark_ends.reserve(breaks + 1);
  std::size_t mark = 0;
  for (std::size_t at = from;;) {
    const std::size_t brk = middle.find('\n', at);
    const std::size_t end = brk == std::string_view::npos ? to : brk;
    while (mark < marks.size() && marks[mark].at < end) ++mark;
    out.ends.push_back(Index(end - from));
    out.mark_ends.push_back(Index(mark));
    if (end == to) return out;
    at = end + 1;
  }
}

// A hash of a text's characters, equal for texts that `alike` finds the
// same: ASCII is taken with bit 0x20 set in each byte (upper and lower case
// alike, and a few pairs of other signs, which the comparison then tells
// apart), eight characters to a word, eight bytes at a time where they are
// ASCII; another character alone, folded. The words go to four lanes in
// turn, so that a long text hashes at memory speed.
std::uint64_t folded_hash(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kCase = 0x2020202020202020ULL;
  constexpr std::uint64_t kMul = 0x9FB21C651E98DF25ULL;
  std::uint64_t lanes[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                            0x27D4EB2F165667C5ULL};
  std::uint64_t words = 0, word = 0;
  unsigned held = 0;
  // Word n goes to lane n % 4.
  const auto one = [&](std::uint64_t v) {
    std::uint64_t& h = lanes[words++ & 3];
    h = (h ^ v) * kMul;
  };
  const auto flush = [&] {
    if (held > 0) one(word ^ (std::uint64_t(held) << 59) ^ 1);
    word = 0, held = 0;
  };
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size;) {
    if (held == 0) {
      // A run of ASCII: whole words (four at a time once the lanes line
      // up), then the bytes before the next other character held as a word
      // begun.
      std::uint64_t w[4];
      for (; (words & 3) != 0 && at + 8 <= size; at += 8) {
        std::memcpy(w, text.data() + at, 8);
        if ((w[0] & kHigh) != 0) break;
        one(w[0] | kCase);
      }
      if ((words & 3) == 0) {
        std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
        for (; at + 32 <= size; at += 32) {
          std::memcpy(w, text.data() + at, 32);
          if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) break;
          a = (a ^ (w[0] | kCase)) * kMul, b = (b ^ (w[1] | kCase)) * kMul;
          c = (c ^ (w[2] | kCase)) * kMul, d = (d ^ (w[3] | kCase)) * kMul;
          words += 4;
        }
        lanes[0] = a, lanes[1] = b, lanes[2] = c, lanes[3] = d;
      }
      for (; at + 8 <= size; at += 8) {
        std::memcpy(w, text.data() + at, 8);
        if ((w[0] & kHigh) != 0) break;
        one(w[0] | kCase);
      }
      if (at == size) break;
      const std::size_t left = std::min<std::size_t>(8, size - at);
      if (left == 8) {
        std::memcpy(w, text.data() + at, 8);
      } else if (size >= 8) {  // the text's last eight bytes, those before `at` shifted out
        std::memcpy(w, text.data() + size - 8, 8);
        w[0] >>= 8 * (8 - left);
      } else {
        w[0] = 0;
        for (std::size_t i = 0; i < left; ++i)
          w[0] |= std::uint64_t(static_cast<unsigned char>(text[at + i])) << (8 * i);
      }
      const std::uint64_t in = left == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * left)) - 1;
      const std::uint64_t high = w[0] & kHigh & in;
      held = high != 0 ? unsigned(__builtin_ctzll(high) / 8) : unsigned(left);
      const std::uint64_t mask = held == 0   ? 0
                                 : held == 8 ? ~std::uint64_t(0)
                                             : (std::uint64_t(1) << (8 * held)) - 1;
      word = (w[0] | kCase) & mask;
      at += held;
      if (at == size) break;
    }
    char32_t c;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      c = byte;
      ++at;
    } else if (byte == 0xEE && at + 3 <= size && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80) {
      // A mark: U+E000 to U+E03F, which has no case.
      c = 0xE000 + (static_cast<unsigned char>(text[at + 2]) & 0x3F);
      at += 3;
    } else {
      const utf8::Decoded d = utf8::decode(text, at);
      c = folded(d.cp);
      at += d.size;
    }
    if (c < 0x80) {
      word |= std::uint64_t(c | 0x20) << (8 * held);
      if (++held == 8) one(word), word = 0, held = 0;
    } else {
      flush();
      one(std::uint64_t(c) << 32 | 2);
    }
  }
  flush();
  std::uint64_t h = words;
  for (const std::uint64_t lane : lanes) {
    h = (h ^ lane) * kMul;
    h ^= h >> 31;
  }
  return h;
}

// The placing of the marks of two middles, paragraph by paragraph: a
// paragraph that stands once in each, the same but for case, keeps its
// marks; the longest run of those in the same order cuts the rest into
// stretches, whose marks the character diff pairs (and, where as many of a
// kind are left on each side, their order); the marks still left pair by
// the diff of the paragraphs that hold them, across the whole middle.
// `Index` holds a place among the paragraphs or marks of a middle, and a
// byte offset within one.
template <class Index>
class Placing {
 public:
  using Places = std::vector<Index>;

  Placing(std::string_view was, std::vector<Mark> old_marks, std::size_t wf, std::size_t wt,
          std::string_view now, std::vector<Mark> new_marks, std::size_t nf, std::size_t nt)
      : was_(was),
        now_(now),
        old_marks_(std::move(old_marks)),
        new_marks_(std::move(new_marks)),
        old_paras_(paragraphs_of<Index>(was, wf, wt, old_marks_)),
        new_paras_(paragraphs_of<Index>(now, nf, nt, new_marks_)),
        old_to_(old_marks_.size(), kNone),
        new_paired_(new_marks_.size(), false) {}

  // Pairs the marks; whether a diff passed its bound.
  bool place() {
    unique_paragraphs();
    const std::vector<std::pair<Index, Index>> run = longest_run();
    std::size_t old_from = 0, new_from = 0;
    for (std::size_t r = 0; r <= run.size(); ++r) {
      const std::size_t old_to = r < run.size() ? run[r].first : old_paras_.size();
      const std::size_t new_to = r < run.size() ? run[r].second : new_paras_.size();
      stretch(old_from, old_to, new_from, new_to);
      old_from = old_to + 1, new_from = new_to + 1;
    }
    // The stretches are done: their tables go before the last diff.
    Places().swap(old_unique_);
    Places().swap(new_unique_);
    const Places old_held = holding(old_paras_, [&](std::size_t m) { return old_to_[m] == kNone; });
    const Places new_held = holding(new_paras_, [&](std::size_t m) { return !new_paired_[m]; });
    if (!old_held.empty() && !new_held.empty()) diff(old_held, new_held);
    return by_order_;
  }

  // The pairs, by the marks' offsets, in the old text's order.
  void put(MarkPlaces& out) const {
    for (std::size_t m = 0; m < old_marks_.size(); ++m)
      if (old_to_[m] != kNone)
        out.common_marks.push_back({old_marks_[m].at, new_marks_[old_to_[m]].at, old_marks_[m].kind});
  }

 private:
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  void pair(std::size_t old_mark, std::size_t new_mark) {
    old_to_[old_mark] = Index(new_mark);
    new_paired_[new_mark] = true;
  }

  // The paragraph a unique paragraph is, on the other side; kNone for
  // another (all of them where none is unique, the table then empty).
  static Index unique_of(const Places& unique, std::size_t p) { return unique.empty() ? kNone : unique[p]; }

  // The paragraphs holding a mark `unpaired`.
  template <class Unpaired>
  static Places holding(const Paras<Index>& paras, Unpaired&& unpaired) {
    Places out;
    for (std::size_t p = 0; p < paras.size(); ++p)
      for (std::size_t m = paras.mark_from(p); m < paras.mark_to(p); ++m)
        if (unpaired(m)) {
          out.push_back(Index(p));
          break;
        }
    return out;
  }

  // The paragraphs that stand once in each middle, the same but for case,
  // each other's (old_unique_, new_unique_; left empty where there are
  // none), their marks paired in order.
  void unique_paragraphs() {
    struct Kind {
      std::string_view text;
      std::uint64_t hash;
      Index old_count = 0, new_count = 0, new_at = 0;
    };
    std::vector<Kind> kinds;
    kinds.reserve(old_paras_.size() + new_paras_.size());
    // An open table of the kinds by hash, at most half full.
    std::size_t size = 16;
    while (size < 2 * (old_paras_.size() + new_paras_.size())) size *= 2;
    std::vector<Index> slots(size, 0);  // a kind's place + 1, or 0
    const auto kind_of = [&](std::string_view text) {
      const std::uint64_t hash = folded_hash(text);
      for (std::size_t at = hash & (size - 1);; at = (at + 1) & (size - 1)) {
        if (slots[at] == 0) {
          kinds.push_back({text, hash});
          slots[at] = Index(kinds.size());
          return kinds.size() - 1;
        }
        const Kind& kind = kinds[slots[at] - 1];
        if (kind.hash == hash && (kind.text == text || alike(kind.text, text)))
          return std::size_t(slots[at] - 1);
      }
    };
    const auto text_of = [](std::string_view text, const Paras<Index>& paras, std::size_t p) {
      return text.substr(paras.begin(p), paras.end(p) - paras.begin(p));
    };
    Places old_kind(old_paras_.size());
    for (std::size_t p = 0; p < old_paras_.size(); ++p) {
      old_kind[p] = Index(kind_of(text_of(was_, old_paras_, p)));
      ++kinds[old_kind[p]].old_count;
    }
    for (std::size_t p = 0; p < new_paras_.size(); ++p) {
      Kind& kind = kinds[kind_of(text_of(now_, new_paras_, p))];
      ++kind.new_count;
      kind.new_at = Index(p);
    }
    for (std::size_t p = 0; p < old_paras_.size(); ++p) {
      const Kind& kind = kinds[old_kind[p]];
      if (kind.old_count != 1 || kind.new_count != 1) continue;
      if (old_unique_.empty()) {
        old_unique_.assign(old_paras_.size(), kNone);
        new_unique_.assign(new_paras_.size(), kNone);
      }
      const std::size_t n = kind.new_at;
      old_unique_[p] = kind.new_at;
      new_unique_[n] = Index(p);
      // The same characters but for case: the same marks, in order.
      const std::size_t of = old_paras_.mark_from(p), nf = new_paras_.mark_from(n);
      for (std::size_t m = 0; m < old_paras_.mark_to(p) - of; ++m) pair(of + m, nf + m);
    }
  }

  // The longest run of unique paragraphs in the same order in both middles,
  // of those as long the first in the old text's order: (old, new).
  std::vector<std::pair<Index, Index>> longest_run() const {
    std::vector<std::pair<Index, Index>> unique;
    for (std::size_t p = 0; p < old_unique_.size(); ++p)
      if (old_unique_[p] != kNone) unique.emplace_back(Index(p), old_unique_[p]);
    // longest[i]: the longest run that starts at unique[i]. From the end,
    // heads[l] is the greatest new place a run of l + 1 starts at (falling
    // as l grows).
    Places longest(unique.size()), heads;
    for (std::size_t i = unique.size(); i-- > 0;) {
      const Index v = unique[i].second;
      const auto at = std::partition_point(heads.begin(), heads.end(), [&](Index h) { return h > v; });
      longest[i] = Index(at - heads.begin()) + 1;
      if (at == heads.end())
        heads.push_back(v);
      else
        *at = v;
    }
    std::vector<std::pair<Index, Index>> run;
    for (std::size_t i = 0, need = heads.size(); i < unique.size() && need > 0; ++i)
      if (longest[i] == need && (run.empty() || unique[i].second > run.back().second))
        run.push_back(unique[i]), --need;
    return run;
  }

  // The paragraphs old [of, ot) and new [nf, nt) between two of the run,
  // less those paired whole: their marks by the character diff; then those
  // it leaves, of a kind in order where as many stand on each side: first
  // of each two paragraphs in the same place, where the stretch holds as
  // many paragraphs on each side (paragraphs changed where they stand),
  // then of the whole stretch.
  void stretch(std::size_t of, std::size_t ot, std::size_t nf, std::size_t nt) {
    Places old_ps, new_ps;
    bool old_marked = false, new_marked = false;
    for (std::size_t p = of; p < ot; ++p)
      if (unique_of(old_unique_, p) == kNone)
        old_ps.push_back(Index(p)), old_marked = old_marked || old_paras_.marked(p);
    for (std::size_t p = nf; p < nt; ++p)
      if (unique_of(new_unique_, p) == kNone)
        new_ps.push_back(Index(p)), new_marked = new_marked || new_paras_.marked(p);
    if (!old_marked || !new_marked) return;
    diff(old_ps, new_ps);
    if (old_ps.size() == new_ps.size())
      for (std::size_t i = 0; i < old_ps.size(); ++i) in_order({&old_ps[i], 1}, {&new_ps[i], 1});
    in_order(old_ps, new_ps);
  }

  // The marks of the paragraphs `old_ps` and `new_ps` still unpaired: of
  // each kind that has as many on each side, in order.
  void in_order(std::span<const Index> old_ps, std::span<const Index> new_ps) {
    std::array<Places, kRecordMarks.size()> old_left, new_left;
    for (const std::size_t p : old_ps)
      for (std::size_t m = old_paras_.mark_from(p); m < old_paras_.mark_to(p); ++m)
        if (old_to_[m] == kNone) old_left[old_marks_[m].kind].push_back(Index(m));
    for (const std::size_t p : new_ps)
      for (std::size_t m = new_paras_.mark_from(p); m < new_paras_.mark_to(p); ++m)
        if (!new_paired_[m]) new_left[new_marks_[m].kind].push_back(Index(m));
    for (std::size_t k = 0; k < kRecordMarks.size(); ++k)
      if (old_left[k].size() == new_left[k].size())
        for (std::size_t i = 0; i < old_left[k].size(); ++i) pair(old_left[k][i], new_left[k][i]);
  }

  // The old paragraphs `old_ps` against the new `new_ps`, each side joined
  // by line breaks: the marks left unpaired on both sides that the diff
  // pairs. Paragraphs whose diff gave up already (a stretch that is the
  // whole middle, each of its paragraphs holding a mark still unpaired, as
  // the last stage takes them) give up again unsearched.
  void diff(const Places& old_ps, const Places& new_ps) {
    for (const auto& [o, n] : gave_up_)
      if (o == old_ps && n == new_ps) {
        by_order_ = true;
        return;
      }
    // The characters, and each mark's character with its place among the
    // middle's marks (not its offset, which the pairs take at the end).
    const auto fold = [](std::string_view text, const Paras<Index>& paras, const Places& ps, Folded& out) {
      // As many characters as bytes at most, and the marks the paragraphs
      // hold: held at once, not grown to twice that.
      std::size_t bytes = ps.size(), marks = 0;
      for (const std::size_t p : ps)
        bytes += paras.end(p) - paras.begin(p), marks += paras.mark_to(p) - paras.mark_from(p);
      out.chars.reserve(bytes);
      out.marks.reserve(marks);
      for (std::size_t i = 0; i < ps.size(); ++i) {
        const std::size_t p = ps[i];
        if (i > 0) out.chars.push_back('\n');
        const std::size_t had = out.marks.size();
        fold_into(text, paras.begin(p), paras.end(p), out);
        for (std::size_t m = had; m < out.marks.size(); ++m)
          out.marks[m].second = paras.mark_from(p) + (m - had);
      }
    };
    Folded a, b;
    fold(was_, old_paras_, old_ps, a);
    fold(now_, new_paras_, new_ps, b);
    const auto common = first_common_characters(a.chars, b.chars);
    if (!common) {
      by_order_ = true;
      gave_up_.emplace_back(old_ps, new_ps);
      return;
    }
    marks_among(a, b, *common, [&](std::size_t o, std::size_t n, std::size_t) {
      const std::size_t om = a.marks[o].second, nm = b.marks[n].second;
      if (old_to_[om] == kNone && !new_paired_[nm]) pair(om, nm);
    });
  }

  std::string_view was_, now_;
  std::vector<Mark> old_marks_, new_marks_;
  Paras<Index> old_paras_, new_paras_;
  Places old_unique_, new_unique_;
  Places old_to_;
  std::vector<bool> new_paired_;
  bool by_order_ = false;
  // The paragraphs of each diff that gave up.
  std::vector<std::pair<Places, Places>> gave_up_;
};

// The shared ends cut back to whole paragraphs: the start to just after a
// line break, the end to begin at one.
std::pair<std::size_t, std::size_t> whole_paragraphs(std::string_view was,
                                                     std::pair<std::size_t, std::size_t> ends) {
  const auto [prefix, suffix] = ends;
  const std::size_t last = prefix == 0 ? std::string_view::npos : was.substr(0, prefix).rfind('\n');
  const std::size_t first = was.find('\n', was.size() - suffix);
  return {last == std::string_view::npos ? 0 : last + 1,
          first == std::string_view::npos ? 0 : was.size() - first};
}

// The marks of the middles, paired by the paragraphs where `staged` (the
// ends cut back to whole paragraphs where `whole`), else by the one diff of
// the whole middles.
MarkPlaces place(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> given,
                 bool staged, bool whole) {
  MarkPlaces out;
  out.ends = whole ? whole_paragraphs(was, given) : given;
  const auto [prefix, suffix] = out.ends;
  const std::size_t old_to = was.size() - suffix, new_to = now.size() - suffix;
  std::vector<Mark> old_marks = record_marks(was, prefix, old_to);
  std::vector<Mark> new_marks = record_marks(now, prefix, new_to);
  list_marks(old_marks, new_marks, out);
  if (old_marks.empty() || new_marks.empty()) return out;
  if (!staged) {
    pair_by_diff(was, prefix, old_to, now, prefix, new_to, out);
    return out;
  }
  // Middles the same but for case: their marks pair in order.
  if (old_marks.size() == new_marks.size() &&
      alike(was.substr(prefix, old_to - prefix), now.substr(prefix, new_to - prefix))) {
    for (std::size_t k = 0; k < old_marks.size(); ++k)
      out.common_marks.push_back({old_marks[k].at, new_marks[k].at, old_marks[k].kind});
    return out;
  }
  // Places of 32 bits where the middles' bytes (more than their paragraphs,
  // marks and kinds of paragraph) fit them, with one to spare for none.
  const auto staged_by = [&]<class Index>(Index) {
    Placing<Index> placing(was, std::move(old_marks), prefix, old_to, now, std::move(new_marks), prefix,
                           new_to);
    out.by_order = placing.place();
    placing.put(out);
  };
  constexpr std::size_t kNarrow = std::numeric_limits<std::uint32_t>::max();
  if ((old_to - prefix) + (new_to - prefix) + 2 < kNarrow)
    staged_by(std::uint32_t());
  else
    staged_by(std::size_t());
  return out;
}

}  // namespace

MarkPlaces place_marks(std::string_view was, std::string_view now, std::pair<std::size_t, std::size_t> ends) {
  return place(was, now, ends, true, true);
}

MarkPlaces place_marks_in_range(std::string_view was, std::string_view now,
                                std::pair<std::size_t, std::size_t> ends) {
  return place(was, now, ends, true, false);
}

MarkPlaces place_marks_by_diff(std::string_view was, std::string_view now,
                               std::pair<std::size_t, std::size_t> ends) {
  return place(was, now, ends, false, false);
}

std::vector<std::optional<std::size_t>> kept_marks(std::string_view was, std::string_view now,
                                                   const MarkPlaces& places, char32_t kind) {
  const auto [prefix, suffix] = places.ends;
  const std::size_t k = *record_kind(kind);
  const std::vector<std::size_t>& old_at = places.old_at[k];
  const std::vector<std::size_t>& new_at = places.new_at[k];
  // The ordinal of the mark at `i` among `at`, looked for from the last one
  // found: the pairs ascend in the old text and mostly in the new, so that
  // most steps are short and foreseen (a search halving each time is not).
  const auto ordinal = [](const std::vector<std::size_t>& at, std::size_t i, std::size_t& last) {
    if (last >= at.size() || at[last] > i)
      last = std::size_t(std::lower_bound(at.begin(), at.end(), i) - at.begin());
    for (std::size_t steps = 0; at[last] < i; ++last)
      if (++steps == 16) {
        last = std::size_t(std::lower_bound(at.begin() + std::ptrdiff_t(last), at.end(), i) - at.begin());
        break;
      }
    return last;
  };
  std::vector<std::optional<std::size_t>> from(new_at.size());
  std::vector<bool> taken(old_at.size(), false);
  std::size_t last_old = 0, last_new = 0;
  for (const MarkPlaces::Pair& mark : places.common_marks)
    if (mark.kind == k) {
      const std::size_t o = ordinal(old_at, mark.was, last_old);
      from[ordinal(new_at, mark.now, last_new)] = o;
      taken[o] = true;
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
