#pragma once
// Liang hyphenation patterns as TeX writes them (".hy3ph", "4tion"): each
// pattern is a run of symbols with small numbers between them; the numbers of
// every pattern that occurs in a word are maxed, and an odd number allows a
// break there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace pm {

// Pattern values keyed by a pattern's packed symbol codes. Open addressing
// with a multiplicative hash; the values of all patterns live in one buffer.
class PatternTable {
 public:
  // The k + 1 values of the pattern with this key, or an empty span.
  std::span<const std::uint8_t> find(std::uint64_t key) const;
  // Stores the values of a pattern, replacing those of an equal key.
  void assign(std::uint64_t key, std::span<const std::uint8_t> values);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: free (real keys carry their length in the top bits)
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  std::size_t slot_of(std::uint64_t key) const;
  void grow();

  std::vector<Slot> slots_;
  std::vector<std::uint8_t> values_;
  std::size_t count_ = 0;
  int shift_ = 64;
};

struct HyphenationPatterns {
  // Codes of symbols above U+007F, in order of first appearance.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> wideCodes;
  // Code of each symbol below U+0080; 0 when it has none ("." is 1).
  std::uint8_t asciiCodes[128] = {};
  std::uint8_t nextCode = 2;
  PatternTable table;
  std::uint64_t maxLength = 0;

  HyphenationPatterns() { asciiCodes[static_cast<unsigned char>('.')] = 1; }
};

// Reads a pattern text (UTF-8, one or more patterns a line, "%" or "#"
// comment lines). Bad tokens are skipped; never fails.
HyphenationPatterns parse_hyphenation_patterns(std::string_view text);

// The n + 1 break values of a word of n characters (value m sits before
// character m, value n after the last), or none when a character of the word
// has no code in the set.
std::optional<std::vector<std::uint8_t>> pattern_break_points(const HyphenationPatterns& patterns,
                                                              std::u32string_view word);

}  // namespace pm
