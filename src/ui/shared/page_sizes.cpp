#include "ui/shared/page_sizes.h"

#include <array>
#include <cmath>

namespace pm {

namespace {

constexpr std::array<PageSizePreset, 9> kPageSizePresets{{
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
    {"Tabloid", 792, 1224},
    {"Letter - Half", 396, 612},
    {"Legal - Half", 504, 612},
    {"A3", 841.89, 1190.55},
    {"A4", 595.276, 841.89},
    {"A5", 419.528, 595.276},
    {"B5", 498.898, 708.661},
}};

}  // namespace

std::span<const PageSizePreset> page_size_presets() { return kPageSizePresets; }

std::string_view page_size_preset_name(double width, double height) {
  // fmin/fmax ignore a NaN operand in favour of the other.
  const double short_side = std::fmin(width, height);
  const double long_side = std::fmax(width, height);
  for (const PageSizePreset& p : kPageSizePresets)
    if (std::fabs(p.width - short_side) < 0.6 && std::fabs(p.height - long_side) < 0.6) return p.name;
  return "Custom";
}

json::Value preset_setup_args(const PageSizePreset& preset, double page_width, double page_height) {
  const bool landscape = page_width > page_height;
  json::Value args = json::Object{};
  args["width"] = landscape ? preset.height : preset.width;
  args["height"] = landscape ? preset.width : preset.height;
  return args;
}

std::uint32_t page_count_from_value(double v) {
  if (!(v > 0)) return 1;  // negative, zero or NaN
  const double r = std::round(v);
  if (r < 1) return 1;
  if (r > 9999) return 9999;
  return static_cast<std::uint32_t>(r);
}

std::optional<PageCountCommand> page_count_command(std::uint32_t wanted, std::size_t total) {
  if (wanted == total) return std::nullopt;
  if (wanted > total) {
    json::Value args = json::Object{};
    args["count"] = static_cast<std::uint64_t>(wanted - total);
    args["after"] = static_cast<std::uint64_t>(total == 0 ? 0 : total - 1);
    return PageCountCommand{"layout.pages.insert", std::move(args)};
  }
  json::Array pages;
  for (std::size_t i = wanted; i < total; ++i) pages.emplace_back(static_cast<std::uint64_t>(i));
  json::Value args = json::Object{};
  args["pages"] = std::move(pages);
  return PageCountCommand{"layout.pages.delete", std::move(args)};
}

}  // namespace pm
