#pragma once
// Paint and decoration of shaped clusters, kept once per distinct style in a
// table that the clusters index.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doc/text/resolve.h"
#include "fonts/catalogue.h"

namespace pm {

struct ClusterStyle {
  std::string fill;
  std::string stroke;
  std::string underlineColor;
  double underlineOffset = 0;
  double underlineWeight = 0;
  float underlineTint = 1;
  std::string strikethroughColor;
  double strikethroughOffset = 0;  // a height above the baseline, negated
  double strikethroughWeight = 0;
  float strikethroughTint = 1;
  std::string kentenCharacter;
  std::optional<std::string> condition;
  std::optional<std::string> tag;
  std::optional<std::string> ruby;
  double strokeWeight = 0;
  double skew = 0;
  double size = 0;
  float fillTint = 1;
  float strokeTint = 1;
  bool underline = false;
  bool strikethrough = false;
  bool familyMissing = false;
  bool letterSpaced = false;
  bool inserted = false;
  std::uint8_t kenten = 0;
  friend bool operator==(const ClusterStyle&, const ClusterStyle&) = default;
};

// One per composition of a story; clusters point into `styles`.
struct ClusterStyleTable {
  std::vector<ClusterStyle> styles;
  std::map<std::string, bool, std::less<>> family_missing;  // asked once per composition
};

// Index of the style of these properties, added when new.
std::uint32_t cluster_style_index(ClusterStyleTable& table, const FontSet& fonts, const CharProps& props);
// Index of this style in the table, added when new.
std::uint32_t intern_cluster_style(ClusterStyleTable& table, ClusterStyle style);

}  // namespace pm
