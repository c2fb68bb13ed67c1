#pragma once
// OpenType feature lists of character attributes: entries "tag" (on),
// "-tag" (off) and "+tag" (on, for shaping only); stylistic sets as a bit
// mask; figure styles as pairs of features.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct FigureStyle {
  std::string_view name;
  std::string_view label;
  std::vector<std::string_view> features;
  std::string_view idmlName;
};
// The five figure styles, in the order the interface lists them.
const std::vector<FigureStyle>& figure_styles();

struct SwitchableFeature {
  std::string_view tag;
  std::string_view label;
  std::string_view idmlAttribute;
};
// The features offered as switches and carried by the IDML import and export.
const std::array<SwitchableFeature, 15>& switchable_features();

void otf_features_set(std::vector<std::string>& list, std::string_view tag, bool on);
bool otf_feature_enabled(const std::vector<std::string>& list, std::string_view tag);
void otf_features_clear_stylistic_sets(std::vector<std::string>& list);
void otf_features_add_stylistic_sets(std::vector<std::string>& list, std::uint32_t mask, std::uint32_t first,
                                     std::uint32_t last);
std::uint32_t otf_stylistic_set_mask(const std::vector<std::string>& list);
// False, and the list unchanged, for a name that is no figure style.
bool otf_features_set_figure_style(std::vector<std::string>& list, std::string_view name);
std::string_view otf_figure_style(const std::vector<std::string>& list);

}  // namespace pm
