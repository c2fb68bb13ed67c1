#include "engine/cmd/datamerge/merge_plan.h"

#include <algorithm>
#include <limits>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"

namespace pm {

namespace {

std::string_view trimmed(std::string_view s) { return trim_unicode_white_space(s); }

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

template <class N>
N saturating_next(N n) {
  return n == std::numeric_limits<N>::max() ? n : n + 1;
}

}  // namespace

Result<std::uint32_t> parse_record_number(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return Err(cat("bad record \"", text, "\""));
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return Err(cat("bad record \"", text, "\""));
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return Err(cat("bad record \"", text, "\""));
  }
  return static_cast<std::uint32_t>(value);
}

Result<std::vector<std::size_t>> select_records(std::size_t count, std::string_view mode, std::uint32_t one,
                                                std::string_view range, std::optional<std::uint32_t> limit) {
  std::vector<std::size_t> out;
  auto out_of_range = [&](std::uint64_t k) { return Err(cat("record ", k, " is out of range")); };
  if (mode == "all") {
    for (std::size_t i = 0; i < count; ++i) out.push_back(i);
  } else if (mode == "one") {
    if (one < 1 || one > count) return out_of_range(one);
    out.push_back(one - 1);
  } else if (mode == "range") {
    if (trimmed(range).empty()) return Err("no records");
    std::vector<bool> taken(count, false);
    auto add = [&](std::uint32_t k) -> Result<void> {
      if (k < 1 || k > count) return out_of_range(k);
      if (!taken[k - 1]) {
        taken[k - 1] = true;
        out.push_back(k - 1);
      }
      return {};
    };
    for (std::size_t at = 0; at <= range.size();) {
      std::size_t comma = range.find(',', at);
      if (comma == std::string_view::npos) comma = range.size();
      std::string_view item = trimmed(range.substr(at, comma - at));
      at = comma + 1;
      if (item.empty()) continue;
      const std::size_t dash = item.find('-');
      if (dash == std::string_view::npos) {
        PM_TRY(add(PM_TRY(parse_record_number(item))));
        continue;
      }
      const std::uint32_t a = PM_TRY(parse_record_number(trimmed(item.substr(0, dash))));
      const std::uint32_t b = PM_TRY(parse_record_number(trimmed(item.substr(dash + 1))));
      if (b < a) return Err(cat("range ", a, "-", b, " is reversed"));
      for (std::uint64_t k = a; k <= b; ++k) {
        PM_TRY(add(static_cast<std::uint32_t>(k)));
        // Numbers past the last record fail above, so this ends within it.
      }
    }
  } else {
    return Err(cat("unknown records value \"", mode, "\""));
  }
  if (limit) {
    if (*limit == 0) return Err("limit must be at least 1");
    if (out.size() > *limit) out.resize(*limit);
  }
  if (out.empty()) return Err("no records");
  return out;
}

SlotPlan plan_record_slots(const SlotGeometry& g, std::size_t records) {
  SlotPlan plan;
  if (records == 0) return plan;
  const double pitch_x = (g.x1 - g.x0) + g.column_spacing;
  const double pitch_y = (g.y1 - g.y0) + g.row_spacing;
  const double limit_x = g.page_width - g.insets[1] + 0.01;
  const double limit_y = g.page_height - g.insets[2] + 0.01;
  const bool x_usable = pitch_x > 0.01, y_usable = pitch_y > 0.01;
  auto column_fits = [&](std::int32_t column) {
    return x_usable && limit_x >= (static_cast<double>(column) + 1) * pitch_x + g.x1;
  };
  auto row_fits = [&](std::int32_t row) {
    return y_usable && limit_y >= (static_cast<double>(row) + 1) * pitch_y + g.y1;
  };
  const bool second_fits = column_fits(0) || row_fits(0);
  if (records > 1 && !second_fits) {
    for (std::size_t i = 0; i < records; ++i) plan.slots.push_back(RecordSlot{i, i, 0, 0, 0, 0});
    plan.pages = records;
    plan.eachOnOwnPage = true;
    return plan;
  }
  RecordSlot slot;
  plan.slots.push_back(slot);
  for (std::size_t i = 1; i < records; ++i) {
    slot.record = i;
    if (!g.by_columns) {
      if (column_fits(slot.column)) {
        slot.column = saturating_next(slot.column);
      } else if (row_fits(slot.row)) {
        slot.column = 0;
        slot.row = saturating_next(slot.row);
      } else {
        slot.column = slot.row = 0;
        slot.page = saturating_next(slot.page);
      }
    } else {
      if (row_fits(slot.row)) {
        slot.row = saturating_next(slot.row);
      } else if (column_fits(slot.column)) {
        slot.row = 0;
        slot.column = saturating_next(slot.column);
      } else {
        slot.column = slot.row = 0;
        slot.page = saturating_next(slot.page);
      }
    }
    slot.dx = slot.column * pitch_x;
    slot.dy = slot.row * pitch_y;
    plan.slots.push_back(slot);
  }
  plan.pages = plan.slots.back().page + 1;
  return plan;
}

std::vector<std::filesystem::path> image_candidates(std::string_view cell,
                                                    const std::optional<std::filesystem::path>& first,
                                                    const std::optional<std::filesystem::path>& second) {
  std::vector<std::filesystem::path> out;
  const std::string_view text = trimmed(cell);
  if (text.empty() || starts_with_ci(text, "http://") || starts_with_ci(text, "https://")) return out;
  const std::filesystem::path named = path_from_utf8(text);
  auto add = [&](std::filesystem::path p) {
    // Compared component by component.
    for (const auto& have : out)
      if (std::equal(have.begin(), have.end(), p.begin(), p.end())) return;
    out.push_back(std::move(p));
  };
  if (named.is_absolute()) add(named);
  if (first) add(*first / named);
  if (second) add(*second / named);
  return out;
}

std::optional<std::filesystem::path> document_folder(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::filesystem::path folder = path_from_utf8(*path).parent_path();
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace pm
