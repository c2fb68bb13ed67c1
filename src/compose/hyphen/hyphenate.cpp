#include "compose/hyphen/hyphenate.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "compose/hyphen/builtin.h"
#include "compose/hyphen/chars.h"
#include "compose/support.h"

namespace pm {

namespace {

using hyphen::is_apostrophe;
using hyphen::is_capital;
using hyphen::is_letter;

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (auto [offset, c] : utf8::chars(text)) out.push_back(c);
  return out;
}

bool is_word_char(char32_t c) { return is_letter(c) || is_apostrophe(c); }

bool is_onset(char32_t a, char32_t b) {
  switch (b) {
    case U'h':
      return a == U'c' || a == U'g' || a == U'p' || a == U's' || a == U't' || a == U'w';
    case U'l':
      return a == U'b' || a == U'c' || a == U'f' || a == U'g' || a == U'k' || a == U'p' || a == U's';
    case U'r':
      return a == U'b' || a == U'c' || a == U'd' || a == U'f' || a == U'g' || a == U'k' || a == U'p' ||
             a == U't';
    // clang-format off
    case U'c': case U'k': case U'p': case U't': return a == U's';
    // clang-format on
    default:
      return false;
  }
}

void append(std::vector<std::size_t>& out, const std::vector<std::size_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// The positions between letters that the dictionary mask allows, for a word
// (or stem) of `chars` characters; the mask holds no more than 64.
void push_mask_positions(std::uint64_t mask, std::size_t chars, std::vector<std::size_t>& out) {
  append(out, mask_positions(mask, 1, std::min<std::size_t>(chars, 64)));
}

// English syllable rules for words of at least four letters.
void syllable_breaks(std::u32string_view w, std::vector<std::size_t>& out) {
  const std::size_t n = w.size();
  if (n < 4 || std::any_of(w.begin(), w.end(), [](char32_t c) { return !is_letter(c); })) return;
  // The rules only see words made of letters, so every letter beyond ASCII
  // counts as a vowel.
  const std::vector<bool> vowels = vowel_flags(w);
  auto V = [&](std::size_t i) { return bool(vowels[i]); };
  auto any_vowel = [&](std::size_t from, std::size_t to) {
    return std::any_of(vowels.begin() + std::ptrdiff_t(from), vowels.begin() + std::ptrdiff_t(to),
                       [](bool v) { return v; });
  };
  for (std::size_t m = 1; m < n; ++m) {
    bool proposed = false;
    if (V(m - 1) && !V(m)) {
      if (m + 1 < n && V(m + 1))
        proposed = true;  // a single consonant goes with the next syllable
      else if (m + 2 < n && is_onset(w[m], w[m + 1]))
        proposed = V(m + 2);
    } else if (!V(m - 1) && !V(m)) {
      if (m >= 2 && V(m - 2) && m + 1 < n && V(m + 1) && !is_onset(w[m - 1], w[m]) && w[m - 1] != w[m])
        proposed = true;  // between two consonants
      else
        proposed = m >= 2 && w[m] == w[m - 1] && V(m - 2);  // a doubled consonant
    }
    if (!proposed || !any_vowel(0, m)) continue;
    std::u32string_view tail = w.substr(m);
    if (tail.ends_with(U"ed") || tail.ends_with(U"es"))
      tail.remove_suffix(2);
    else if (tail.ends_with(U"e"))
      tail.remove_suffix(1);
    std::size_t tail_bytes = 0;
    for (char32_t c : tail) tail_bytes += utf8::encoded_size(c);
    if (tail_bytes > 1 && any_vowel(m, m + tail.size())) out.push_back(m);
  }
}

// Candidate positions of one lowercased word.
void word_breaks(std::u32string_view w, const HyphenationPatterns& patterns,
                 const HyphenationDictionary& dictionary, std::vector<std::size_t>& out) {
  const std::size_t n = w.size();
  if (n < 2) return;
  std::string bytes;
  for (char32_t c : w) utf8::append(bytes, c);

  if (!dictionary.masks.empty()) {
    if (auto i = find_dictionary_word(dictionary, bytes)) {
      push_mask_positions(dictionary.masks[*i], n, out);
      return;
    }
    for (std::string_view suffix : {"'s", "s", "es", "ed", "d"}) {
      if (!std::string_view(bytes).ends_with(suffix)) continue;
      const std::size_t stem_chars = n - suffix.size();
      if (stem_chars < 2) continue;
      if (auto i = find_dictionary_word(dictionary,
                                        std::string_view(bytes).substr(0, bytes.size() - suffix.size()))) {
        push_mask_positions(dictionary.masks[*i], stem_chars, out);
        return;
      }
    }
  }
  if (!patterns.table.empty()) {
    if (auto values = pattern_break_points(patterns, w)) {
      append(out, odd_value_positions(*values, 1, n));
      return;
    }
  }
  syllable_breaks(w, out);
}

}  // namespace

std::vector<std::size_t> hyphenate_word(std::string_view text, const HyphenationPatterns& patterns,
                                        const HyphenationDictionary& dictionary) {
  const std::u32string chars = decode(text);
  std::vector<std::size_t> result;
  std::u32string word;
  std::vector<std::size_t> found;
  std::size_t i = 0;
  while (i < chars.size()) {
    if (!is_word_char(chars[i])) {
      ++i;
      continue;
    }
    std::size_t run_end = i;
    while (run_end < chars.size() && is_word_char(chars[run_end])) ++run_end;
    std::size_t start = i, end = run_end;
    while (start < end && is_apostrophe(chars[start])) ++start;
    while (end > start && is_apostrophe(chars[end - 1])) --end;
    i = run_end;
    if (start == end) continue;

    word.clear();
    for (std::size_t k = start; k < end; ++k) word.push_back(hyphen::lookup_lower(chars[k]));
    found.clear();
    word_breaks(word, patterns, dictionary, found);
    append(result, hyphen_break_filter(found, word, start));
  }
  return result;
}

std::vector<std::size_t> hyphenate_word(std::string_view text) {
  return hyphenate_word(text, hyphenation_patterns(), hyphenation_dictionary());
}

std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationSettings& settings,
                                            const HyphenationPatterns& patterns,
                                            const HyphenationDictionary& dictionary) {
  std::vector<std::size_t> candidates = hyphenate_word(text, patterns, dictionary);
  if (candidates.empty()) return candidates;
  const std::u32string chars = decode(text);
  const std::size_t min_word = std::max<std::size_t>(settings.hyphMinWord, 2);
  const std::size_t after_first = std::max<std::size_t>(settings.hyphAfterFirst, 1);
  const std::size_t before_last = std::max<std::size_t>(settings.hyphBeforeLast, 1);

  std::vector<std::size_t> result;
  for (std::size_t p : candidates) {
    std::size_t start = p, end = p;
    while (start > 0 && is_word_char(chars[start - 1])) --start;
    while (end < chars.size() && is_word_char(chars[end])) ++end;
    while (start < end && is_apostrophe(chars[start])) ++start;
    while (end > start && is_apostrophe(chars[end - 1])) --end;
    if (start == end) continue;

    std::size_t before = 0, after = 0;
    bool all_capitals = true;
    for (std::size_t k = start; k < end; ++k) {
      if (!is_letter(chars[k])) continue;
      (k < p ? before : after) += 1;
      if (!is_capital(chars[k])) all_capitals = false;
    }
    if (before + after < min_word || all_capitals) continue;
    if (!settings.hyphCapitalized && is_capital(chars[start])) continue;
    if (before >= after_first && after >= before_last) result.push_back(p);
  }
  return result;
}

std::vector<std::size_t> hyphenation_points(std::string_view text, const HyphenationSettings& settings) {
  return hyphenation_points(text, settings, hyphenation_patterns(), hyphenation_dictionary());
}

std::vector<std::size_t> hyphenate_word_with_settings(std::string_view word,
                                                      const HyphenationSettings& settings) {
  return hyphenation_points(word, settings);
}

}  // namespace pm
