#pragma once
// Seeded mutants of a valid input, for the tests that feed damaged bytes to
// the readers of outside files: bit flips, truncations, splices, duplicated
// or dropped chunks, and boundary values written over what may be a length
// field. Mutant i of a seed is the same on every machine and can be rebuilt
// alone (`mutant`) when a test names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace pm::test {

// Where the edits land: the byte range [begin, end) of the input (clamped to
// it); the whole input by default. Truncations may cut anywhere.
struct MutationRange {
  std::size_t begin = 0;
  std::size_t end = SIZE_MAX;
};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : state_(seed) {}

  // splitmix64: small, fast and the same everywhere (the standard
  // distributions are not).
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n); 0 when n is 0.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

  // One to three edits of a copy of `valid`.
  std::string mutate(std::string_view valid, MutationRange range = {}) {
    std::string b(valid);
    const int edits = 1 + static_cast<int>(below(3));
    for (int e = 0; e < edits && !b.empty(); ++e) edit(b, range);
    return b;
  }

 private:
  // A chunk length, mostly short: up to 8, 64 or 1024 bytes.
  std::size_t chunk(std::size_t limit) {
    static constexpr std::size_t kScales[] = {8, 64, 1024};
    return 1 + below(std::min(limit, kScales[below(3)]));
  }

  void edit(std::string& b, MutationRange range) {
    const std::size_t lo = std::min(range.begin, b.size() - 1);
    const std::size_t hi = std::clamp(range.end, lo + 1, b.size());
    const std::size_t at = lo + below(hi - lo);
    switch (below(7)) {
      case 0:
      case 1: {  // flip one to eight bits near one place
        const std::size_t flips = 1 + below(8);
        for (std::size_t i = 0; i < flips; ++i) {
          const std::size_t p = std::min(b.size() - 1, at + below(4));
          b[p] = static_cast<char>(static_cast<unsigned char>(b[p]) ^ (1u << below(8)));
        }
        break;
      }
      case 2:  // truncate
        b.resize(below(b.size()));
        break;
      case 3: {  // splice: a range replaced by bytes from elsewhere, of another length
        const std::size_t n = std::min(chunk(b.size()), b.size() - at);
        const std::size_t from = below(b.size());
        const std::string donor = b.substr(from, chunk(b.size() - from));
        b.replace(at, n, donor);
        break;
      }
      case 4: {  // duplicate a chunk somewhere
        const std::size_t n = chunk(b.size() - at);
        const std::string copy = b.substr(at, n);
        b.insert(below(b.size() + 1), copy);
        break;
      }
      case 5:  // drop a chunk
        b.erase(at, chunk(b.size() - at));
        break;
      default: {  // zero, all ones, or the largest or smallest signed number, in either byte order
        const std::size_t width = std::size_t{1} << below(4);
        const std::size_t kind = below(6);
        for (std::size_t i = 0; i < width && at + i < b.size(); ++i) {
          // 0 zeros, 1 ones; 2 and 3 the largest signed number, 4 and 5 the
          // smallest, big-endian then little-endian.
          const bool sign_byte = kind % 2 == 0 ? i == 0 : i + 1 == width;
          unsigned char v = kind == 1 || kind == 2 || kind == 3 ? 0xFF : 0x00;
          if (sign_byte && kind >= 2) v = kind < 4 ? 0x7F : 0x80;
          b[at + i] = static_cast<char>(v);
        }
        break;
      }
    }
  }

  std::uint64_t state_;
};

// Mutant `index` of `valid` for this seed.
inline std::string mutant(std::string_view valid, std::uint64_t seed, std::size_t index,
                          MutationRange range = {}) {
  return Mutator(seed ^ (0xD1B54A32D192ED03ull * (index + 1))).mutate(valid, range);
}

inline std::span<const std::uint8_t> byte_span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A reader's error is clear when it says something, in valid UTF-8.
inline ::testing::AssertionResult is_clear_error(std::string_view message) {
  if (message.empty()) return ::testing::AssertionFailure() << "empty error text";
  if (!utf8::is_valid(message))
    return ::testing::AssertionFailure() << "error text is not UTF-8: " << message;
  return ::testing::AssertionSuccess();
}

inline constexpr std::size_t kMutantCount = 2000;

// Calls check(mutant, index) for each of the `count` mutants; a test names
// the index in its failure messages so the mutant can be rebuilt. Stops after
// the first mutant that fails.
template <class Check>
void for_each_mutant(std::string_view valid, std::uint64_t seed, Check&& check, MutationRange range = {},
                     std::size_t count = kMutantCount) {
  const bool failed_before = ::testing::Test::HasFailure();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string m = mutant(valid, seed, i, range);
    check(std::string_view(m), i);
    if (!failed_before && ::testing::Test::HasFailure()) {
      ADD_FAILURE() << "mutant " << i << " of seed " << seed << " (" << m.size() << " bytes) failed";
      return;
    }
  }
}

}  // namespace pm::test
