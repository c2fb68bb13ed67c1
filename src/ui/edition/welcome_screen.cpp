#include "ui/edition/welcome_screen.h"

#include <cmath>
#include <string_view>

#include "ui/app_state.h"
#include "ui/edition/edition_fields.h"
#include "ui/edition/template_cards.h"
#include "ui/edition/template_dialog.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/brand_marks.h"
#include "ui/shared/indesign_box.h"
#include "ui/widgets/welcome_button.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

constexpr ImU32 kWelcomePage = IM_COL32(0x12, 0x17, 0x1A, 255);
constexpr ImU32 kWelcomeHeader = IM_COL32(0x0A, 0x0F, 0x11, 255);
constexpr ImU32 kWelcomeAccent = IM_COL32(0xFF, 0x00, 0xBA, 255);
constexpr ImU32 kWelcomeTagline = IM_COL32(0x9A, 0xA3, 0xA5, 255);
constexpr ImU32 kWelcomeInk = IM_COL32(0xE9, 0xE7, 0xE0, 255);

constexpr std::string_view kTagline =
    "Page layout for teaching: reports, booklets, zines, portfolios, posters \u2014 exported as PDF.";

float welcome_snap(float v) { return std::round(v * 32.0f) / 32.0f; }

ui::GalleyRef welcome_text(std::string_view text, float size, std::string_view family, ImU32 color) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  return ui::ctx_layout_text(*ImGui::GetCurrentContext(), text, format);
}

// A soft accent light from the left of the header.
void paint_welcome_glow(ImDrawList& list, ImVec2 a, ImVec2 b) {
  const float mid = a.x + (b.x - a.x) * 0.45f;
  list.AddRectFilledMultiColor(a, ImVec2(mid, b.y), IM_COL32(0xFF, 0x00, 0xBA, 40),
                               IM_COL32(0xFF, 0x00, 0xBA, 0), IM_COL32(0xFF, 0x00, 0xBA, 0),
                               IM_COL32(0xFF, 0x00, 0xBA, 40));
}

void welcome_link(UiApp& app, std::string_view label, float size, ImU32 color, std::string_view action) {
  const ui::GalleyRef g = welcome_text(localize_text(app.french, label), size, "", color);
  if (ui::galley_label(*g, label).clicked) (void)run_ui_action(app, action, json::Object{});
}

}  // namespace

void welcome_buttons(UiApp& app) {
  struct WelcomeAction {
    std::string_view label, action;
  };
  static constexpr WelcomeAction kActions[] = {
      {"New Document\u2026", "app.newDocumentDialog"},
      {"Open\u2026", "app.openDialog"},
      {"Import Images (One Page per Image)\u2026", "app.importImages"},
      {"Import a Folder of Images\u2026", "app.importImageFolder"},
  };
  bool first = true;
  for (const WelcomeAction& a : kActions) {
    if (!first) ImGui::SameLine();
    if (welcome_button(kWelcomeInk, kWelcomeAccent, a.label, first).clicked)
      (void)run_ui_action(app, a.action, json::Object{});
    first = false;
  }
}

void welcome_body(UiApp& app) {
  welcome_buttons(app);
  indesign_guide_box(app);  // with its space above and below
  ui::galley_label(
      *welcome_text(localize_text(app.french, "Choose a printable template"), 11, "semibold", kWelcomeAccent),
      "kv_welcome_heading");
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(14, 14));
  const float right = ImGui::GetContentRegionAvail().x;
  float x = 0;
  for (const PrintableTemplate& t : printable_templates()) {
    if (x > 0 && x + 190 <= right)
      ImGui::SameLine();
    else
      x = 0;
    x += 190 + 14;
    if (template_card(app, t, false, 190, 236).clicked)
      app.open_dialog = open_template_dialog(t.key, app.french);
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 16));
  welcome_link(app, "Tindra: download the Kestrova suite", 12, kWelcomeAccent, "help.appPage");
  ImGui::SameLine(0, 12);
  welcome_link(app, "Based on Pressmere (source code on GitHub)", 11, kWelcomeTagline, "help.github");
}

void draw_welcome_screen(UiApp& app, BrandBandPainter band) {
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float x0 = welcome_snap(lo.x), y0 = welcome_snap(lo.y);
  const float x1 = welcome_snap(lo.x + std::max(avail.x, 1.0f)),
              y1 = welcome_snap(lo.y + std::max(avail.y, 1.0f));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), kWelcomePage);
  list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + 96), kWelcomeHeader);
  paint_welcome_glow(list, ImVec2(x0, y0), ImVec2(x1, y0 + 89));
  if (band) band(list, ImVec2(x0, y0 + 89), ImVec2(x1, y0 + 96));

  const std::optional<ImRect> logo = paint_brand_logo(app, list, x0 + 40, y0 + 45, 62);
  const float text_x = logo ? logo->Max.x + 18 : x0 + 40;
  const ImRect mark = paint_wordmark(list, text_x, y0 + 36, 26, kWelcomeInk, kWelcomeAccent);
  const ui::GalleyRef tagline = welcome_text(localize_text(app.french, kTagline), 13, "", kWelcomeTagline);
  widget::paint_galley_at(list, *tagline, ImVec2(text_x, mark.Max.y + 12), 0, 0.5f);
  (void)paint_brand_favicon(app, list, x1 - 88, y0 + 45, 48, kWelcomeInk);

  ImGui::SetCursorScreenPos(ImVec2(x0 + 40, y0 + 96 + 22));
  ImGui::BeginChild("kv_welcome_body", ImVec2(std::max(1.0f, x1 - x0 - 80), std::max(1.0f, y1 - y0 - 118)), 0,
                    ImGuiWindowFlags_NoBackground);
  welcome_body(app);
  ImGui::EndChild();
}

}  // namespace pm
