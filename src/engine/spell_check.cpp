#include "engine/spell_check.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/language.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/spell_dictionaries.h"

namespace pm {

namespace {

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }

// A stretch of the story whose runs share one dictionary (none: not checked).
struct LanguageRange {
  std::size_t start = 0;
  std::size_t end = 0;
  const SpellDictionary* dictionary = nullptr;
};

// The dictionary of every run, from its resolved language; worked out once
// per language name and scan.
std::vector<LanguageRange> language_ranges(const Document& doc, const Story& story) {
  std::vector<LanguageRange> ranges;
  std::map<std::string, const SpellDictionary*, std::less<>> by_language;
  const std::string_view text = story.text;
  std::size_t offset = 0;
  for (const CharRun& run : story.chars) {
    const std::size_t start = offset;
    offset += run.len;
    if (run.len == 0) continue;
    const std::size_t at = utf8::floor_char_boundary(text, std::min(start, text.size()));
    const ParaFormat& para = story.paras.empty()
                                 ? para_format_default()
                                 : story.paras[std::min(count_lf(text, at), story.paras.size() - 1)];
    const ResolvedPara resolved = resolve_para_format(*doc.styles, para);
    const std::string language = resolve_char_format(*doc.styles, resolved.chars, run).language;
    auto known = by_language.find(language);
    if (known == by_language.end())
      known = by_language.emplace(language, spell_dictionary_for_language(language)).first;
    if (!ranges.empty() && ranges.back().end == start && ranges.back().dictionary == known->second)
      ranges.back().end = offset;
    else
      ranges.push_back({start, offset, known->second});
  }
  return ranges;
}

}  // namespace

const SpellDictionary* spell_dictionary_for_language(std::string_view language) {
  std::optional<std::string_view> tag = language_to_bcp47(language);
  // Every "English…" name is checked as English, even one with no tag.
  if (language.size() >= 7 && language.substr(0, 7) == "English" &&
      (!tag || primary_language_subtag(*tag) != "en"))
    tag = "en-US";
  if (!tag) return nullptr;
  return spell_dictionary_for_tag(*tag);
}

std::vector<MisspelledWord> find_misspelled_words(const Document& doc, const Story& story,
                                                  const std::vector<std::string>& user_words) {
  std::vector<MisspelledWord> found;
  const std::vector<LanguageRange> ranges = language_ranges(doc, story);
  const std::string_view text = story.text;
  std::size_t range = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const utf8::Decoded first = utf8::decode(text, at);
    if (!is_alphabetic(first.cp)) {
      at += first.size;
      continue;
    }
    const std::size_t start = at;
    std::size_t chars = 0;
    bool all_upper = true;
    while (at < text.size()) {
      const utf8::Decoded d = utf8::decode(text, at);
      if (is_alphabetic(d.cp)) {
        all_upper = all_upper && is_uppercase(d.cp);
        ++chars;
        at += d.size;
        continue;
      }
      // An apostrophe belongs to the word only with a letter after it.
      if (is_apostrophe(d.cp) && at + d.size < text.size() &&
          is_alphabetic(utf8::decode(text, at + d.size).cp)) {
        all_upper = false;
        ++chars;
        at += d.size;
        continue;
      }
      break;
    }
    const std::size_t end = at;
    if (all_upper && chars < 6) continue;  // an abbreviation: NASA, HTML
    while (range < ranges.size() && ranges[range].end <= start) ++range;
    const SpellDictionary* dictionary =
        range < ranges.size() && ranges[range].start <= start ? ranges[range].dictionary : nullptr;
    if (!dictionary) continue;  // a language we cannot check
    const std::string_view word = text.substr(start, end - start);
    if (word.size() <= 1) continue;
    if (in_user_words(user_words, unicode_lower(word))) continue;
    if (dictionary->knows(word)) continue;
    found.push_back({start, end, dictionary});
  }
  return found;
}

std::vector<std::string> spelling_suggestions(const SpellDictionary& dictionary, std::string_view word) {
  constexpr std::size_t kMaxSuggestions = 6;
  std::vector<std::string> chars;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t n = utf8::decode(word, at).size;
    chars.emplace_back(word.substr(at, n));
    at += n;
  }
  std::vector<std::string> kept;
  auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
  };
  // True once enough are found.
  auto try_suggestion = [&](std::string candidate) {
    if (candidate != word && std::find(kept.begin(), kept.end(), candidate) == kept.end() &&
        dictionary.knows(candidate))
      kept.push_back(std::move(candidate));
    return kept.size() >= kMaxSuggestions;
  };
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::vector<std::string> swapped = chars;
    std::swap(swapped[i], swapped[i + 1]);
    if (try_suggestion(join(swapped))) return kept;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (char c = 'a'; c <= 'z'; ++c) {
      std::vector<std::string> changed = chars;
      changed[i] = std::string(1, c);
      if (try_suggestion(join(changed))) return kept;
    }
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> shorter = chars;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
    if (try_suggestion(join(shorter))) return kept;
  }
  for (std::size_t i = 0; i <= n; ++i)
    for (char c = 'a'; c <= 'z'; ++c) {
      std::vector<std::string> longer = chars;
      longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(i), std::string(1, c));
      if (try_suggestion(join(longer))) return kept;
    }
  return kept;
}

// --- The family's table ------------------------------------------------------------------

bool in_user_words(const std::vector<std::string>& user_words, std::string_view lowered) {
  return std::find(user_words.begin(), user_words.end(), lowered) != user_words.end();
}

}  // namespace pm
