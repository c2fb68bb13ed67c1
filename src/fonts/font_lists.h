#pragma once
// The font lists of the interface (families, their styles, the font menu)
// and a few face queries (variation axes, character map, embedding).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/catalogue.h"

namespace pm {

struct FontMenuEntry {
  std::string family;
  std::optional<std::string> localized_family;
  FontScriptClass script_class = 0;
  friend bool operator==(const FontMenuEntry&, const FontMenuEntry&) = default;
};

std::vector<std::string> family_styles(const FontSet& set, std::string_view family);
std::vector<FontMenuEntry> font_menu_entries(const FontSet& set);
void sort_font_menu_entries(std::vector<FontMenuEntry>& entries, bool show_font_names_in_english);
// The two above, kept by the catalogue until its faces or entries change
// (the interface asks for them every frame).
Shared<std::vector<FontMenuEntry>> sorted_font_menu_entries(const FontSet& set,
                                                            bool show_font_names_in_english);
bool font_menu_entry_matches(const FontMenuEntry& entry, std::string_view query);

struct VariationAxisInfo {
  std::string tag;
  std::string name;
  float min_value = 0;
  float default_value = 0;
  float max_value = 0;
};

std::vector<VariationAxisInfo> font_variation_axes(const FontSet& set, std::string_view family,
                                                   std::string_view style);
std::vector<std::pair<std::uint32_t, std::uint32_t>> face_character_map(const FontFace& face);
bool face_embedding_restricted(const FontFace& face);

}  // namespace pm
