#include "doc/text/text_diff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
class FirstCommonCharacters {
 public:
  FirstCommonCharacters(const std::vector<char32_t>& a, const std::vector<char32_t>& b)
      : a_(a), b_(b), n_(std::ptrdiff_t(a.size())), m_(std::ptrdiff_t(b.size())) {}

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
      // Passing over a[i] keeps a longest subsequence when (i + 1, j) is
      // left - 1 edits from the end.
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

 private:
  static constexpr std::size_t kMaxSteps = std::size_t(1) << 27;
  static constexpr std::ptrdiff_t kEvery = 128;

  // Round d from round d - 1 (none for d = 0): entry (k + d) / 2 for
  // diagonal k, k = -d, -d + 2, ..., d; false past the bound.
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
      if ((steps_ += std::size_t(x - x0) + 1) > kMaxSteps) return false;
      out[std::size_t((k + d) / 2)] = x;
    }
    return true;
  }

  // The edits between the texts, keeping every kEvery-th round and the
  // rounds of the last stretch.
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

  // Round d, found again from the kept round before it where it is not
  // held; none past the bound.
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
  std::vector<std::vector<std::ptrdiff_t>> kept_, held_;
  std::ptrdiff_t held_from_ = 0;
  std::size_t steps_ = 0;
};

}  // namespace

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> first_common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  return FirstCommonCharacters(a, b).find();
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> common_characters(
    const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  if (auto few = few_edits_apart(a, b)) return few;
  return CommonCharacters(a, b).find();
}

}  // namespace pm
