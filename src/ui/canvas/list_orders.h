#pragma once
// The fixed orders of the interface's sorted lists. All are stable: equal
// keys keep their arrival order; none is descending.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm {

// Image files picked to be imported together: natural order of each path's
// last component (bytes that are not UTF-8 read as U+FFFD).
void sort_picked_image_paths(std::vector<std::filesystem::path>& paths);
// Printer profile names: full Unicode lower-casing, then byte order.
void sort_printer_profile_names(std::vector<std::string>& names);
// A face considered for the interface's Japanese text, by family and style.
struct FaceName {
  std::string family;
  std::string style;
  friend bool operator==(const FaceName&, const FaceName&) = default;
};
// "BIZ UDPGothic" faces first; within each group, the "Regular" faces
// first ("Bold" for the semibold list).
void sort_japanese_faces(std::vector<FaceName>& faces, bool semibold);
// Keyboard Shortcuts entries by title, byte order (capitals first).
template <class Entry, class TitleOf>
void sort_by_title_bytes(std::vector<Entry>& entries, TitleOf title_of);
// Selected stretches of a right-to-left line by their left end, in the total
// order of reals (-0 before +0).
void sort_line_stretches(std::vector<std::pair<double, double>>& stretches);
// The Glyphs panel's characters: ascending, repeats removed.
void sort_glyph_code_points(std::vector<char32_t>& code_points);
// The style groups of style names: each part of a name that ends just before
// a "/", in byte order, each once.
std::vector<std::string> style_group_paths(const std::vector<std::string>& style_names);

template <class Entry, class TitleOf>
void sort_by_title_bytes(std::vector<Entry>& entries, TitleOf title_of) {
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return std::string_view(title_of(a)) < std::string_view(title_of(b));
  });
}

}  // namespace pm
