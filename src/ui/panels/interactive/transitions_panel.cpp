#include "ui/panels/interactive/transitions_panel.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/choice_lists.h"
#include "ui/panels/panel_common.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

struct TransitionChoice {
  std::optional<TransitionKind> kind;
  std::string_view label;
  std::string_view sent;
};
constexpr std::array<TransitionChoice, 13> kTransitionChoices{{
    {std::nullopt, "None", "none"},
    {TransitionKind::Blinds, "Blinds", "blinds"},
    {TransitionKind::Box, "Box", "box"},
    {TransitionKind::Comb, "Comb", "comb"},
    {TransitionKind::Cover, "Cover", "cover"},
    {TransitionKind::Dissolve, "Dissolve", "dissolve"},
    {TransitionKind::Fade, "Fade", "fade"},
    {TransitionKind::Push, "Push", "push"},
    {TransitionKind::Split, "Split", "split"},
    {TransitionKind::Uncover, "Uncover", "uncover"},
    {TransitionKind::Wipe, "Wipe", "wipe"},
    {TransitionKind::ZoomIn, "Zoom In", "zoomIn"},
    {TransitionKind::ZoomOut, "Zoom Out", "zoomOut"},
}};

const TransitionChoice& transition_choice(std::optional<TransitionKind> kind) {
  for (const TransitionChoice& c : kTransitionChoices)
    if (c.kind == kind) return c;
  return kTransitionChoices[0];
}

}  // namespace

json::Value transition_args(std::optional<std::size_t> spread, std::optional<TransitionKind> kind,
                            double duration, bool horizontal) {
  json::Object args;
  if (spread)
    args.insert_or_assign("spread", json::Value(std::uint64_t(*spread)));
  else
    args.insert_or_assign("all", json::Value(true));
  args.insert_or_assign("kind", json::Value(transition_choice(kind).sent));
  args.insert_or_assign("duration", std::isfinite(duration) ? json::Value(duration) : json::Value());
  args.insert_or_assign("horizontal", json::Value(horizontal));
  return args;
}

void show_transitions_panel(UiApp& app) {
  const DocSlot* slot = interactive::active_doc_slot(app);
  if (slot == nullptr) return;
  const std::optional<std::size_t> page = page_at_view_centre(app);
  if (!page) return;
  const Shared<Document> doc = slot->document;
  const std::optional<interactive::PageSpot> spot = interactive::locate_page(*doc, *page);
  if (!spot) return;
  const Spread& spread = *doc->spreads[spot->spread];
  const std::optional<PageTransition> stored =
      spread.pages.empty() ? std::nullopt : spread.pages.front().transition;
  std::optional<TransitionKind> kind = stored ? std::optional(stored->kind) : std::nullopt;
  double duration = stored ? stored->duration : 1.0;
  bool horizontal = stored ? stored->horizontal : false;

  {
    const VerbatimTexts verbatim;
    ui::label_colored(
        std::string(localize_text(french_interface(), "Spread")) + " " + std::to_string(spot->spread + 1),
        widget_color(widget_palette(), palette_slot::text_strong));
  }
  const std::string shown(localize_text(french_interface(), transition_choice(kind).label));
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 180.0f));
  if (ImGui::BeginCombo("##transition_kind", shown.c_str())) {
    std::uint8_t chosen = kind ? std::uint8_t(*kind) : std::uint8_t(255);
    page_transition_list(chosen);
    kind = chosen == 255 ? std::nullopt : std::optional(TransitionKind(chosen));
    ImGui::EndCombo();
  }
  bool changed = kind ? (!stored || stored->kind != *kind) : stored.has_value();
  if (kind) {
    ImGui::AlignTextToFramePadding();
    ui::label("Speed");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    // Sent once the drag or the typing ends: one undo step per edit.
    if (std::optional<float> d = interactive::drag_float_committed("##transition_speed", float(duration),
                                                                   0.05f, 0.1f, 10.0f, "%.1f s")) {
      // The field works in single precision; keep the shown digits only.
      const double edited = std::round(double(*d) * 1000) / 1000;
      changed = changed || edited != duration;
      duration = edited;
    }
    if (*kind == TransitionKind::Blinds || *kind == TransitionKind::Box || *kind == TransitionKind::Split)
      changed = ui::checkbox(*kind == TransitionKind::Box ? "Inward" : "Horizontal", &horizontal).changed ||
                changed;
  }
  if (changed)
    (void)run_ui_command(app, "page.transition", transition_args(spot->spread, kind, duration, horizontal));
  if (ui::button("Apply to All Spreads").clicked)
    (void)run_ui_command(app, "page.transition", transition_args(std::nullopt, kind, duration, horizontal));
  interactive::hint_label("Transitions play in interactive PDF (full-screen mode).", 10.5f);
}

}  // namespace pm
