#include "doc/text/language.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

bool all_ascii_letters(std::string_view s) {
  for (char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}
bool all_ascii_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Tags of the code form, kept for the life of the process so callers may
// hold views into them. A deque never moves its elements.
struct ComputedTags {
  std::mutex mutex;
  std::deque<std::string> tags;
};
ComputedTags& computed_tags() {
  static ComputedTags* t = new ComputedTags;
  return *t;
}

std::optional<std::string_view> intern_tag(std::string tag) {
  ComputedTags& t = computed_tags();
  std::lock_guard lock(t.mutex);
  for (const std::string& s : t.tags)
    if (s == tag) return std::string_view(s);
  if (t.tags.size() >= kMaxComputedLanguageTags) return std::nullopt;
  t.tags.push_back(std::move(tag));
  return std::string_view(t.tags.back());
}

std::optional<std::string_view> chinese(const std::vector<std::string>& tokens) {
  auto any = [&](std::initializer_list<std::string_view> words) {
    for (const std::string& t : tokens)
      for (std::string_view w : words)
        if (t == w) return true;
    return false;
  };
  if (any({"hans"})) return "zh-Hans";
  if (any({"hant"})) return "zh-Hant";
  if (any({"cn", "sg", "simplified"})) return "zh-Hans";
  if (any({"tw", "hk", "mo", "traditional"})) return "zh-Hant";
  return "zh";
}

}  // namespace

std::optional<std::string_view> language_to_bcp47(std::string_view name) {
  std::string_view trimmed = trim_unicode_white_space(name);
  if (trimmed.size() >= 4 && trimmed.substr(0, 4) == "$ID/") trimmed.remove_prefix(4);
  std::string lower = unicode_lower(trimmed);

  std::vector<std::string> tokens;
  std::string cur;
  for (std::size_t i = 0; i < lower.size();) {
    auto d = utf8::decode(lower, i);
    if (is_unicode_alphanumeric(d.cp)) {
      cur.append(lower, i, d.size);
    } else if (!cur.empty()) {
      tokens.push_back(std::move(cur));
      cur.clear();
    }
    i += d.size;
  }
  if (!cur.empty()) tokens.push_back(std::move(cur));
  if (tokens.empty()) return std::nullopt;

  bool is_chinese = tokens[0] == "zh";
  for (const std::string& t : tokens) is_chinese = is_chinese || t == "chinese";
  if (is_chinese) return chinese(tokens);

  const std::string& first = tokens[0];
  if (tokens.size() <= 3 && (first.size() == 2 || first.size() == 3) && all_ascii_letters(first)) {
    if (tokens.size() == 1) return intern_tag(first);
    const std::string& second = tokens[1];
    bool region =
        (second.size() == 2 && all_ascii_letters(second)) || (second.size() == 3 && all_ascii_digits(second));
    bool year = tokens.size() == 2 || (tokens[2].size() == 4 && all_ascii_digits(tokens[2]));
    if (region && year) {
      std::string tag = first + "-";
      for (char c : second) tag.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
      return intern_tag(std::move(tag));
    }
  }

  std::string phrase;
  for (const std::string& t : tokens) {
    if (!phrase.empty()) phrase += ' ';
    phrase += t;
  }
  static constexpr std::pair<std::string_view, std::string_view> kPhrases[] = {
      // clang-format off
      {"english uk", "en-GB"},          {"english usa", "en-US"},
      {"german swiss", "de-CH"},        {"french swiss", "fr-CH"},
      {"italian swiss", "it-CH"},       {"french canadian", "fr-CA"},
      {"english canadian", "en-CA"},    {"norwegian bokmal", "nb"},
      {"norwegian bokm\u00E5l", "nb"},  {"norwegian nynorsk", "nn"},
      {"spanish castilian", "es-ES"},   {"portuguese brazilian", "pt-BR"},
      {"german swiss 2006 reform", "de-CH"}};
  // clang-format on
  for (const auto& [p, tag] : kPhrases)
    if (phrase == p) return tag;

  static constexpr std::pair<std::string_view, std::string_view> kFirst[] = {
      // clang-format off
      {"urdu", "ur"},       {"english", "en"},    {"dutch", "nl"},      {"spanish", "es"},
      {"czech", "cs"},      {"catalan", "ca"},    {"greek", "el"},      {"italian", "it"},
      {"farsi", "fa"},      {"swedish", "sv"},    {"german", "de"},     {"finnish", "fi"},
      {"french", "fr"},     {"russian", "ru"},    {"danish", "da"},     {"serbian", "sr"},
      {"polish", "pl"},     {"turkish", "tr"},    {"slovak", "sk"},     {"persian", "fa"},
      {"korean", "ko"},     {"romanian", "ro"},   {"arabic", "ar"},     {"croatian", "hr"},
      {"hebrew", "he"},     {"japanese", "ja"},   {"norwegian", "no"},  {"portuguese", "pt"},
      {"hungarian", "hu"},  {"lithuanian", "lt"}, {"ukrainian", "uk"},  {"macedonian", "mk"},
      {"bulgarian", "bg"}};
  // clang-format on
  for (const auto& [word, tag] : kFirst)
    if (first == word) return tag;
  return std::nullopt;
}

std::string_view primary_language_subtag(std::string_view tag) {
  std::size_t dash = tag.find('-');
  return dash == std::string_view::npos ? tag : tag.substr(0, dash);
}

}  // namespace pm
