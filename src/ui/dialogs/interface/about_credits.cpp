#include "ui/dialogs/interface/about_credits.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/strings.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

// No model is credited in this project's history yet.
constexpr std::array<ModelCredit, 0> kModelCredits{};

constexpr std::array<std::string_view, kCreditSortKeyCount> kCreditSortLabels{"Name (A\u2013Z)",
                                                                              "Merged PRs",
                                                                              "Commits",
                                                                              "Lines added",
                                                                              "Lines deleted",
                                                                              "Line delta",
                                                                              "Binary assets added",
                                                                              "Binary assets removed",
                                                                              "First commit",
                                                                              "Last commit"};

}  // namespace

std::span<const ModelCredit> model_credits() { return kModelCredits; }

std::string grouped_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

ModelCreditCells model_credit_cells(const ModelCredit& credit, std::uint64_t total_commits) {
  const double denominator = static_cast<double>(std::max<std::uint64_t>(total_commits, 294));
  char share[48];
  std::snprintf(share, sizeof share, "%.1f%%", static_cast<double>(credit.commits) * 100.0 / denominator);
  return {
      grouped_thousands(credit.commits), share,
      cat("+", grouped_thousands(credit.linesAdded), " / \u2212", grouped_thousands(credit.linesRemoved))};
}

void model_credits_rows(std::uint64_t total_commits, std::span<const ModelCredit> credits) {
  for (std::string_view head :
       {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/\u2212"}) {
    ImGui::TableNextColumn();
    ui::label_colored(head, widget_color(widget_palette(), palette_slot::text_strong));
  }
  for (const ModelCredit& c : credits) {
    const ModelCreditCells cells = model_credit_cells(c, total_commits);
    for (std::string_view cell : {c.company, c.model, c.version, std::string_view(cells.commits),
                                  std::string_view(cells.share), std::string_view(cells.lines)}) {
      ImGui::TableNextColumn();
      const VerbatimTexts verbatim;  // names and numbers are not translated
      ui::label(cell);
    }
  }
}

std::string_view credits_sort_label(std::size_t key) {
  return kCreditSortLabels[std::min(key, kCreditSortKeyCount - 1)];
}

bool credits_sort_ascending(std::size_t key) { return key == 0 || key == 8 || key == 9; }

void credits_sort_list(std::size_t& key, bool& ascending) {
  for (std::size_t i = 0; i < kCreditSortKeyCount; ++i)
    if (ui::selectable(cat(kCreditSortLabels[i], "##credits_sort", i), i == key).clicked) {
      key = i;
      ascending = credits_sort_ascending(i);
    }
}

}  // namespace pm
