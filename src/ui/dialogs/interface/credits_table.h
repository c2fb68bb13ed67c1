#pragma once
// The contributor statistics table of the about box: a header row of ten
// sort buttons and one row per contributor.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pm {

struct CreditsEntry {
  std::string handle;
  std::string first_commit;  // year-month-day first; may be empty
  std::string last_commit;
  std::optional<std::string> name_a;
  std::optional<std::string> name_b;
  std::uint64_t merged_prs = 0;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t assets_added = 0;
  std::uint64_t assets_removed = 0;
};

// Owned by the about box, lent to the table for a frame.
struct CreditsViewState {
  std::uint8_t sort_column = 1;  // 0 to 9
  bool ascending = false;
  std::uint8_t name_mode = 0;  // 0 handle, 1 name_a, 2 name_b
};

inline constexpr std::size_t kCreditsColumns = 10;

// A column's header with " ▲" or " ▼" when it is the sort column.
std::string credits_header_text(std::size_t column, const CreditsViewState& state);
// A click on a header: the sort column inverts its direction; another
// column becomes the sort column in its first direction.
void credits_header_clicked(CreditsViewState& state, std::size_t column);
// "@handle", or the chosen alternative name when the mode picks one present.
std::string credits_shown_name(const CreditsEntry& entry, std::uint8_t name_mode);
// Added less deleted: "+1,000", "+0", "−1" (U+2212).
std::string credits_signed_delta(std::uint64_t added, std::uint64_t deleted);
// The date part of a commit time; "—" for none.
std::string credits_date(std::string_view text);
// The hover text of a contributor's link.
std::string credits_hover_text(const CreditsEntry& entry);
// The profile page a contributor's link opens.
std::string credits_profile_address(std::string_view handle);

// Draws the header and the rows, in the order given, into the current
// ten-column grid; may change the sort column and direction.
void show_credits_table_body(CreditsViewState& state,
                             std::span<const std::reference_wrapper<const CreditsEntry>> rows);

}  // namespace pm
