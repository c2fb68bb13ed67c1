#include "ui/frame/central_area.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "base/strings.h"
#include "engine/engine.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/edition/welcome_screen.h"
#include "ui/frame/frame_layout.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/rtl/rtl_text.h"
#include "ui/shared/brand_marks.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"

namespace pm::frame {

namespace {

constexpr std::uint64_t kSecondPaneBit = std::uint64_t{1} << 63;

float grid(float v) { return std::round(v * 32.0f) / 32.0f; }

const DocSlot* active_slot(const UiApp& app) {
  const auto index = active_document_index(app);
  return index ? &app.engine.docs[*index] : nullptr;
}

UiPalette frame_palette() {
  if (ImGuiContext* ctx = ImGui::GetCurrentContext())
    if (auto p = ui::ui_palette(*ctx)) return *p;
  return palette_for_theme(UiTheme::Dark);
}

ImU32 col(const Rgba8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Whether a pointer button went down in this frame over the rectangle.
bool pressed_inside(ImVec2 min, ImVec2 max) {
  const ImGuiIO& io = ImGui::GetIO();
  bool pressed = false;
  for (int b = 0; b < 3; ++b) pressed = pressed || io.MouseClicked[b];
  if (!pressed) return false;
  const ImVec2 p = io.MousePos;
  return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
}

ui::GalleyRef tab_galley(const std::string& label, ImU32 color) {
  ui::TextFormat format;
  format.family = "semibold";
  format.size = 11.5f;
  format.color = color;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  if (ui::needs_rtl_layout(label)) return ui::layout_rtl_text(ctx, ui::LayoutJob::single(label, format));
  return ui::ctx_layout_text(ctx, label, format);
}

// Draws the active document's canvas in pane `pane` filling the current
// window's content region.
void draw_pane(UiApp& app, canvas::CanvasHost& canvas, std::uint8_t pane) {
  canvas::switch_canvas_pane(app, canvas, pane);
  if (pane == 1) ensure_second_pane_view(app);
  canvas::show_canvas(app, canvas);
}

}  // namespace

std::string document_tab_label(std::string_view name, bool unsaved, double zoom_percent, bool active,
                               bool preview) {
  std::string label;
  if (unsaved) label += '*';
  label += name;
  label += " @ ";
  const double z = std::isfinite(zoom_percent) ? std::round(zoom_percent) : 100.0;
  label += std::to_string(static_cast<long long>(z));
  label += '%';
  if (active && preview) label += " [Preview]";
  return label;
}

float document_tab_width(float label_width, bool active) {
  return std::max(label_width + 44.0f, active ? 210.0f : 150.0f);
}

double tab_zoom_percent(UiApp& app, const DocSlot& slot, bool active) {
  const CanvasViewRecord* view = nullptr;
  if (active) {
    view = canvas::active_canvas_view(app);
  } else if (auto it = app.canvas_views.find(slot.uid & ~kSecondPaneBit); it != app.canvas_views.end()) {
    view = &it->second;
  }
  return view ? 100.0 * view->zoom : 100.0;
}

void ensure_second_pane_view(UiApp& app) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr) return;
  const std::uint64_t key = slot->uid | kSecondPaneBit;
  if (app.canvas_views.contains(key)) return;
  auto first = app.canvas_views.find(slot->uid & ~kSecondPaneBit);
  CanvasViewRecord view;  // origin (−100, −100), zoom 0.5, not fitted
  if (first != app.canvas_views.end()) {
    view = first->second;
    // The canvas fits every view whose flag is clear on its next frame,
    // which would throw the copied zoom away: the copy keeps pane 0's
    // origin and zoom as they are.
    view.fitted = true;
  }
  app.canvas_views.emplace(key, view);
}

