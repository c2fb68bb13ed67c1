#include "ui/dialogs/interface/credits_table.h"

#include <imgui.h>

#include <array>

#include "base/strings.h"
#include "ui/dialogs/interface/about_credits.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/web_addresses.h"

namespace pm {

namespace {

struct CreditsColumn {
  std::string_view header;
  std::string_view hover;
  bool first_ascending;
};

constexpr std::array<CreditsColumn, kCreditsColumns> kCreditsColumnTable{{
    {"Name", "Name (A\u2013Z)", true},
    {"PRs", "Merged PRs", false},
    {"Commits", "Commits", false},
    {"+LOC", "Lines added", false},
    {"\u2212LOC", "Lines deleted", false},
    {"\u0394LOC", "Line delta", false},
    {"+Bin", "Binary assets added", false},
    {"\u2212Bin", "Binary assets removed", false},
    {"First", "First commit", true},
    {"Last", "Last commit", true},
}};

}  // namespace

std::string credits_header_text(std::size_t column, const CreditsViewState& state) {
  if (column >= kCreditsColumns) return {};
  std::string text(kCreditsColumnTable[column].header);
  if (column == state.sort_column) text += state.ascending ? " \u25b2" : " \u25bc";
  return text;
}

void credits_header_clicked(CreditsViewState& state, std::size_t column) {
  if (column >= kCreditsColumns) return;
  if (column == state.sort_column) {
    state.ascending = !state.ascending;
    return;
  }
  state.sort_column = static_cast<std::uint8_t>(column);
  state.ascending = kCreditsColumnTable[column].first_ascending;
}

std::string credits_shown_name(const CreditsEntry& entry, std::uint8_t name_mode) {
  if (name_mode == 1 && entry.name_a) return *entry.name_a;
  if (name_mode == 2 && entry.name_b) return *entry.name_b;
  return "@" + entry.handle;
}

std::string credits_signed_delta(std::uint64_t added, std::uint64_t deleted) {
  // Unsigned on both sides, so the difference is taken the way it cannot wrap.
  return added >= deleted ? "+" + grouped_thousands(added - deleted)
                          : "\u2212" + grouped_thousands(deleted - added);
}

std::string credits_date(std::string_view text) {
  if (text.empty()) return "\u2014";
  const auto eleventh = static_cast<unsigned char>(text.size() > 10 ? text[10] : 0);
  if (text.size() > 10 && (eleventh & 0xC0) != 0x80) return std::string(text.substr(0, 10));
  return std::string(text);
}

std::string credits_hover_text(const CreditsEntry& e) {
  return cat("@", e.handle, ": ", std::to_string(e.merged_prs), " PRs, ", std::to_string(e.commits),
             " commits, +", grouped_thousands(e.lines_added), " / \u2212", grouped_thousands(e.lines_deleted),
             " lines (\u0394 ", credits_signed_delta(e.lines_added, e.lines_deleted), "), +",
             std::to_string(e.assets_added), " / \u2212", std::to_string(e.assets_removed),
             " binary assets, ", credits_date(e.first_commit), " \u2013 ", credits_date(e.last_commit));
}

std::string credits_profile_address(std::string_view handle) { return cat("https://github.com/", handle); }

void show_credits_table_body(CreditsViewState& state,
                             std::span<const std::reference_wrapper<const CreditsEntry>> rows) {
  // The clicks of this frame apply after the header is drawn, so every
  // header shows the same state.
  std::optional<std::size_t> clicked;
  ImGui::TableNextRow();
  for (std::size_t c = 0; c < kCreditsColumns; ++c) {
    ImGui::TableNextColumn();
    std::string head = credits_header_text(c, state);
    const std::string_view english = kCreditsColumnTable[c].header;
    head.replace(0, english.size(), localize_text(french_interface(), english));
    const VerbatimTexts verbatim;  // translated above, with the sort mark
    if (ui::button(cat(head, "##credits_head", std::to_string(c))).clicked) clicked = c;
    ui::hover_text(localize_text(french_interface(), kCreditsColumnTable[c].hover));
  }
  if (clicked) credits_header_clicked(state, *clicked);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CreditsEntry& e = rows[i].get();
    const VerbatimTexts verbatim;  // names and numbers
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    if (ui::selectable(cat(credits_shown_name(e, state.name_mode), "##credits_row", std::to_string(i)), false)
            .clicked)
      open_url_detached(credits_profile_address(e.handle));
    ui::hover_text(credits_hover_text(e));
    for (const std::string& cell :
         {grouped_thousands(e.merged_prs), grouped_thousands(e.commits), grouped_thousands(e.lines_added),
          grouped_thousands(e.lines_deleted), credits_signed_delta(e.lines_added, e.lines_deleted),
          grouped_thousands(e.assets_added), grouped_thousands(e.assets_removed),
          credits_date(e.first_commit), credits_date(e.last_commit)}) {
      ImGui::TableNextColumn();
      ui::label(cell);
    }
  }
}

}  // namespace pm
