#include "doc/text/text_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/utf8.h"

namespace pm {

std::pair<std::size_t, std::size_t> shared_ends(std::string_view was, std::string_view now) {
  const auto continues = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; };
  const std::size_t n = std::min(was.size(), now.size());
  // Whole blocks first (memcmp is the fast compare), then byte by byte: a
  // key typed into a long story compares it at memory speed.
  constexpr std::size_t kBlock = 256;
  std::size_t prefix = 0;
  while (prefix + kBlock <= n && std::memcmp(was.data() + prefix, now.data() + prefix, kBlock) == 0)
    prefix += kBlock;
  while (prefix < n && was[prefix] == now[prefix]) ++prefix;
  while (prefix > 0 &&
         ((prefix < was.size() && continues(was[prefix])) || (prefix < now.size() && continues(now[prefix]))))
    --prefix;
  std::size_t suffix = 0;
  while (suffix + kBlock <= n - prefix && std::memcmp(was.data() + was.size() - suffix - kBlock,
                                                      now.data() + now.size() - suffix - kBlock, kBlock) == 0)
    suffix += kBlock;
  while (suffix < n - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
  while (suffix > 0 && continues(was[was.size() - suffix])) --suffix;
  return {prefix, suffix};
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Most text is ASCII: one byte a character, read as it is.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++at;
      continue;
    }
    const std::size_t end = utf8::ceil_char_boundary(text, at + 1);
    for (auto [offset, cp] : utf8::chars(text.substr(at, end - at))) {
      (void)offset;
      out.push_back(cp);
    }
    at = end;
  }
  return out;
}

namespace {

// Myers' diff in linear space: O((N + M) D) comparisons for D edits, O(N + M)
// memory, where the greedy search with a trace per edit needed O(D^2).
class CommonCharacters {
 public:
  CommonCharacters(const std::vector<char32_t>& a, const std::vector<char32_t>& b) : a_(a), b_(b) {}

  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> find() {
    if (!part(0, std::ptrdiff_t(a_.size()), 0, std::ptrdiff_t(b_.size()))) return std::nullopt;
    std::sort(pairs_.begin(), pairs_.end());
    return std::move(pairs_);
  }

 private:
  // About a second of work: past it the texts are too far apart to tell.
  static constexpr std::size_t kMaxSteps = std::size_t(1) << 27;

  struct Snake {
    std::ptrdiff_t x, y, u, v;  // from (x, y) to (u, v), relative to the part
  };

  bool spend(std::size_t n) { return (steps_ += n) <= kMaxSteps; }

  bool part(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0, std::ptrdiff_t b1) {
    const std::size_t had = pairs_.size();
    while (a0 < a1 && b0 < b1 && a_[std::size_t(a0)] == b_[std::size_t(b0)])
      pairs_.emplace_back(std::size_t(a0++), std::size_t(b0++));
    while (a0 < a1 && b0 < b1 && a_[std::size_t(a1 - 1)] == b_[std::size_t(b1 - 1)])
      pairs_.emplace_back(std::size_t(--a1), std::size_t(--b1));
    if (!spend(pairs_.size() - had + 1)) return false;
    if (a0 == a1 || b0 == b1) return true;
    const std::optional<Snake> snake = middle_snake(a0, a1, b0, b1);
    if (!snake) return false;
    const std::ptrdiff_t x = a0 + snake->x, y = b0 + snake->y, u = a0 + snake->u, v = b0 + snake->v;
    // Each side of the snake is smaller than the whole (it lies on a
    // shortest path with edits on both sides); checked, not assumed.
    if ((x == a1 && y == b1) || (u == a0 && v == b0)) return true;
    if (!part(a0, x, b0, y)) return false;
    for (std::ptrdiff_t i = x, j = y; i < u; ++i, ++j) pairs_.emplace_back(std::size_t(i), std::size_t(j));
    return part(u, a1, v, b1);
  }

