#include "compose/hyphen/patterns.h"

#include <algorithm>
#include <bit>

#include "base/utf8.h"

namespace pm {

namespace {

constexpr int kCodeBits = 6;
constexpr std::uint8_t kBoundaryCode = 1;
constexpr std::uint8_t kLastCode = 62;
constexpr std::size_t kMaxSymbols = 9;

constexpr std::uint64_t pattern_key(const std::uint8_t* codes, std::size_t k) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < k; ++i) key = (key << kCodeBits) | codes[i];
  return key + (static_cast<std::uint64_t>(k) << 58);
}

bool is_pattern_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::uint8_t code_of(const HyphenationPatterns& p, char32_t c) {
  if (c < 0x80) return p.asciiCodes[c];
  for (const auto& [symbol, code] : p.wideCodes)
    if (symbol == c) return code;
  return 0;
}

// The symbol's code, handing out the next free one when it has none; 0 when
// the codes are used up.
std::uint8_t code_or_new(HyphenationPatterns& p, char32_t c) {
  if (std::uint8_t code = code_of(p, c)) return code;
  if (p.nextCode > kLastCode) return 0;
  std::uint8_t code = p.nextCode++;
  if (c < 0x80)
    p.asciiCodes[c] = code;
  else
    p.wideCodes.emplace_back(static_cast<std::uint32_t>(c), code);
  return code;
}

void read_token(HyphenationPatterns& p, std::u32string_view token) {
  std::uint8_t codes[kMaxSymbols + 1];
  std::uint8_t values[kMaxSymbols + 2] = {0};
  std::size_t k = 0;
  for (char32_t c : token) {
    if (c >= U'0' && c <= U'9') {
      if (k <= kMaxSymbols) values[k] = static_cast<std::uint8_t>(c - U'0');
      continue;
    }
    std::uint8_t code = code_or_new(p, c);
    if (code == 0) return;  // no codes left: the token is dropped
    if (k < kMaxSymbols + 1) {
      codes[k] = code;
      values[k + 1] = 0;
    }
    ++k;
  }
  if (k == 0 || k > kMaxSymbols) return;
  p.table.assign(pattern_key(codes, k), std::span<const std::uint8_t>(values, k + 1));
  p.maxLength = std::max<std::uint64_t>(p.maxLength, k);
}

}  // namespace

std::size_t PatternTable::slot_of(std::uint64_t key) const {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

std::span<const std::uint8_t> PatternTable::find(std::uint64_t key) const {
  if (slots_.empty()) return {};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_of(key);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.key == key) return {values_.data() + s.offset, s.length};
    if (s.key == 0) return {};
  }
}

void PatternTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  const std::size_t size = old.empty() ? 64 : old.size() * 2;
  slots_.assign(size, Slot{});
  shift_ = 64 - std::countr_zero(size);
  const std::size_t mask = size - 1;
  for (const Slot& s : old) {
    if (s.key == 0) continue;
    std::size_t i = slot_of(s.key);
    while (slots_[i].key != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void PatternTable::assign(std::uint64_t key, std::span<const std::uint8_t> values) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_of(key);
  while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
  Slot& s = slots_[i];
  if (s.key == key && s.length == values.size()) {
    std::copy(values.begin(), values.end(), values_.begin() + s.offset);
    return;
  }
  if (s.key == 0) ++count_;
  s.key = key;
  s.offset = static_cast<std::uint32_t>(values_.size());
  s.length = static_cast<std::uint32_t>(values.size());
  values_.insert(values_.end(), values.begin(), values.end());
}

HyphenationPatterns parse_hyphenation_patterns(std::string_view text) {
  HyphenationPatterns p;
  std::u32string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    line.clear();
    for (auto [offset, c] : utf8::chars(raw)) line.push_back(c);
    std::size_t first = 0, last = line.size();
    while (first < last && is_pattern_space(line[first])) ++first;
    while (last > first && is_pattern_space(line[last - 1])) --last;
    if (first == last || line[first] == U'%' || line[first] == U'#') continue;

    std::u32string_view rest(line.data() + first, last - first);
    while (!rest.empty()) {
      std::size_t i = 0;
      while (i < rest.size() && !is_pattern_space(rest[i])) ++i;
      if (i > 0) read_token(p, rest.substr(0, i));
      while (i < rest.size() && is_pattern_space(rest[i])) ++i;
      rest.remove_prefix(i);
    }
  }
  return p;
}

std::optional<std::vector<std::uint8_t>> pattern_break_points(const HyphenationPatterns& patterns,
                                                              std::u32string_view word) {
  const std::size_t n = word.size();
  // The coded word with a boundary symbol at each end.
  std::uint8_t small[130];
  std::vector<std::uint8_t> large;
  std::uint8_t* coded = small;
  if (n + 2 > sizeof small) {
    large.resize(n + 2);
    coded = large.data();
  }
  coded[0] = kBoundaryCode;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t code = code_of(patterns, word[i]);
    if (code == 0) return std::nullopt;
    coded[i + 1] = code;
  }
  coded[n + 1] = kBoundaryCode;

  std::vector<std::uint8_t> v(n + 3, 0);
  if (!patterns.table.empty()) {
    const std::size_t max_len = static_cast<std::size_t>(patterns.maxLength);
    for (std::size_t j = 0; j < n + 2; ++j) {
      const std::size_t kmax = std::min(max_len, n + 2 - j);
      std::uint64_t packed = 0;
      for (std::size_t k = 1; k <= kmax; ++k) {
        packed = (packed << kCodeBits) | coded[j + k - 1];
        auto values = patterns.table.find(packed + (static_cast<std::uint64_t>(k) << 58));
        for (std::size_t t = 0; t < values.size(); ++t) v[j + t] = std::max(v[j + t], values[t]);
      }
    }
  }
  v.erase(v.begin());
  v.pop_back();
  return v;
}

}  // namespace pm
