#pragma once
// What a merge works out before it fills the template: which records it
// takes, where the copies go when several records share a page, which files
// an image cell may name, and how many stories of the result overflow.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"

namespace pm {

struct RecordSlot {
  std::size_t record = 0;  // index into the selected records
  std::size_t page = 0;    // page of the result
  double dx = 0, dy = 0;   // where this copy of the template's content goes
  std::int32_t column = 0, row = 0;
};

struct SlotPlan {
  std::vector<RecordSlot> slots;  // one per record, in record order
  std::size_t pages = 0;
  bool eachOnOwnPage = false;  // not even a second copy fits on a page
};

Result<std::vector<std::size_t>> select_records(std::size_t count, std::string_view mode, std::uint32_t one,
                                                std::string_view range, std::optional<std::uint32_t> limit);
// A record number: an optional "+" and decimal digits within 32 bits.
Result<std::uint32_t> parse_record_number(std::string_view text);

struct SlotGeometry {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the template's content
  double page_width = 0, page_height = 0;
  std::array<double, 4> insets{};  // top, right, bottom, left
  double column_spacing = 0, row_spacing = 0;
  bool by_columns = false;
};
SlotPlan plan_record_slots(const SlotGeometry& geometry, std::size_t records);

// The files an image cell may name, in the order to try them; none for a
// web address or an empty cell.
std::vector<std::filesystem::path> image_candidates(std::string_view cell,
                                                    const std::optional<std::filesystem::path>& first,
                                                    const std::optional<std::filesystem::path>& second);
// The folder of a file path; none for a bare file name.
std::optional<std::filesystem::path> document_folder(const std::optional<std::string>& path);

}  // namespace pm