  // Myers' middle snake of a[a0, a1) and b[b0, b1), neither empty. Its
  // arrays hold the diagonals of `most` edits each way, begun small and
  // grown (the search begun again) as the edits need, so that a long text
  // a few edits apart costs no memory of its length.
  std::optional<Snake> middle_snake(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0,
                                    std::ptrdiff_t b1) {
    const std::ptrdiff_t whole = (a1 - a0 + b1 - b0 + 1) / 2;
    for (std::ptrdiff_t most = std::min<std::ptrdiff_t>(whole, 64);; most = std::min(whole, most * 2)) {
      bool out_of_steps = false;
      if (std::optional<Snake> found = middle_snake_within(a0, a1, b0, b1, most, out_of_steps)) return found;
      if (out_of_steps || most == whole) return std::nullopt;
    }
  }

  std::optional<Snake> middle_snake_within(std::ptrdiff_t a0, std::ptrdiff_t a1, std::ptrdiff_t b0,
                                           std::ptrdiff_t b1, std::ptrdiff_t most, bool& out_of_steps) {
    const std::ptrdiff_t n = a1 - a0, m = b1 - b0, delta = n - m;
    const bool odd = (delta & 1) != 0;
    const auto A = [&](std::ptrdiff_t i) { return a_[std::size_t(a0 + i)]; };
    const auto B = [&](std::ptrdiff_t j) { return b_[std::size_t(b0 + j)]; };
    // forward[k + off]: the furthest x on diagonal k = x - y from (0, 0);
    // backward[k - delta + off]: the least x on diagonal k from (n, m).
    const std::ptrdiff_t off = most + 1;
    std::vector<std::ptrdiff_t> forward(std::size_t(2 * off + 1), 0), backward(std::size_t(2 * off + 1), n);
    const auto f = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return forward[std::size_t(k + off)]; };
    const auto r = [&](std::ptrdiff_t k) -> std::ptrdiff_t& {
      return backward[std::size_t(k - delta + off)];
    };
    for (std::ptrdiff_t d = 0; d <= most; ++d) {
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        std::ptrdiff_t x = k == -d || (k != d && f(k - 1) < f(k + 1)) ? f(k + 1) : f(k - 1) + 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x0 = x, y0 = y;
        while (x < n && y < m && A(x) == B(y)) ++x, ++y;
        if (!spend(std::size_t(x - x0) + 1)) return out_of_steps = true, std::nullopt;
        f(k) = x;
        if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && f(k) >= r(k)) return Snake{x0, y0, x, y};
      }
      for (std::ptrdiff_t k = delta + d; k >= delta - d; k -= 2) {
        std::ptrdiff_t x =
            k == delta + d || (k != delta - d && r(k - 1) <= r(k + 1) - 1) ? r(k - 1) : r(k + 1) - 1;
        std::ptrdiff_t y = x - k;
        const std::ptrdiff_t x0 = x, y0 = y;
        while (x > 0 && y > 0 && A(x - 1) == B(y - 1)) --x, --y;
        if (!spend(std::size_t(x0 - x) + 1)) return out_of_steps = true, std::nullopt;
        r(k) = x;
        if (!odd && k >= -d && k <= d && r(k) <= f(k)) return Snake{x, y, x0, y0};
      }
    }
    return std::nullopt;
  }

  const std::vector<char32_t>& a_;
  const std::vector<char32_t>& b_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
  std::size_t steps_ = 0;
};

