#pragma once
// Two pieces of the about box: the model-credits table and the list of sort
// keys of the contributor list.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pm {

// One row of the model-credits table compiled into the program.
struct ModelCredit {
  std::string_view company;
  std::string_view model;
  std::string_view version;
  std::uint64_t commits = 0;
  std::uint64_t linesAdded = 0;
  std::uint64_t linesRemoved = 0;
};

// The compiled-in rows, in their stored order.
std::span<const ModelCredit> model_credits();

// 12345 as "12,345".
std::string grouped_thousands(std::uint64_t n);
// The cells of one row after company, model and version: the grouped
// commits, the share of all commits ("45.0%", over the larger of the total
// and 294) and "+1,234 / −56".
struct ModelCreditCells {
  std::string commits, share, lines;
};
ModelCreditCells model_credit_cells(const ModelCredit& credit, std::uint64_t total_commits);

// Draws the header row and one row per credit into the about box's grid.
void model_credits_rows(std::uint64_t total_commits, std::span<const ModelCredit> credits = model_credits());

// The ten sort keys of the contributor list ("Name (A–Z)", "Merged PRs"…).
inline constexpr std::size_t kCreditSortKeyCount = 10;
std::string_view credits_sort_label(std::size_t key);
// The direction choosing a key sets: ascending for the name and the dates.
bool credits_sort_ascending(std::size_t key);
// The combo's pop-up: choosing a key makes it current and sets its direction.
void credits_sort_list(std::size_t& key, bool& ascending);

}  // namespace pm