void show_document_tabs(UiApp& app) {
  const UiPalette palette = frame_palette();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 strip_min = origin, strip_max(origin.x + width, origin.y + kTabStripHeight);
  const ImU32 strip_fill = col(palette[palette_slot::separator]);  // 18,23,26 dark
  const ImU32 line = col(palette[palette_slot::field_fill]);       // 10,15,17 dark
  const ImU32 grey = col(palette[palette_slot::text_muted]);       // 154,163,165 dark
  const ImU32 white = col(palette[palette_slot::text_strong]);
  const ImU32 active_fill = col(palette[palette_slot::panel_fill]);  // 23,29,33 dark
  list.AddRectFilled(strip_min, strip_max, strip_fill);
  list.AddLine(ImVec2(strip_min.x, strip_max.y - 0.5f), ImVec2(strip_max.x, strip_max.y - 0.5f), line);

  ImGui::PushID("document_tabs");
  const bool preview = app.state.screenMode == ScreenMode::Preview;
  const std::optional<std::size_t> active = active_document_index(app);
  struct Tab {
    std::string label;
    ui::GalleyRef galley;
    float x = 0, w = 0;  // from the strip's left edge, unscrolled
  };
  std::vector<Tab> tabs;
  float total = 0;
  for (std::size_t i = 0; i < app.engine.docs.size(); ++i) {
    const DocSlot& slot = app.engine.docs[i];
    const bool is_active = active && *active == i;
    Tab tab;
    tab.label = document_tab_label(document_name(slot), slot.unsaved(),
                                   tab_zoom_percent(app, slot, is_active), is_active, preview);
    tab.galley = tab_galley(tab.label, is_active ? white : grey);
    tab.x = total;
    tab.w = document_tab_width(tab.galley->size().x, is_active);
    total += tab.w;
    tabs.push_back(std::move(tab));
  }
  // More tabs than the strip holds: a button at its right end lists every
  // open document, and the tabs slide so that the active one is in view.
  const bool overflow = total > width;
  const float tabs_right = overflow ? std::max(strip_max.x - kTabListButtonWidth, strip_min.x) : strip_max.x;
  float scroll = 0;
  if (overflow && active && *active < tabs.size()) {
    const Tab& a = tabs[*active];
    scroll = std::clamp(a.x + a.w - (tabs_right - strip_min.x), 0.0f, a.x);
  }
  std::optional<std::size_t> to_close, to_activate;
  const float cy = strip_min.y + kTabStripHeight * 0.5f;
  ImGui::PushClipRect(strip_min, ImVec2(tabs_right, strip_max.y), true);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const bool is_active = active && *active == i;
    const float x = strip_min.x + tabs[i].x - scroll, w = tabs[i].w;
    const ImVec2 tmin(x, strip_min.y), tmax(x + w, strip_max.y);
    if (is_active) list.AddRectFilled(tmin, tmax, active_fill);
    // The close square first, so that it takes a click over the tab.
    const ImVec2 cc(x + 18, cy);
    const ImRect close_box(ImVec2(cc.x - 7, cc.y - 7), ImVec2(cc.x + 7, cc.y + 7));
    const ImGuiID close_id = ImGui::GetID(("docclose" + std::to_string(i)).c_str());
    ImGui::SetCursorScreenPos(close_box.Min);
    ImGui::ItemSize(close_box.GetSize());
    bool close_clicked = false;
    if (ImGui::ItemAdd(close_box, close_id)) {
      bool hovered = false, held = false;
      close_clicked = ImGui::ButtonBehavior(close_box, close_id, &hovered, &held);
      const ui::GalleyRef cross = widget::plain_galley("\u00d7", 14, hovered ? white : grey);
      widget::paint_galley_at(list, *cross, cc, 0.5f, 0.5f);
    }
    const ImRect tab_box(tmin, tmax);
    const ImGuiID tab_id = ImGui::GetID(("doctab" + std::to_string(i)).c_str());
    ImGui::SetCursorScreenPos(tmin);
    ImGui::ItemSize(tab_box.GetSize());
    bool tab_clicked = false;
    if (ImGui::ItemAdd(tab_box, tab_id)) {
      bool hovered = false, held = false;
      tab_clicked = ImGui::ButtonBehavior(tab_box, tab_id, &hovered, &held);
    }
    widget::paint_galley_at(list, *tabs[i].galley, ImVec2(x + 32, cy), 0, 0.5f);
    list.AddLine(ImVec2(tmax.x - 0.5f, strip_min.y), ImVec2(tmax.x - 0.5f, strip_max.y), line);
    if (close_clicked)
      to_close = i;
    else if (tab_clicked)
      to_activate = i;
  }
  ImGui::PopClipRect();
  if (overflow) {
    const ImRect button(ImVec2(tabs_right, strip_min.y), strip_max);
    const ImGuiID list_id = ImGui::GetID("doclist");
    ImGui::SetCursorScreenPos(button.Min);
    ImGui::ItemSize(button.GetSize());
    bool hovered = false, held = false;
    if (ImGui::ItemAdd(button, list_id) && ImGui::ButtonBehavior(button, list_id, &hovered, &held))
      ImGui::OpenPopup("##open_documents");
    props::note_control("doclist");  // where tests driving the pointer find it
    list.AddLine(ImVec2(button.Min.x + 0.5f, strip_min.y), ImVec2(button.Min.x + 0.5f, strip_max.y), line);
    widget::paint_chevron(list, button.GetCenter(), 4, 2, hovered ? white : grey);
    if (hovered) ui::show_tooltip("Open documents");
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ui::kMenuPadding);
    ImGui::SetNextWindowPos(ImVec2(strip_max.x, strip_max.y), ImGuiCond_Always, ImVec2(1, 0));
    if (ImGui::BeginPopup("##open_documents")) {
      const VerbatimTexts verbatim;
      for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (ui::selectable(cat(tabs[i].label, "##doclist", i), active && *active == i).clicked)
          to_activate = i;
        props::note_control(cat("doclist", i));
      }
      ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(ImVec2(strip_min.x, strip_max.y));
  // One command at most; a close wins over an activation.
  if (to_close) {
    request_close_document(app, *to_close);  // asks first when there are unsaved changes
  } else if (to_activate) {
    // From the start screen, the shown document's own tab only takes the
    // screen away: activating it again would end its data-merge preview.
    const bool back_from_home = start_screen_shown(app) && active && *active == *to_activate;
    app.home_over.reset();  // the chosen document's canvas, also from the start screen
    if (back_from_home) return;
    json::Object args;
    args.emplace("index", json::Value(std::uint64_t(*to_activate)));
    (void)run_ui_command(app, "file.activate", json::Value(std::move(args)));
  }
}

