#pragma once
// The about window: what the application is, its version and links, and
// the credits of the program it is based on (contributors and models).

#include <compare>
#include <cstdint>
#include <span>
#include <string>

#include "ui/dialogs/interface/credits_table.h"

namespace pm {

struct UiApp;

// The compiled-in contributor records and the total of commits the summary
// line gives. This copy carries none.
struct ContributorList {
  std::span<const CreditsEntry> records;
  std::uint64_t total_commits = 0;
};
ContributorList built_in_contributors();

// 460 points on the About tab, 640 on the credits tabs.
float about_window_width(std::uint8_t tab);
// "3 contributors · 1,200 commits", in French with `french`.
std::string contributors_summary(std::size_t count, std::uint64_t total_commits, bool french = false);
// The order of two records under a name form (0 user, 1 display, 2 real)
// and a sort key (0 to 9).
std::weak_ordering compare_contributors(const CreditsEntry& a, const CreditsEntry& b, std::uint8_t name_form,
                                        std::uint8_t key);
// The records sorted stably: by the key (reversed when descending), then
// by the name and the user name.
std::vector<std::reference_wrapper<const CreditsEntry>> sorted_contributors(
    std::span<const CreditsEntry> records, std::uint8_t name_form, std::uint8_t key, bool ascending);

// While `app.state.about` is set: the modal window. Escape or a click
// outside closes it; a link runs its help action.
void show_about_modal(UiApp& app, ContributorList contributors = built_in_contributors());

}  // namespace pm
