#pragma once
// Generated text and page sizes the benchmarks share.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pm::bench {

inline constexpr double kA4Width = 595.276, kA4Height = 841.89;

// `bytes` of body text in paragraphs of about 600 bytes.
inline std::string body_text(std::size_t bytes) {
  static const char* const words[] = {"composition", "of",        "the",  "frame",    "chain",
                                      "threaded",    "story",     "and",  "columns",  "with",
                                      "lines",       "justified", "text", "paragraph"};
  std::string text;
  std::size_t w = 0, para = 0;
  while (text.size() < bytes) {
    if (para > 600) {
      text += '\n';
      para = 0;
    } else if (!text.empty() && text.back() != '\n') {
      text += ' ';
    }
    const std::string_view word = words[(w * 7 + w / 3) % std::size(words)];
    text += word;
    para += word.size() + 1;
    ++w;
  }
  return text;
}

// `bytes` of prose: sentences of made-up words between common short ones,
// drawn from a vocabulary of 8,000 (most short, some long enough to
// hyphenate) with the skew of real text, in paragraphs of 400 to 1,400
// bytes. The same every run.
inline std::string prose_text(std::size_t bytes) {
  static const char* const common[] = {"the", "of",   "and",  "to",   "in",    "a",     "is",   "that",
                                       "for", "it",   "as",   "with", "was",   "on",    "by",   "which",
                                       "at",  "from", "this", "but",  "their", "there", "were", "not"};
  static const char* const onsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "l",  "m",  "n",  "p",  "r",
                                       "s",  "t",  "v",  "w",  "br", "cl", "st", "tr", "pr", "gr", "th",
                                       "sh", "ch", "pl", "fr", "sp", "",   "qu", "dr", "sc", "wh"};
  static const char* const vowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "io", "ai", "y", "ee", "au"};
  static const char* const codas[] = {"", "", "", "", "", "n", "r", "s", "t", "l", "nd", "st", "ng", "m"};
  std::uint32_t seed = 2463534242u;
  const auto next = [&seed](std::uint32_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed % n;
  };
  constexpr std::uint32_t kVocabulary = 8000;
  std::vector<std::string> vocabulary(kVocabulary);
  for (std::string& word : vocabulary) {
    // Syllable counts 1 to 5, most of them 2 or 3.
    const std::uint32_t r = next(100);
    const int syllables = r < 20 ? 1 : r < 60 ? 2 : r < 88 ? 3 : r < 97 ? 4 : 5;
    for (int i = 0; i < syllables; ++i) {
      word += onsets[next(std::size(onsets))];
      word += vowels[next(std::size(vowels))];
      word += codas[next(std::size(codas))];
    }
  }
  std::string text;
  text.reserve(bytes + 64);
  std::size_t para_goal = 400 + next(1000), para = 0, sentence = 0;
  while (text.size() < bytes) {
    std::string word;
    if (next(100) < 40) {
      word = common[next(std::size(common))];
    } else {
      // The first words of the vocabulary come far more often than the last.
      const double u = next(1u << 20) / double(1u << 20);
      word = vocabulary[static_cast<std::size_t>(u * u * u * kVocabulary)];
    }
    if (sentence == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    ++sentence;
    text += word;
    para += word.size() + 1;
    if (sentence > 6 && next(100) < 12) {
      text += '.';
      sentence = 0;
    } else if (next(100) < 6) {
      text += ',';
    }
    if (sentence == 0 && para > para_goal) {
      text += '\n';
      para = 0;
      para_goal = 400 + next(1000);
    } else {
      text += ' ';
    }
  }
  if (!text.empty() && text.back() == ' ') text.back() = '.';
  return text;
}

}  // namespace pm::bench