void show_central_area(UiApp& app, canvas::CanvasHost& canvas, bool presentation, ImU32 divider) {
  // Panels (page thumbnails, font previews) and view requests served between
  // frames reach the canvas through the application.
  app.canvas_host = &canvas;
  if (start_screen_shown(app)) {
    // Over open documents (Home), their tabs lead back to them.
    if (active_slot(app) && !presentation) show_document_tabs(app);
    draw_welcome_screen(app, paint_brand_band);
    return;
  }
  if (!presentation) show_document_tabs(app);
  const ImVec2 lo = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 hi(lo.x + std::max(avail.x, 1.0f), lo.y + std::max(avail.y, 1.0f));
  if (presentation || !app.split_view) {
    canvas::switch_canvas_pane(app, canvas, 0);
    if (!app.second_window || pressed_inside(lo, hi)) app.active_pane = 0;
    canvas::show_canvas(app, canvas);
    return;
  }
  const float x0 = grid(lo.x), y0 = grid(lo.y), x1 = grid(hi.x), y1 = grid(hi.y);
  const float m = grid((x0 + x1) * 0.5f);
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(m - 1, y0), ImVec2(m + 1, y1), divider);
  const ImVec2 pane_min[2] = {ImVec2(x0, y0), ImVec2(m + 1, y0)};
  const ImVec2 pane_max[2] = {ImVec2(m - 1, y1), ImVec2(x1, y1)};
  for (std::uint8_t pane = 0; pane < 2; ++pane) {
    canvas::switch_canvas_pane(app, canvas, pane);
    if (pane == 1) ensure_second_pane_view(app);
    ImGui::SetCursorScreenPos(pane_min[pane]);
    const ImVec2 size(std::max(pane_max[pane].x - pane_min[pane].x, 1.0f),
                      std::max(pane_max[pane].y - pane_min[pane].y, 1.0f));
    ImGui::PushID(pane);
    if (ImGui::BeginChild("canvas_pane", size, false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
      canvas::show_canvas(app, canvas);
    ImGui::EndChild();
    ImGui::PopID();
    if (pressed_inside(pane_min[pane], pane_max[pane])) app.active_pane = pane;
  }
  if (app.active_pane != app.current_pane) canvas::switch_canvas_pane(app, canvas, app.active_pane);
}

std::optional<SecondWindowRect> show_second_window(UiApp& app, canvas::CanvasHost& canvas, ImU32 fill) {
  const DocSlot* slot = active_slot(app);
  if (slot == nullptr) return std::nullopt;
  const std::string title = document_name(*slot) + " \u2014 2###pressmere_second_window";
  ImGui::SetNextWindowSize(ImVec2(kSecondWindowWidth, kSecondWindowHeight), ImGuiCond_FirstUseEver);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  bool open = true;
  std::optional<SecondWindowRect> rect;
  const bool shown = ImGui::Begin(title.c_str(), &open,
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);
  if (shown) {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    rect = SecondWindowRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    const bool clicked = pressed_inside(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    draw_pane(app, canvas, 1);
    if (clicked) app.active_pane = 1;
  }
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (!open) {
    app.second_window = false;
    app.active_pane = 0;
  }
  return rect;
}

}  // namespace pm::frame
