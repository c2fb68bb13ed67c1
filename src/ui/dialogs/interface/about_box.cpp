#include "ui/dialogs/interface/about_box.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/interface/about_credits.h"
#include "ui/i18n/translate.h"
#include "ui/lib/key_events.h"
#include "ui/lib/palette.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/brand_marks.h"

#ifndef PM_PROGRAM_VERSION
#define PM_PROGRAM_VERSION "0"
#endif

namespace pm {

namespace {

constexpr ImU32 kAboutNote = IM_COL32(0x9A, 0xA3, 0xA5, 255);
constexpr ImU32 kAboutAccent = IM_COL32(0xFF, 0x00, 0xBA, 255);

// The credits view: name form, sort key, direction and layout.
struct AboutCreditsView {
  std::uint8_t name_form = 0;
  std::uint8_t key = 8;
  bool ascending = true;
  bool table = false;
};

void about_text(std::string_view text, float size, ImU32 color, std::string_view family = "") {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  const float wrap = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  ui::galley_label(*ui::ctx_layout_text(*ImGui::GetCurrentContext(), ui::apply_text_hook(text), format, wrap),
                   text);
}

std::string about_sort_name(const CreditsEntry& e, std::uint8_t form) {
  const std::string shown = credits_shown_name(e, form);
  std::size_t at = 0;
  while (at < shown.size() && shown[at] == '@') ++at;
  return to_lower_ascii(std::string_view(shown).substr(at));
}

std::uint64_t about_count(const CreditsEntry& e, std::uint8_t key) {
  switch (key) {
    case 1:
      return e.merged_prs;
    case 2:
      return e.commits;
    case 3:
      return e.lines_added;
    case 4:
      return e.lines_deleted;
    case 6:
      return e.assets_added;
    default:
      return e.assets_removed;
  }
}

// A selectable as wide as its label, so several share a row.
bool about_choice(std::string_view label, bool selected) {
  const std::string shown = ui::apply_text_hook(label);
  return ui::selectable(label, selected, ImVec2(ImGui::CalcTextSize(shown.c_str()).x, 0)).clicked;
}

void about_tab_row(std::uint8_t& tab) {
  static constexpr std::string_view kTabs[] = {"About", "Contributors", "Models"};
  for (std::uint8_t i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine();
    if (about_choice(kTabs[i], tab == i)) tab = i;
  }
  ImGui::Separator();
}

void about_credits_view(UiApp& app, std::span<const CreditsEntry> records, std::uint64_t total) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  auto view = ui::memory_shared<AboutCreditsView>(ctx, ui::global_id("credits_view"));
  ui::label("Show");
  static constexpr std::string_view kForms[] = {"Username", "Display name", "Real name"};
  for (std::uint8_t i = 0; i < 3; ++i) {
    ImGui::SameLine();
    if (about_choice(kForms[i], view->name_form == i)) view->name_form = i;
  }
  ImGui::SameLine();
  ui::label("|");
  ImGui::SameLine();
  ui::label("Sort");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(170);
  const std::string current(localize_text(french_interface(), credits_sort_label(view->key)));
  if (ImGui::BeginCombo("##credits_sort", current.c_str())) {
    std::size_t key = view->key;
    bool ascending = view->ascending;
    credits_sort_list(key, ascending);
    view->key = static_cast<std::uint8_t>(key);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ui::button(view->ascending ? "\u25b2" : "\u25bc").clicked) view->ascending = !view->ascending;
  ui::hover_text("Reverse the order");
  ImGui::SameLine();
  ui::label("|");
  ImGui::SameLine();
  if (about_choice("Grab bag", !view->table)) view->table = false;
  ImGui::SameLine();
  if (about_choice("Table", view->table)) view->table = true;

  const auto rows = sorted_contributors(records, view->name_form, view->key, view->ascending);
  {
    const VerbatimTexts verbatim;  // translated as it is made
    ui::label(contributors_summary(rows.size(), total, french_interface()));
  }
  ImGui::Separator();
  ImGui::BeginChild("credits_scroll", ImVec2(0, 0));
  if (rows.empty()) {
    ui::label("No contributor data was built into this copy.");
  } else if (view->table) {
    if (ImGui::BeginTable("credits_table", int(kCreditsColumns), ImGuiTableFlags_RowBg)) {
      CreditsViewState state{view->key, view->ascending, view->name_form};
      show_credits_table_body(state, rows);
      view->key = state.sort_column;
      view->ascending = state.ascending;
      ImGui::EndTable();
    }
  } else {
    bool first = true;
    for (const CreditsEntry& e : rows) {
      if (!first) {
        ImGui::SameLine();
        ui::label_colored("\u00b7", ImGui::GetColorU32(ImGuiCol_TextDisabled));
        ImGui::SameLine();
      }
      first = false;
      const VerbatimTexts verbatim;
      if (ui::selectable(cat(credits_shown_name(e, view->name_form), "##grab_", e.handle), false,
                         ImVec2(0, 0))
              .clicked)
        app.state.pendingUrls.push_back(credits_profile_address(e.handle));
      ui::hover_text(credits_hover_text(e));
    }
  }
  ImGui::EndChild();
}

}  // namespace

ContributorList built_in_contributors() { return {}; }

