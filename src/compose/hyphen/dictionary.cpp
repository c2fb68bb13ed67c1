#include "compose/hyphen/dictionary.h"

#include <cstring>

#include "base/strings.h"
#include "base/utf8.h"
#include "base/zip.h"

namespace pm {

namespace {

constexpr std::string_view kMagic = "PMHYPH1\n";

// Far above any word list, far below what would exhaust memory.
constexpr std::uint64_t kMaxDictionaryBytes = std::uint64_t{1} << 30;

}  // namespace

std::pair<std::string, std::uint64_t> parse_hyphenated_word(std::string_view entry) {
  std::string word;
  word.reserve(entry.size());
  std::uint64_t mask = 0;
  unsigned n = 0;
  for (auto [offset, c] : utf8::chars(entry)) {
    if (c == U'-') {
      if (n >= 1 && n <= 63) mask |= std::uint64_t{1} << n;
      continue;
    }
    utf8::append(word, c);
    ++n;
  }
  return {std::move(word), mask};
}

Result<HyphenationDictionary> read_hyphenation_dictionary(std::span<const std::uint8_t> compressed) {
  const std::string_view bytes(reinterpret_cast<const char*>(compressed.data()), compressed.size());
  auto inflated = zip::inflate_raw(bytes, kMaxDictionaryBytes);
  if (!inflated) return Err(cat("hyphenation dictionary: inflate failed: ", inflated.error().message));
  std::string data = std::move(*inflated);
  if (data.size() < kMagic.size() || std::string_view(data).substr(0, kMagic.size()) != kMagic)
    return Err("hyphenation dictionary: bad header");

  HyphenationDictionary dict;
  dict.offsets.push_back(0);
  std::string previous;
  std::size_t pos = kMagic.size();
  while (pos < data.size()) {
    if (data.size() - pos == 1) return Err("hyphenation dictionary: truncated");
    const std::size_t shared = static_cast<unsigned char>(data[pos]);
    const std::size_t lf = data.find('\n', pos + 1);
    if (lf == std::string::npos) return Err("hyphenation dictionary: truncated");
    if (shared > previous.size()) return Err("hyphenation dictionary: bad prefix");
    previous.resize(shared);
    previous.append(data, pos + 1, lf - pos - 1);
    if (!utf8::is_valid(previous)) return Err("hyphenation dictionary: bad utf-8");
    auto [word, mask] = parse_hyphenated_word(previous);
    dict.text += word;
    dict.offsets.push_back(static_cast<std::uint32_t>(dict.text.size()));
    dict.masks.push_back(mask);
    pos = lf + 1;
  }
  return dict;
}

std::string_view dictionary_word_view(const HyphenationDictionary& dict, std::size_t index) {
  return std::string_view(dict.text).substr(dict.offsets[index],
                                            dict.offsets[index + 1] - dict.offsets[index]);
}

std::string dictionary_word_at(const HyphenationDictionary& dict, std::size_t index) {
  return std::string(dictionary_word_view(dict, index));
}

std::optional<std::size_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word) {
  // string_view compares bytes as unsigned values, which is the list's order.
  std::size_t lo = 0, hi = dict.masks.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = dictionary_word_view(dict, mid).compare(word);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return std::nullopt;
}

}  // namespace pm
