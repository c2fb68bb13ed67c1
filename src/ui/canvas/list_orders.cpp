#include "ui/canvas/list_orders.h"

#include <algorithm>
#include <compare>

#include "fonts/text.h"
#include "ui/shared/natural_order.h"

namespace pm {

namespace {

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n == 2) ok = c >= 0xC2;
    if (ok && n == 3) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
    }
    if (ok && n == 4) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = c <= 0xF4 && !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

void sort_picked_image_paths(std::vector<std::filesystem::path>& paths) {
  std::vector<std::pair<NaturalKey, std::filesystem::path>> keyed;
  keyed.reserve(paths.size());
  for (auto& p : paths) keyed.emplace_back(natural_sort_key(valid_utf8(p.filename().native())), std::move(p));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return natural_compare(a.first, b.first) < 0; });
  paths.clear();
  for (auto& [key, p] : keyed) paths.push_back(std::move(p));
}

void sort_printer_profile_names(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (auto& n : names) keyed.emplace_back(fonttext::lower(n), std::move(n));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  names.clear();
  for (auto& [key, n] : keyed) names.push_back(std::move(n));
}

void sort_japanese_faces(std::vector<FaceName>& faces, bool semibold) {
  const std::string_view style = semibold ? "Bold" : "Regular";
  auto rank = [&](const FaceName& f) {
    return (f.family == "BIZ UDPGothic" ? 0 : 2) + (f.style == style ? 0 : 1);
  };
  std::stable_sort(faces.begin(), faces.end(),
                   [&](const FaceName& a, const FaceName& b) { return rank(a) < rank(b); });
}

void sort_line_stretches(std::vector<std::pair<double, double>>& stretches) {
  std::stable_sort(stretches.begin(), stretches.end(), [](const auto& a, const auto& b) {
    return std::strong_order(a.first, b.first) == std::strong_ordering::less;
  });
}

void sort_glyph_code_points(std::vector<char32_t>& code_points) {
  std::sort(code_points.begin(), code_points.end());
  code_points.erase(std::unique(code_points.begin(), code_points.end()), code_points.end());
}

std::vector<std::string> style_group_paths(const std::vector<std::string>& style_names) {
  std::vector<std::string> groups;
  for (const std::string& name : style_names)
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      groups.push_back(name.substr(0, slash));
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

}  // namespace pm