// The same by the greedy diff, one pass from the start with a trace per
// edit: the cheaper where the texts differ by a few characters (one mark
// moved), but its trace grows as the square of the edits; none past
// kMaxEdits.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> few_edits_apart(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  constexpr std::ptrdiff_t kMaxEdits = 64;
  constexpr std::size_t kMaxSteps = std::size_t(1) << 24;
  const auto n = std::ptrdiff_t(a.size()), m = std::ptrdiff_t(b.size());
  // trace[d][k + d]: the furthest x reached on diagonal k = x - y in d edits.
  std::vector<std::vector<std::ptrdiff_t>> trace;
  std::size_t steps = 0;
  std::ptrdiff_t found = -1;
  for (std::ptrdiff_t d = 0; d <= std::min(n + m, kMaxEdits) && found < 0; ++d) {
    std::vector<std::ptrdiff_t> v(std::size_t(2 * d + 1));
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = 0;
      if (d > 0) {
        const std::vector<std::ptrdiff_t>& prev = trace.back();
        const auto at = [&](std::ptrdiff_t diagonal) { return prev[std::size_t(diagonal + d - 1)]; };
        x = k == -d || (k != d && at(k - 1) < at(k + 1)) ? at(k + 1) : at(k - 1) + 1;
      }
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)]) ++x, ++y, ++steps;
      if (++steps > kMaxSteps) return std::nullopt;
      v[std::size_t(k + d)] = x;
      if (x >= n && y >= m && found < 0) found = d;
    }
    trace.push_back(std::move(v));
  }
  if (found < 0) return std::nullopt;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::ptrdiff_t x = n, y = m;
  for (std::ptrdiff_t d = found; d >= 0; --d) {
    const std::ptrdiff_t k = x - y;
    // Where this round's diagonal run began, and the point before its edit.
    std::ptrdiff_t run_from = 0, px = 0, py = 0;
    if (d > 0) {
      const std::vector<std::ptrdiff_t>& prev = trace[std::size_t(d - 1)];
      const auto at = [&](std::ptrdiff_t diagonal) { return prev[std::size_t(diagonal + d - 1)]; };
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      const std::ptrdiff_t pk = down ? k + 1 : k - 1;
      px = at(pk);
      py = px - pk;
      run_from = down ? px : px + 1;
    }
    for (; x > run_from; --x, --y) pairs.emplace_back(std::size_t(x - 1), std::size_t(y - 1));
    x = px;
    y = py;
  }
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

// The walk of first_common_characters. The search runs from the ends of both
// texts toward their starts: round d holds, for each diagonal k = x - y of
// the texts read backwards, the furthest x reached in d edits. Along a
// diagonal the edits left to the end never grow toward it (one character
// more on each side adds at most one pair), so a point is within d edits of
// the end exactly when it lies no further than round d's x on its diagonal.
//
// The walk from the start asks of the rounds one at a time, each one fewer,
// and of one diagonal each, which moves by at most one an edit. So the
// search keeps only some rounds (every 128th, then every 256th, ..., so
// that they stay within kKeptMost values), and a stretch of rounds above a
// kept one is found again from it only on the diagonals the walk can still
// reach: first every kFine-th round of the stretch, then the rounds above
// the one the walk came to. `X` holds an x (32 bits where the texts allow).
//
// The bound is reckoned as when every 128th round was kept, every round of
// the stretch of 128 the search ended in held, and each stretch below found
// again whole as the walk came to it: the search's steps and those of the
// rounds found again, so that where a diff gives up does not rest on how
// the rounds are held.
template <class X>
class FirstCommonCharacters {
 public:
  FirstCommonCharacters(const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::size_t most)
      : a_(a), b_(b), n_(std::ptrdiff_t(a.size())), m_(std::ptrdiff_t(b.size())), most_(most) {}

  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> find() {
    const std::optional<std::ptrdiff_t> edits = search();
    if (!edits) return std::nullopt;
    const std::ptrdiff_t held_from = *edits - *edits % kReckoned;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    pairs.reserve(std::size_t((n_ + m_ - *edits) / 2));
    std::ptrdiff_t i = 0, j = 0, left = *edits;
    // The stretches the walk is in: of the kept rounds', of the fine rows',
    // of the bound's reckoning; none yet.
    std::ptrdiff_t coarse_from = -1, fine_from = -1, reckoned_from = -1;
    while (i < n_ && j < m_) {
      if (a_[std::size_t(i)] == b_[std::size_t(j)]) {
        pairs.emplace_back(std::size_t(i++), std::size_t(j++));
        continue;
      }
      // Passing over a[i] keeps a longest subsequence when (i + 1, j) is
      // left - 1 edits from the end.
      const std::ptrdiff_t d = left - 1, x = n_ - i - 1, k = x - (m_ - j);
      if (reckoned_from < 0 || d < reckoned_from) {
        reckoned_from = d - d % kReckoned;
        if (reckoned_from < held_from)
          for (std::ptrdiff_t r = reckoned_from + 1; r < reckoned_from + kReckoned; ++r)
            if ((steps_ += round_steps_[std::size_t(r)]) > most_) return std::nullopt;
      }
      if (fine_from < 0 || d < fine_from) {
        if (coarse_from < 0 || d < coarse_from) {
          coarse_from = d - d % every_;
          Row kept{coarse_from, -coarse_from, {}};
          const X* at = kept_.data() + kept_at_[std::size_t(coarse_from / every_)];
          kept.x.assign(at, at + coarse_from + 1);
          cone(kept, d, k, kFine, fine_);
        }
        fine_from = d - d % kFine;
        cone(fine_[std::size_t((fine_from - coarse_from) / kFine)], d, k, 1, band_);
      }
      if (k >= -d && k <= d && x <= band_[std::size_t(d - fine_from)].at(k))
        ++i;
      else
        ++j;
      --left;
    }
    return pairs;
  }

