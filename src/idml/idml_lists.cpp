#include "idml/idml_lists.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "idml/idml_names.h"

namespace pm {

std::vector<std::string_view> idml_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (is_unicode_white_space(d.cp)) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += d.size;
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  for (std::string_view token : idml_tokens(text))
    if (auto v = parse_idml_f64(token)) out.push_back(*v);
  return out;
}

std::vector<std::uint8_t> parse_byte_list(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (double v : parse_number_list(text))
    out.push_back(static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)));
  return out;
}

std::vector<double> read_list_item_numbers(std::span<const XmlNode> children, std::string_view item) {
  std::vector<double> out;
  for (const XmlNode& n : children) {
    const XmlElement* e = n.element();
    if (!e || xml_local_name(e->name) != item) continue;
    if (auto v = parse_idml_f64(trim_unicode_white_space(xml_text_content(*e)))) out.push_back(*v);
  }
  return out;
}

std::vector<std::optional<double>> read_numbers_by_name(const XmlElement& element,
                                                        std::span<const std::string_view> names) {
  std::vector<std::optional<double>> out;
  out.reserve(names.size());
  for (std::string_view name : names) out.push_back(xml_attr_f64(element, name));
  return out;
}

std::array<std::optional<double>, 4> read_four_sides(
    const XmlElement& element, const std::function<std::string(std::string_view side)>& name_of) {
  static constexpr std::array<std::string_view, 4> kSides{"Top", "Left", "Bottom", "Right"};
  std::array<std::optional<double>, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = xml_attr_f64(element, name_of(kSides[i]));
  return out;
}

std::vector<std::string> map_id_list(std::string_view text,
                                     const std::unordered_map<std::string, std::string>& names,
                                     std::optional<std::size_t> longest_key) {
  std::vector<std::string> out;
  // No id is longer than the longest key: tokens are joined only that far.
  std::size_t longest = 0;
  if (longest_key)
    longest = *longest_key;
  else
    for (const auto& [id, name] : names) longest = std::max(longest, id.size());
  const std::vector<std::string_view> tokens = idml_tokens(text);
  std::string key;
  for (std::size_t i = 0; i < tokens.size();) {
    const char* start = tokens[i].data();
    std::size_t taken = 0;  // tokens the longest match spans
    const std::string* found = nullptr;
    for (std::size_t j = i; j < tokens.size(); ++j) {
      const std::size_t length = static_cast<std::size_t>(tokens[j].data() + tokens[j].size() - start);
      if (length > longest) break;
      key.assign(start, length);
      if (auto it = names.find(key); it != names.end()) {
        found = &it->second;
        taken = j - i + 1;
      }
    }
    if (found) out.push_back(*found);
    i += found ? taken : 1;
  }
  return out;
}

std::vector<std::string> split_id_list(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view token : idml_tokens(text)) out.emplace_back(token);
  return out;
}

std::vector<std::vector<std::string>> read_override_lists(std::span<const XmlElement* const> pages) {
  std::vector<std::vector<std::string>> out;
  out.reserve(pages.size());
  for (const XmlElement* page : pages)
    out.push_back(split_id_list(find_xml_attribute(*page, "OverrideList").value_or("")));
  return out;
}

std::vector<std::string> percent_number_list(std::span<const double> fractions) {
  std::vector<std::string> out;
  out.reserve(fractions.size());
  for (double f : fractions) out.push_back(format_idml_number(f * 100));
  return out;
}

std::vector<double> stripe_edge_list(std::span<const std::pair<double, double>> bands) {
  std::vector<double> out;
  out.reserve(bands.size() * 2);
  for (const auto& [start, width] : bands) {
    out.push_back(start);
    out.push_back(start + width);
  }
  return out;
}

std::vector<std::string> column_edge_list(std::span<const std::array<double, 4>> columns) {
  std::vector<std::string> out;
  out.reserve(columns.size() * 2);
  for (const auto& c : columns) {
    out.push_back(format_idml_number(c[0]));
    out.push_back(format_idml_number(c[2]));
  }
  return out;
}

std::vector<std::string> condition_refs(std::span<const std::string> names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back("Condition/" + escape_idml_list_id_part(name));
  return out;
}

std::string idml_reference_list(std::span<const std::string> ids) {
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += ' ';
    out += id;
  }
  return out;
}

}  // namespace pm