float about_window_width(std::uint8_t tab) { return tab == 0 ? 460.0f : 640.0f; }

std::string contributors_summary(std::size_t count, std::uint64_t total_commits, bool french) {
  const std::string values[] = {std::to_string(count), grouped_thousands(total_commits)};
  return localize_format(french, "{} contributors \u00b7 {} commits", values);
}

std::weak_ordering compare_contributors(const CreditsEntry& a, const CreditsEntry& b, std::uint8_t name_form,
                                        std::uint8_t key) {
  switch (key) {
    case 0:
      return about_sort_name(a, name_form) <=> about_sort_name(b, name_form);
    case 5: {
      const auto delta = [](const CreditsEntry& e) {
        return static_cast<__int128>(e.lines_added) - static_cast<__int128>(e.lines_deleted);
      };
      return delta(a) <=> delta(b);
    }
    case 8:
    case 9: {
      const std::string& x = key == 8 ? a.first_commit : a.last_commit;
      const std::string& y = key == 8 ? b.first_commit : b.last_commit;
      if (x.empty() != y.empty()) return x.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
      return x <=> y;
    }
    default:
      return about_count(a, key) <=> about_count(b, key);
  }
}

std::vector<std::reference_wrapper<const CreditsEntry>> sorted_contributors(
    std::span<const CreditsEntry> records, std::uint8_t name_form, std::uint8_t key, bool ascending) {
  std::vector<std::reference_wrapper<const CreditsEntry>> rows(records.begin(), records.end());
  std::stable_sort(rows.begin(), rows.end(), [&](const CreditsEntry& a, const CreditsEntry& b) {
    std::weak_ordering o = compare_contributors(a, b, name_form, key);
    if (!ascending) o = 0 <=> o;
    if (o != 0) return o < 0;
    if (const auto n = compare_contributors(a, b, name_form, 0); n != 0) return n < 0;
    return a.handle < b.handle;
  });
  return rows;
}

void show_about_modal(UiApp& app, ContributorList contributors) {
  if (!app.state.about) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  if (!ImGui::IsPopupOpen("about")) ImGui::OpenPopup("about");
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  const float width = about_window_width(app.about_tab);
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  bool open = true;
  if (!ImGui::BeginPopupModal("about", &open,
                              ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                  ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    app.state.about = false;
    return;
  }
  std::optional<std::string_view> link;
  about_tab_row(app.about_tab);
  if (app.about_tab == 0) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::optional<ImRect> logo = paint_brand_logo(app, list, at.x + 4, at.y + 30, 60);
    paint_wordmark(list, logo ? logo->Max.x + 14 : at.x, at.y + 30, 20, IM_COL32(0xE9, 0xE7, 0xE0, 255),
                   kAboutAccent);
    ImGui::Dummy(ImVec2(width - 40, 60));
    ImGui::Dummy(ImVec2(0, 10));
    about_text(cat("Version ", PM_PROGRAM_VERSION), 12, kAboutNote);
    about_text("A free page-layout application for teaching, made for an art school's students.", 13,
               ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::Dummy(ImVec2(0, 12));
    if (brand_link_row("Tindra: download the Kestrova suite", "", true)) link = "appPage";
    ImGui::Dummy(ImVec2(0, 4));
    if (brand_link_row("Course website", "", false)) link = "website";
    if (brand_link_row("Based on Pressmere (source code on GitHub)", "", false)) link = "github";
    ImGui::Dummy(ImVec2(0, 10));
    for (std::string_view note :
         {"Free software: you may use, study, share and change it.",
          "Based on Pressmere, by its contributors, under its own free licence; its makers are not "
          "affiliated "
          "with this application.",
          "The school's logo is used with the school's permission.",
          "Fonts: Source Sans 3, Source Serif 4, Inter, JetBrains Mono, Bricolage Grotesque, Newsreader and "
          "Space Mono (SIL OFL 1.1).",
          "No account, no telemetry: everything stays on your computer."})
      about_text(note, 11, kAboutNote);
    ImGui::Dummy(ImVec2(0, 8));
  } else {
    const float height = std::clamp(vp->Size.y * 0.7f, 160.0f, 400.0f);
    ImGui::BeginChild("credits_area", ImVec2(width - 20, height));
    about_text("Pressmere contributors: the people who built the open-source base of this app.", 11,
               kAboutNote);
    ImGui::Dummy(ImVec2(0, 4));
    if (app.about_tab == 1) {
      about_credits_view(app, contributors.records, contributors.total_commits);
    } else if (ImGui::BeginTable("credits_models", 6, ImGuiTableFlags_RowBg)) {
      model_credits_rows(contributors.total_commits);
      ImGui::EndTable();
    }
    ImGui::EndChild();
    ImGui::Separator();
  }
  // The window's own key events: the toolkit does not see a key the
  // interface took for itself.
  bool escape = ImGui::IsKeyPressed(ImGuiKey_Escape);
  for (const ui::KeyEvent& e : ui::frame_key_events(*ImGui::GetCurrentContext()))
    escape = escape || (e.pressed && e.key == ui::Key::Escape);
  if (ui::button("  Close  ").clicked || escape) {
    app.state.about = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  if (!open) app.state.about = false;
  if (link) (void)run_ui_action(app, cat("help.", *link), json::Object{});
}

}  // namespace pm