 private:
  // The stretch of rounds the bound is reckoned by; the fine rows' spacing
  // (a divisor of it); the most values the kept rounds hold before every
  // second is let go.
  static constexpr std::ptrdiff_t kReckoned = 128, kFine = 64;
  static constexpr std::size_t kKeptMost = std::size_t(1) << 16;

  // A round on the diagonals lo, lo + 2, ..., of its parity.
  struct Row {
    std::ptrdiff_t d, lo;
    std::vector<X> x;
    std::ptrdiff_t at(std::ptrdiff_t k) const { return std::ptrdiff_t(x[std::size_t((k - lo) / 2)]); }
  };

  // Where round d's step onto diagonal k lands, from round d - 1's x on the
  // diagonals below and above (either unread at the round's ends): the
  // step that reaches further.
  static std::ptrdiff_t step(std::ptrdiff_t d, std::ptrdiff_t k, std::ptrdiff_t below, std::ptrdiff_t above) {
    if (d == 0) return 0;
    return k == -d || (k != d && below < above) ? above : below + 1;
  }

  // From x on diagonal k, past the characters both texts share.
  std::ptrdiff_t slide(std::ptrdiff_t x, std::ptrdiff_t k) const {
    // Indexed from the start: an empty text's data may be null, and no
    // pointer may step before it.
    const char32_t* a = a_.data();
    const char32_t* b = b_.data();
    for (std::ptrdiff_t y = x - k; x < n_ && y < m_ && a[n_ - 1 - x] == b[m_ - 1 - y];) ++x, ++y;
    return x;
  }

  // Whether the edits must pass the bound: each round costs a step a
  // diagonal, and the edits are at least the characters of one text that
  // the other has fewer of.
  bool cannot_finish() const {
    const auto over = [&](std::size_t d) {
      return d >= (std::size_t(1) << 32) || (d + 1) * (d + 2) / 2 > most_;
    };
    if (!over(std::size_t(n_ + m_))) return false;
    if (over(std::size_t(n_ > m_ ? n_ - m_ : m_ - n_))) return true;
    // Characters of the basic plane counted in a table, others sorted.
    std::vector<std::int32_t> count(0x10000, 0);
    std::vector<char32_t> rest_a, rest_b;
    for (const char32_t c : a_) c < 0x10000 ? void(++count[c]) : rest_a.push_back(c);
    for (const char32_t c : b_) c < 0x10000 ? void(--count[c]) : rest_b.push_back(c);
    std::size_t unmatched = 0;
    for (const std::int32_t c : count) unmatched += std::size_t(c < 0 ? -c : c);
    std::sort(rest_a.begin(), rest_a.end());
    std::sort(rest_b.begin(), rest_b.end());
    std::vector<char32_t> shared;
    std::set_intersection(rest_a.begin(), rest_a.end(), rest_b.begin(), rest_b.end(),
                          std::back_inserter(shared));
    unmatched += rest_a.size() + rest_b.size() - 2 * shared.size();
    return over(unmatched);
  }

  // Keeps a round, every_-th, letting every second kept round go (the
  // spacing doubled) while they hold more than kKeptMost values.
  void keep(const std::vector<X>& round) {
    kept_at_.push_back(kept_.size());
    kept_.insert(kept_.end(), round.begin(), round.end());
    while (kept_.size() > kKeptMost && kept_at_.size() > 1) {
      std::size_t to = 0;
      for (std::size_t c = 0; c < kept_at_.size(); c += 2) {
        const std::size_t from = kept_at_[c], size = std::size_t(std::ptrdiff_t(c) * every_ + 1);
        std::copy(kept_.begin() + std::ptrdiff_t(from), kept_.begin() + std::ptrdiff_t(from + size),
                  kept_.begin() + std::ptrdiff_t(to));
        kept_at_[c / 2] = to;
        to += size;
      }
      kept_.resize(to);
      kept_at_.resize((kept_at_.size() + 1) / 2);
      every_ *= 2;
    }
  }

