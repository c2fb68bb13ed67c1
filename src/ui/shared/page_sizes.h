#pragma once
// The page sizes the document section offers, and how a typed page count
// becomes a command.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct PageSizePreset {
  std::string_view name;
  double width = 0;  // points, portrait
  double height = 0;
};

std::span<const PageSizePreset> page_size_presets();
// The first preset whose short and long sides are both within 0.6 pt of the
// page's, whatever its orientation; "Custom" when none is.
std::string_view page_size_preset_name(double width, double height);

// The arguments of `layout.documentSetup` for a preset picked on a page of
// that orientation: the page keeps its orientation.
json::Value preset_setup_args(const PageSizePreset& preset, double page_width, double page_height);

// A typed page count as a whole count from 1 to 9999: rounded, a negative or
// NaN value giving 1.
std::uint32_t page_count_from_value(double v);
// The command that makes `total` pages `wanted`: pages inserted after the
// last, or the last ones deleted; none when the count stays.
struct PageCountCommand {
  std::string id;
  json::Value args;
};
std::optional<PageCountCommand> page_count_command(std::uint32_t wanted, std::size_t total);

}  // namespace pm
