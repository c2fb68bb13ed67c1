#include "engine/kestrova/natural_order.h"

#include <algorithm>
#include <limits>

#include "fonts/text.h"

namespace pm {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

constexpr std::uint64_t kNaturalMax = std::numeric_limits<std::uint64_t>::max();

// Runs too long for 64 bits all hold the largest value: the longer run of
// significant digits is the larger number, then the digits decide.
int compare_overflowed(std::string_view a, std::string_view b) {
  const std::string_view sa = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string_view sb = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
  return compare_bytes(sa, sb);
}

}  // namespace

NaturalKey natural_sort_key(std::string_view text) {
  NaturalKey key;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    NaturalKeyPart chunk;
    chunk.number = is_digit(text[i]);
    while (j < text.size() && is_digit(text[j]) == chunk.number) ++j;
    const std::string_view run = text.substr(i, j - i);
    if (chunk.number) {
      for (char c : run) {
        const std::uint64_t d = std::uint64_t(c - '0');
        chunk.value = chunk.value > (kNaturalMax - d) / 10 ? kNaturalMax : chunk.value * 10 + d;
      }
      chunk.text = std::string(run);
    } else {
      chunk.text = fonttext::lower(run);
    }
    key.push_back(std::move(chunk));
    i = j;
  }
  return key;
}

int natural_compare(const NaturalKey& a, const NaturalKey& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const NaturalKeyPart& x = a[i];
    const NaturalKeyPart& y = b[i];
    if (x.number != y.number) return x.number ? -1 : 1;
    if (x.number && x.value != y.value) return x.value < y.value ? -1 : 1;
    if (x.number && x.value == kNaturalMax)
      if (int c = compare_overflowed(x.text, y.text)) return c;
    if (int c = compare_bytes(x.text, y.text)) return c;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

bool natural_less(std::string_view a, std::string_view b) {
  return natural_compare(natural_sort_key(a), natural_sort_key(b)) < 0;
}

void sort_by_natural_file_name(std::vector<std::string>& paths) {
  std::vector<std::pair<NaturalKey, std::string>> keyed;
  keyed.reserve(paths.size());
  for (std::string& p : paths) {
    const std::size_t sep = p.find_last_of("/\\");
    keyed.emplace_back(natural_sort_key(sep == std::string::npos ? std::string_view(p)
                                                                 : std::string_view(p).substr(sep + 1)),
                       std::move(p));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return natural_compare(a.first, b.first) < 0; });
  for (std::size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].second);
}

}  // namespace pm