  // The edits between the texts, keeping some rounds and each round's
  // steps; none past the bound.
  std::optional<std::ptrdiff_t> search() {
    if (cannot_finish()) return std::nullopt;
    std::vector<X> prev, next;
    for (std::ptrdiff_t d = 0;; ++d) {
      next.resize(std::size_t(d + 1));
      std::size_t steps = 0;
      for (std::ptrdiff_t e = 0; e <= d; ++e) {
        const std::ptrdiff_t k = 2 * e - d;
        const std::ptrdiff_t below = e > 0 ? std::ptrdiff_t(prev[std::size_t(e - 1)]) : 0;
        const std::ptrdiff_t above = e < d ? std::ptrdiff_t(prev[std::size_t(e)]) : 0;
        const std::ptrdiff_t x0 = step(d, k, below, above), x = slide(x0, k);
        steps += std::size_t(x - x0) + 1;
        next[std::size_t(e)] = X(x);
      }
      round_steps_.push_back(steps);
      if ((steps_ += steps) > most_) return std::nullopt;
      if (d % every_ == 0) keep(next);
      const std::ptrdiff_t k = n_ - m_;
      if (k >= -d && k <= d && std::ptrdiff_t(next[std::size_t((k + d) / 2)]) >= n_) return d;
      std::swap(prev, next);
    }
  }

  // The rounds from.d .. top found again from round `from`, each on the
  // diagonals within top - d of `centre` (round top on `centre` alone,
  // each round below on one more each side, as the walk and the rounds
  // above need them): every keep-th of them, from.d's first, into `out`.
  void cone(const Row& from, std::ptrdiff_t top, std::ptrdiff_t centre, std::ptrdiff_t keep,
            std::vector<Row>& out) const {
    out.clear();
    const auto window = [&](std::ptrdiff_t d, Row& row) {
      row.d = d;
      row.lo = std::max(-d, centre - (top - d));
      row.lo += (row.lo + d) & 1;
      const std::ptrdiff_t hi = std::min(d, centre + (top - d));
      row.x.resize(hi < row.lo ? 0 : std::size_t((hi - row.lo) / 2 + 1));
    };
    Row prev, next;
    window(from.d, prev);
    for (std::size_t e = 0; e < prev.x.size(); ++e) prev.x[e] = X(from.at(prev.lo + 2 * std::ptrdiff_t(e)));
    out.push_back(prev);
    for (std::ptrdiff_t d = from.d + 1; d <= top; ++d) {
      window(d, next);
      for (std::size_t e = 0; e < next.x.size(); ++e) {
        const std::ptrdiff_t k = next.lo + 2 * std::ptrdiff_t(e);
        const std::ptrdiff_t below = k > -d ? prev.at(k - 1) : 0, above = k < d ? prev.at(k + 1) : 0;
        next.x[e] = X(slide(step(d, k, below, above), k));
      }
      if ((d - from.d) % keep == 0) out.push_back(next);
      std::swap(prev, next);
    }
  }

  const std::vector<char32_t>& a_;
  const std::vector<char32_t>& b_;
  const std::ptrdiff_t n_, m_;
  const std::size_t most_;
  // The kept rounds, every_-th, one after another, and where each starts.
  std::ptrdiff_t every_ = kReckoned;
  std::vector<X> kept_;
  std::vector<std::size_t> kept_at_;
  // The fine rows of the kept round's stretch the walk is in; the rounds of
  // the fine row's stretch it is in.
  std::vector<Row> fine_, band_;
  std::vector<std::size_t> round_steps_;
  std::size_t steps_ = 0;
};

}  // namespace

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> first_common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b, std::size_t most_steps) {
  // An x, at most the texts' length and the edits beyond it, fits 32 bits
  // where the texts are shorter than 2^31 together.
  if (a.size() + b.size() < 0x7FFFFFFF) return FirstCommonCharacters<std::uint32_t>(a, b, most_steps).find();
  return FirstCommonCharacters<std::ptrdiff_t>(a, b, most_steps).find();
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  if (auto few = few_edits_apart(a, b)) return few;
  return CommonCharacters(a, b).find();
}

}  // namespace pm
