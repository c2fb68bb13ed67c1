#include "doc/opentype.h"

#include <algorithm>

namespace pm {

const std::vector<FigureStyle>& figure_styles() {
  static const auto* styles = new std::vector<FigureStyle>{
      {"tabularLining", "Tabular Lining", {"tnum", "lnum"}, "TabularLining"},
      {"proportionalOldstyle", "Proportional Oldstyle", {"pnum", "onum"}, "ProportionalOldstyle"},
      {"proportionalLining", "Proportional Lining", {"pnum", "lnum"}, "ProportionalLining"},
      {"tabularOldstyle", "Tabular Oldstyle", {"tnum", "onum"}, "TabularOldstyle"},
      {"default", "Default Figure Style", {}, "Default"},
  };
  return *styles;
}

const std::array<SwitchableFeature, 15>& switchable_features() {
  static constexpr std::array<SwitchableFeature, 15> kFeatures{{
      {"dlig", "Discretionary Ligatures", "OTFDiscretionaryLigature"},
      {"frac", "Fractions", "OTFFraction"},
      {"ordn", "Ordinal", "OTFOrdinal"},
      {"swsh", "Swash", "OTFSwash"},
      {"titl", "Titling Alternates", "OTFTitling"},
      {"calt", "Contextual Alternates", "OTFContextualAlternate"},
      {"zero", "Slashed Zero", "OTFSlashedZero"},
      {"palt", "Proportional Metrics", "OTFProportionalMetrics"},
      {"hkna", "Horizontal Kana", "OTFHVKana"},
      {"locl", "Localized Forms", "OTFLocale"},
      {"mark", "Mark Positioning", "OTFMark"},
      {"hist", "Historical Forms", "OTFHistorical"},
      {"salt", "Stylistic Alternates", "OTFStylisticAlternate"},
      {"jalt", "Justification Alternates", "OTFJustificationAlternate"},
      {"ital", "Roman Italics", "OTFRomanItalics"},
  }};
  return kFeatures;
}

namespace {

// Features that are on unless the list switches them off.
bool default_on(std::string_view tag) { return tag == "calt" || tag == "locl" || tag == "mark"; }

bool contains(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void otf_features_set(std::vector<std::string>& list, std::string_view tag, bool on) {
  std::erase_if(list, [&](const std::string& e) {
    return e == tag || (e.size() == tag.size() + 1 && e[0] == '-' && std::string_view(e).substr(1) == tag);
  });
  if (default_on(tag)) {
    if (!on) list.push_back("-" + std::string(tag));
  } else if (on) {
    list.emplace_back(tag);
  }
}

bool otf_feature_enabled(const std::vector<std::string>& list, std::string_view tag) {
  if (default_on(tag)) return !contains(list, "-" + std::string(tag));
  return contains(list, tag);
}

void otf_features_clear_stylistic_sets(std::vector<std::string>& list) {
  std::erase_if(list, [](const std::string& e) {
    return e.size() == 4 && e[0] == 's' && e[1] == 's' &&
           ((is_digit(e[2]) && is_digit(e[3])) || (e[2] == '+' && is_digit(e[3])));
  });
}

void otf_features_add_stylistic_sets(std::vector<std::string>& list, std::uint32_t mask, std::uint32_t first,
                                     std::uint32_t last) {
  for (std::uint64_t n = first; n <= last; ++n) {
    if (n == 0 || n > 32 || !(mask & (std::uint32_t{1} << (n - 1)))) continue;
    list.push_back((n < 10 ? "ss0" : "ss") + std::to_string(n));
  }
}

std::uint32_t otf_stylistic_set_mask(const std::vector<std::string>& list) {
  std::uint32_t mask = 0;
  for (const std::string& e : list) {
    std::string_view s = e;
    if (s.substr(0, 2) != "ss") continue;
    s.remove_prefix(2);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) continue;
    std::uint64_t n = 0;
    bool fits = true;
    for (char c : s) {
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      if (n > 0xFFFFFFFFu) {
        fits = false;
        break;
      }
    }
    if (fits && n >= 1 && n <= 20) mask |= std::uint32_t{1} << (n - 1);
  }
  return mask;
}

bool otf_features_set_figure_style(std::vector<std::string>& list, std::string_view name) {
  const auto& styles = figure_styles();
  auto it = std::find_if(styles.begin(), styles.end(), [&](const FigureStyle& f) { return f.name == name; });
  if (it == styles.end()) return false;
  std::erase_if(
      list, [](const std::string& e) { return e == "tnum" || e == "pnum" || e == "lnum" || e == "onum"; });
  for (std::string_view f : it->features) list.emplace_back(f);
  return true;
}

std::string_view otf_figure_style(const std::vector<std::string>& list) {
  auto has = [&](std::string_view t) { return contains(list, t); };
  if (has("tnum") && has("lnum")) return "tabularLining";
  if (has("pnum") && has("onum")) return "proportionalOldstyle";
  if (has("pnum") && has("lnum")) return "proportionalLining";
  if (has("tnum") && has("onum")) return "tabularOldstyle";
  return "default";
}

}  // namespace pm
