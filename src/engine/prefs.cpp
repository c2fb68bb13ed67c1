#include "engine/prefs.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/json/writer.h"
#include "base/strings.h"

PM_JSON_INSTANTIATE_RECORD(pm::Prefs)

namespace pm {

std::vector<AutocorrectPair> default_autocorrect_list() {
  // clang-format off
  return {{"teh", "the"},           {"adn", "and"},
          {"taht", "that"},         {"recieve", "receive"},
          {"seperate", "separate"}, {"occured", "occurred"},
          {"untill", "until"},      {"wich", "which"},
          {"becuase", "because"},   {"definately", "definitely"},
          {"thier", "their"},       {"alot", "a lot"}};
  // clang-format on
}

Prefs prefs_default() { return Prefs{}; }

json::Value prefs_to_json(const Prefs& prefs) { return json::to_value(prefs); }

std::string prefs_to_text(const Prefs& prefs) { return json::to_text(prefs); }

namespace {

// Index just past the JSON value that starts at `i` (the text is valid JSON).
std::size_t skip_value(std::string_view s, std::size_t i) {
  int depth = 0;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i)
        if (s[i] == '\\') ++i;
      if (depth == 0) return i + 1;
    } else if (ch == '{' || ch == '[') {
      ++depth;
    } else if (ch == '}' || ch == ']') {
      if (--depth == 0) return i + 1;
      if (depth < 0) return i;  // the end of the enclosing object
    } else if (depth == 0 && (ch == ',')) {
      return i;
    }
  }
  return i;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// The first field of the record that the top-level object of the (valid)
// text names twice.
std::optional<std::string> repeated_field(std::string_view s) {
  const auto& desc = json::record_desc<Prefs>();
  std::set<std::string, std::less<>> seen;
  std::size_t i = skip_space(s, 0);
  if (i >= s.size() || s[i] != '{') return std::nullopt;
  ++i;
  while (true) {
    i = skip_space(s, i);
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    const std::size_t key_end = skip_value(s, i);
    auto key = json::parse(s.substr(i, key_end - i));
    if (!key || !key->is_string()) return std::nullopt;
    const std::string& k = key->as_string();
    const bool in_table =
        std::any_of(desc.fields.begin(), desc.fields.end(), [&](const auto& f) { return f.key == k; });
    if (in_table && !seen.insert(k).second) return k;
    i = skip_space(s, key_end);
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    i = skip_value(s, skip_space(s, i + 1));
    i = skip_space(s, i);
    if (i >= s.size() || s[i] != ',') return std::nullopt;
    ++i;
  }
}

}  // namespace

// The float fields refuse NaN and infinities, so the record always writes
// back as numbers and "prefs.set" cannot store a value the file would lose.
Result<Prefs> prefs_from_json(json::Value value) { return json::read<Prefs>(std::move(value)); }

Result<Prefs> prefs_from_text(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return Err(std::move(value).error());
  if (auto key = repeated_field(text)) return Err(json::duplicate_field(*key));
  return prefs_from_json(std::move(*value));
}

Result<Prefs> prefs_with_changes(const Prefs& prefs, const json::Value& changes) {
  json::Value merged = prefs_to_json(prefs);
  if (changes.is_object())
    for (const auto& [key, val] : changes.as_object()) merged.as_object().insert_or_assign(key, val);
  return prefs_from_json(std::move(merged));
}

std::uint32_t prefs_polygon_sides(const Prefs& prefs) {
  return std::clamp<std::uint32_t>(prefs.polygonSides, 3, 100);
}

double prefs_star_inset(const Prefs& prefs) {
  if (!std::isfinite(prefs.starInset)) return 0.0;
  return std::clamp(prefs.starInset, 0.0, 1.0);
}

}  // namespace pm
