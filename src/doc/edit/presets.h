#pragma once
// The options of a new document: the page-size presets and the default
// options; and which items stay with a page when pages move.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "doc/enums.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "geom/units.h"

namespace pm {

struct NewDocumentOptions {
  std::string title;
  double width = 0;
  double height = 0;
  std::uint64_t pages = 1;  // 0 counts as 1
  double gutter = 0;
  Margins margins;
  std::array<double, 4> bleed{};
  std::array<double, 4> slug{};
  std::uint32_t startPage = 1;  // 0 counts as 1
  std::uint32_t columns = 1;    // 0 counts as 1
  bool facingPages = false;
  bool primaryTextFrame = false;
  Intent intent = Intent::Print;
  Unit units = Unit::Points;
  friend bool operator==(const NewDocumentOptions&, const NewDocumentOptions&) = default;
};

struct DocumentPreset {
  std::string_view name;
  double width;
  double height;
  Unit units;
  Intent intent;
};
// The sixteen presets, in the order they are listed.
const std::array<DocumentPreset, 16>& document_presets();

// The options of the preset of that name (ASCII letters in any case), or
// none.
std::optional<NewDocumentOptions> document_preset_options(std::string_view name);
// The options used when no preset is named: Letter, facing, print, picas.
NewDocumentOptions new_document_options_default();

// (items whose bounds' horizontal centre lies in [left, right), the rest),
// both in the given order.
std::pair<std::vector<Shared<Item>>, std::vector<Shared<Item>>> split_items_by_page(
    const std::vector<Shared<Item>>& items, double left, double right);

}  // namespace pm
