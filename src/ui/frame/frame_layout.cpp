#include "ui/frame/frame_layout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

#include "engine/engine.h"
#include "platform/dirs.h"
#include "tools/lib/tool.h"
#include "ui/actions/edit_original.h"
#include "ui/bars/control_bar.h"
#include "ui/bars/status_bar.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/pointer/keyboard_home.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/document/close_prompt.h"
#include "ui/dialogs/interface/about_box.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/frame/central_area.h"
#include "ui/frame/dock_chrome.h"
#include "ui/frame/panel_flyout.h"
#include "ui/frame/tool_box.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/palette.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/quick_apply.h"
#include "ui/panels/color/color_panel.h"
#include "ui/panels/conditions/conditions_panel.h"
#include "ui/panels/datamerge/data_merge_panel.h"
#include "ui/panels/glyphs/glyphs_panel.h"
#include "ui/panels/gradient/gradient_panel.h"
#include "ui/panels/interactive/articles_panel.h"
#include "ui/panels/interactive/bookmarks_panel.h"
#include "ui/panels/interactive/buttons_panel.h"
#include "ui/panels/interactive/hyperlinks_panel.h"
#include "ui/panels/interactive/liquid_panel.h"
#include "ui/panels/interactive/media_panel.h"
#include "ui/panels/interactive/states_panel.h"
#include "ui/panels/interactive/tags_panel.h"
#include "ui/panels/interactive/transitions_panel.h"
#include "ui/panels/layers/layers_panel.h"
#include "ui/panels/library/book_panel.h"
#include "ui/panels/library/library_panel.h"
#include "ui/panels/library/scripts_panel.h"
#include "ui/panels/notes/notes_panel.h"
#include "ui/panels/notes/track_changes_panel.h"
#include "ui/panels/pages/pages_panel.h"
#include "ui/panels/properties/panel_button_strip.h"
#include "ui/panels/properties/properties_panel.h"
#include "ui/panels/properties/small_panels.h"
#include "ui/panels/swatches/swatches_panel.h"
#include "ui/panels/table/table_panel.h"
#include "ui/shared/brand_marks.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/shortcut_texts.h"
#include "ui/shared/ui_lists.h"
#include "ui/shared/web_addresses.h"
#include "ui/story_editor/story_editor.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm::frame {

namespace {

// Not among the palette's fixed entries: the central panel's fill, and the
// deep fill of the control bar, the tools column's border and the bar
// separators.
constexpr ImU32 kCentralFill = IM_COL32(38, 45, 49, 255);
constexpr ImU32 kDeepFill = IM_COL32(13, 18, 20, 255);

constexpr ImGuiWindowFlags kEdgeFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar;

UiPalette current_palette() {
  if (ImGuiContext* ctx = ImGui::GetCurrentContext())
    if (auto p = ui::ui_palette(*ctx)) return *p;
  return palette_for_theme(UiTheme::Dark);
}

ImU32 col(const Rgba8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

float grid(float v) { return std::round(v * 32.0f) / 32.0f; }

std::string rect_text(const FrameRect& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "[[%g %g] - [%g %g]]", double(grid(r.x0)), double(grid(r.y0)),
                double(grid(r.x1)), double(grid(r.y1)));
  return buf;
}

bool debug_layout() { return platform::env("PRESSMERE_DEBUG_LAYOUT").has_value(); }

struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// A fixed window over `r` filled with `fill` (and outlined when `border` is
// not 0); `body` draws inside the inner margins.
void edge_panel(const char* id, const FrameRect& r, Margins m, ImU32 fill, ImU32 border,
                const std::function<void()>& body, const std::function<void(ImDrawList&)>& paint = {}) {
  ImGui::SetNextWindowPos(ImVec2(r.x0, r.y0));
  ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  if (ImGui::Begin(id, nullptr, kEdgeFlags)) {
    if (border != 0) ImGui::GetWindowDrawList()->AddRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), border);
    ImGui::SetCursorScreenPos(ImVec2(r.x0 + m.left, r.y0 + m.top));
    const ImVec2 inner(std::max(r.width() - m.left - m.right, 1.0f),
                       std::max(r.height() - m.top - m.bottom, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::BeginChild("inner", inner, false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse))
      if (body) body();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    // In the panel's own draw list: under every window above it (menus).
    if (paint) paint(*ImGui::GetWindowDrawList());
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

// ------------------------------------------------------------- dock column

void show_dock_body(UiApp& app) {
  dock_tab_strip(current_palette(), app, [&] { show_dock_tab_body(app); });
}

void show_icon_column_icons(UiApp& app);

void show_icon_column(UiApp& app) {
  icon_column_header(current_palette(), [&] {
    // More panels than a short window holds: the icons scroll (wheel or a
    // thin bar), so that every panel stays reachable.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 5.0f);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, IM_COL32(0, 0, 0, 0));
    const bool scrolling =
        ImGui::BeginChild("icon_scroll", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
    if (scrolling) show_icon_column_icons(app);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
  });
}

void show_icon_column_icons(UiApp& app) {
  for (const PanelInfo& p : further_panels()) {
    ImGui::SetCursorPosX((kIconColumnWidth - 16) / 2);
    ImGui::PushID(p.id.data(), p.id.data() + p.id.size());
    if (frame_icon_button(p.icon, p.label).clicked)
      panel_strip_click(p.id, app.state.openPanel, floating_panel_ids(app.state.floating));
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0, 2));
  }
}

std::optional<FrameRect> show_panel_flyout(UiApp& app, float screen_right) {
  if (!app.state.openPanel) return std::nullopt;
  const std::string id = *app.state.openPanel;
  const std::string title = panel_display_title(id);
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const float x = flyout_left(screen_right, app.state.dockExpanded, remembered_dock_width(ctx));
  ImGui::SetNextWindowPos(ImVec2(x, kFlyoutTop));
  ImGui::SetNextWindowSize(ImVec2(kFlyoutOffset - 6, 0));
  std::optional<FrameRect> rect;
  bool open = true;
  // The flyout's header strip runs edge to edge.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const bool shown = ImGui::Begin("##panel_flyout", nullptr,
                                  ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PopStyleVar();
  if (shown) {
    const UiPalette palette = current_palette();
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    PanelFlyoutInputs in;
    in.screen_min = screen->Pos;
    in.screen_max = ImVec2(screen->Pos.x + screen->Size.x, screen->Pos.y + screen->Size.y);
    in.position = ImGui::GetWindowPos();
    in.header_color = col(palette[palette_slot::field_fill]);
    in.title_color = col(palette[palette_slot::text_strong]);
    in.button_color = col(palette[palette_slot::text_muted]);
    in.title = title;
    in.open = &open;
    in.app = &app;
    in.panel_id = id;
    ::pm::show_panel_flyout(in);
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    rect = FrameRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  ImGui::End();
  const bool closed = !open;
  if (closed && app.state.openPanel && *app.state.openPanel == id) app.state.openPanel.reset();
  return rect;
}

void show_floating_panels(UiApp& app, FrameRects& rects) {
  const std::vector<FloatingPanel> entries = app.state.floating;
  const float screen_h = ImGui::GetMainViewport()->Size.y;
  for (const FloatingPanel& entry : entries) {
    const std::string title = panel_display_title(entry.panel);
    const std::string name = title + "###floating_panel" + entry.panel;
    ImGui::SetNextWindowPos(ImVec2(entry.x, entry.y), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(kFloatingPanelWidth, 0), ImGuiCond_Appearing);
    bool open = true, dock = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool shown = ImGui::Begin(name.c_str(), nullptr,
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleVar();
    if (shown) {
      const UiPalette palette = current_palette();
      const FloatingTitleColors colors{col(palette[2]), col(palette[palette_slot::text_strong]),
                                       col(palette[palette_slot::text_muted])};
      floating_panel_title_bar(colors, title, app, open, dock, [&] {
        const float h = std::clamp(screen_h - 160, 40.0f, 320.0f);
        ImGui::SetCursorPosX(8);
        if (ImGui::BeginChild("floating_body", ImVec2(kFloatingPanelWidth - 16, h), false))
          show_panel_body(app, entry.panel);
        ImGui::EndChild();
        ImGui::Dummy(ImVec2(0, 4));
      });
      const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
      rects.floating.push_back(FrameRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y});
      for (FloatingPanel& f : app.state.floating)
        if (f.panel == entry.panel) {
          f.x = pos.x;
          f.y = pos.y;
        }
    }
    ImGui::End();
    if (!open || dock)
      std::erase_if(app.state.floating, [&](const FloatingPanel& f) { return f.panel == entry.panel; });
  }
}

void show_status_bar(UiApp& app, const std::function<void(double)>& repaint_after) {
  StatusBarInputs inputs;
  inputs.current_page = canvas::visible_page(app);
  inputs.error_count = preflight_error_count(app, ImGui::GetTime(), repaint_after);
  StatusBarRequest request = show_status_bar_content(app, StatusBarColors{}, inputs);
  if (request.go_to_page) canvas::go_to_page(app, *request.go_to_page);
}

double now_ms() {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  return std::max(ms, 0.0);
}

}  // namespace

float tools_column_width(bool double_column) {
  const int c = double_column ? 1 : 0;
  return float(4 * c + 24 * (1 << c) + 16);
}

// The flyout offers the panels that the dock does not hold.
std::span<const PanelInfo> flyout_panels() { return further_panels(); }

std::string_view panel_title(std::string_view id) {
  for (const PanelInfo& p : further_panels())
    if (p.id == id) return p.label;
  return "Panel";
}

std::string panel_display_title(std::string_view id) { return ui::apply_text_hook(panel_title(id)); }

void float_panel(UiApp& app, std::string_view id, float x, float y) {
  if (app.state.openPanel && *app.state.openPanel == id) app.state.openPanel.reset();
  std::erase_if(app.state.floating, [&](const FloatingPanel& f) { return f.panel == id; });
  app.state.floating.push_back(FloatingPanel{std::string(id), x, y});
}

float flyout_left(float screen_right, bool dock_expanded, std::optional<float> remembered) {
  const float dock = dock_expanded ? remembered.value_or(kDockUnknownWidth) : 0.0f;
  return screen_right - kIconColumnWidth - dock - kFlyoutOffset;
}

std::optional<float> remembered_dock_width(ImGuiContext& ctx) {
  return ui::memory_get_temp<float>(ctx, ui::global_id("dock"));
}

ui::Response tool_button(std::string_view icon, bool selected, std::string_view tooltip) {
  const UiPalette palette = current_palette();
  const ui::Response r = widget::allocate(ImVec2(24, 24), widget::auto_id(icon), true);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  if (selected) {
    list.AddRectFilled(ImVec2(c.x - 14, c.y - 10), ImVec2(c.x + 14, c.y + 10),
                       col(palette[palette_slot::selected_fill]), 2);
    list.AddRect(ImVec2(c.x - 14, c.y - 10), ImVec2(c.x + 14, c.y + 10),
                 col(palette[palette_slot::selected_border]), 2);
  } else if (r.hovered) {
    list.AddRectFilled(ImVec2(c.x - 14, c.y - 10), ImVec2(c.x + 14, c.y + 10),
                       col(palette[palette_slot::hover_fill]), 2);
  }
  paint_icon(list, ImVec2(c.x - 8.5f, c.y - 8.5f), ImVec2(c.x + 8.5f, c.y + 8.5f), icon,
             selected ? IM_COL32(255, 255, 255, 255) : col(palette[palette_slot::icon]));
  if (r.hovered && !tooltip.empty()) {
    const VerbatimTexts verbatim;  // composed in the interface language by the caller
    ui::show_tooltip(tooltip);
  }
  return r;
}

ui::Response frame_icon_button(std::string_view icon, std::string_view tooltip) {
  const UiPalette palette = current_palette();
  const ui::Response r = widget::allocate(ImVec2(16, 16), widget::auto_id(icon), true);
  paint_icon(*ImGui::GetWindowDrawList(), r.min, r.max, icon, col(palette[palette_slot::icon]));
  if (r.hovered && !tooltip.empty()) ui::show_tooltip(tooltip);
  return r;
}

void dock_header_strip(const UiPalette& palette, std::string_view glyph) {
  const float w = std::max(widget::available_width(), 1.0f);
  const ui::Response r = widget::allocate(ImVec2(w, 11), 0, false);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(r.min, r.max, col(palette[palette_slot::separator]));
  const ui::GalleyRef g = widget::plain_galley(glyph, 9, col(palette[palette_slot::text_muted]));
  widget::paint_galley_at(list, *g, ImVec2(r.max.x - 8, (r.min.y + r.max.y) / 2), 1, 0.5f);
  list.AddLine(ImVec2(r.min.x, r.max.y - 0.5f), ImVec2(r.max.x, r.max.y - 0.5f),
               col(palette[palette_slot::field_fill]));
}

void show_panel_body(UiApp& app, std::string_view id) {
  // Each panel module draws the ids it knows; a panel without a body says
  // so rather than show another panel's.
  if (id == "info") return show_fallback_panel(app);
  if (id == "layers") return show_layers_panel(app);
  if (id == "swatches") return show_swatches_panel(app);
  if (id == "color") return show_color_panel(app);
  if (id == "gradient") return show_gradient_panel(app);
  if (id == "glyphs") return show_glyphs_panel(app);
  if (id == "table") return show_table_panel(app);
  if (id == "dataMerge") return show_data_merge_panel(app);
  if (id == "conditions") return show_conditions_panel(app);
  if (id == "tags") return show_tags_panel(app);
  if (id == "book") return show_book_panel(app);
  if (id == "library") return show_library_panel(app);
  if (id == "scripts") return show_scripts_panel(app);
  if (id == "hyperlinks") return show_hyperlinks_panel(app);
  if (id == "transitions") return show_transitions_panel(app);
  if (id == "trackChanges") return show_track_changes_panel(app);
  if (id == "media") return show_media_panel(app);
  if (id == "liquid") return show_liquid_panel(app);
  if (id == "states") return show_states_panel(app);
  if (id == "buttons") return show_buttons_panel(app);
  if (id == "articles") return show_articles_panel(app);
  if (id == "bookmarks") return show_bookmarks_panel(app);
  if (id == "notes") return show_notes_panel(app);
  if (show_small_panel_if_known(app, id)) return;
  ui::label_wrapped_colored(localize_text(app.french, "This panel is not available in this version yet"),
                            widget_color(widget_palette(), palette_slot::text_muted));
}

void show_dock_tab_body(UiApp& app) {
  // The document under the start screen is out of sight: as with none open.
  if (start_screen_shown(app) && active_document_index(app)) {
    ui::label_colored(localize_text(app.french, "No document open"),
                      widget_color(widget_palette(), palette_slot::text_muted));
    return;
  }
  if (app.state.dockTab == "layers") return show_layers_panel(app);
  if (app.state.dockTab == "pages") {
    show_pages_panel(app);
  } else if (app.state.dockTab != "layers") {
    return show_properties_panel(app);
  }
  ImGui::Dummy(ImVec2(1, 1));
}

FrameRects show_ui_frame(UiApp& app, canvas::CanvasHost& canvas, const FrameHooks& hooks) {
  FrameRects rects;
  // 1. Clipboard text.
  if (app.pending_clipboard_text) {
    std::string text = std::move(*app.pending_clipboard_text);
    app.pending_clipboard_text.reset();
    if (hooks.set_clipboard)
      hooks.set_clipboard(text);
    else
      ImGui::SetClipboardText(text.c_str());
  }
  // 2. Nothing before the fonts and style are in.
  if (!app.interface_ready) {
    if (hooks.repaint) hooks.repaint();
    return rects;
  }
  rects.drawn = true;
  ui::let_clicks_outside_popups_through();
  watch_edited_links(app, *ImGui::GetCurrentContext(), ImGui::GetTime(), hooks.repaint_after);
  // 3.
  const double started = now_ms();
  // 4.
  const UiPalette palette = current_palette();
  // 5. The start screen over a document leaves out every view of it and
  // every panel that would open over the frame: each would show, and act
  // on, what is out of sight.
  const bool document_hidden = start_screen_shown(app) && active_document_index(app);
  const bool presentation = app.state.screenMode == ScreenMode::Presentation;
  const bool debug = debug_layout();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  FrameRect rest{vp->Pos.x, vp->Pos.y, vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y};
  if (debug) std::cerr << "root start " << rect_text(rest) << "\n";
  // 7.
  if (!presentation) {
    const FrameRect bar{rest.x0, rest.y0, rest.x1, rest.y0 + kAppBarHeight};
    // The bar's menus open below it.
    set_menu_bar_bottom(*ImGui::GetCurrentContext(), bar.y1);
    edge_panel(
        "app_bar", bar, {8, 10, 0, 7}, col(palette[palette_slot::field_fill]), 0,
        [&] {
          if (hooks.app_bar_content) hooks.app_bar_content(app);
        },
        // The band lies along the bar's bottom, under any open menu.
        [&](ImDrawList& list) {
          paint_brand_band(list, ImVec2(bar.x0, bar.y1 - kBrandBandHeight), ImVec2(bar.x1, bar.y1));
        });
    rects.app_bar = bar;
    rest.y0 = bar.y1;
    if (debug) std::cerr << "after app bar " << rect_text(rest) << "\n";
    // Not over the start screen (Home): nothing there for it to act on.
    if (app.state.controlBar && !start_screen_shown(app) && app.state.hiddenPanels == 0) {
      const FrameRect cb{rest.x0, rest.y0, rest.x1, rest.y0 + kControlBarHeight};
      edge_panel("control_bar", cb, {8, 8, 5, 3}, kDeepFill, col(palette[palette_slot::panel_fill]),
                 [&] { show_control_bar_host(app); });
      rects.control_bar = cb;
      rest.y0 = cb.y1;
    }
    const FrameRect sb{rest.x0, rest.y1 - kStatusBarHeight, rest.x1, rest.y1};
    // The top line in the bar's own list: a popup that reaches the bar covers it.
    edge_panel(
        "status_bar", sb, {8, 8, 0, 0}, col(palette[palette_slot::panel_fill]), 0,
        [&] { show_status_bar(app, hooks.repaint_after); },
        [&](ImDrawList& list) {
          list.AddLine(ImVec2(sb.x0, sb.y0 + 0.5f), ImVec2(sb.x1, sb.y0 + 0.5f),
                       col(palette[palette_slot::field_fill]));
        });
    rects.status_bar = sb;
    rest.y1 = sb.y0;
    if (debug) std::cerr << "after status " << rect_text(rest) << "\n";
    if (app.state.hiddenPanels != 1) {
      const float w = tools_column_width(app.state.toolsDoubleColumn);
      const FrameRect tools{rest.x0, rest.y0, rest.x0 + w, rest.y1};
      edge_panel("tools", tools, {}, col(palette[palette_slot::panel_fill]), kDeepFill,
                 [&] { tools_column_content(app, w); });
      rects.tools = tools;
      rest.x0 = tools.x1;
      if (debug)
        std::cerr << "tools panel rect " << rect_text(tools) << " (wanted width " << w << "); remaining "
                  << rect_text(rest) << "\n";
    }
    if (app.state.hiddenPanels == 0) {
      ImGuiContext& ctx = *ImGui::GetCurrentContext();
      if (app.state.dockExpanded) {
        const ImGuiID key = ui::global_id("dock");
        float width =
            std::clamp(remembered_dock_width(ctx).value_or(kDockFirstWidth), kDockMinWidth, kDockMaxWidth);
        const FrameRect dock{rest.x1 - width, rest.y0, rest.x1, rest.y1};
        edge_panel("dock", dock, {}, col(palette[palette_slot::panel_fill]), 0, [&] {
          show_dock_body(app);
          // The left edge drags the width.
          ImGui::SetCursorScreenPos(ImVec2(dock.x0, dock.y0));
          ImGui::InvisibleButton("dock_resize", ImVec2(4, std::max(dock.height(), 1.0f)));
          if (ImGui::IsItemHovered() || ImGui::IsItemActive())
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
          if (ImGui::IsItemActive())
            width = std::clamp(width - ImGui::GetIO().MouseDelta.x, kDockMinWidth, kDockMaxWidth);
        });
        ui::memory_insert_temp(ctx, key, width);
        rects.dock = dock;
        rest.x1 = dock.x0;
      }
      if (!document_hidden) {
        const FrameRect icons{rest.x1 - kIconColumnWidth, rest.y0, rest.x1, rest.y1};
        edge_panel("icon_column", icons, {}, col(palette[palette_slot::panel_fill]), 0,
                   [&] { show_icon_column(app); });
        rects.icon_column = icons;
        rest.x1 = icons.x0;
      }
    }
  }
  // 8. The central panel.
  {
    ImGui::SetNextWindowPos(ImVec2(rest.x0, rest.y0));
    ImGui::SetNextWindowSize(ImVec2(std::max(rest.width(), 1.0f), std::max(rest.height(), 1.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kCentralFill);
    if (ImGui::Begin("central_panel", nullptr, kEdgeFlags))
      show_central_area(app, canvas, presentation, col(palette[palette_slot::field_fill]));
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    rects.central = rest;
  }
  // 9. The second window.
  if (app.second_window && !presentation && active_document_index(app) && !document_hidden) {
    if (auto r = show_second_window(app, canvas, kCentralFill))
      rects.second_window = FrameRect{r->x0, r->y0, r->x1, r->y1};
  }
  if (app.active_pane != app.current_pane) canvas::switch_canvas_pane(app, canvas, app.active_pane);
  // 10. Windows above the panels.
  // They wait, as they were, until a document shows again; over the start
  // screen with none open (a panel kept from the last session) too.
  if (!start_screen_shown(app)) {
    rects.flyout = show_panel_flyout(app, vp->Pos.x + vp->Size.x);
    show_floating_panels(app, rects);
  }
  if (hooks.windows_above) hooks.windows_above(app);
  if (!document_hidden) show_story_editor(app);
  show_quick_apply(app, [](std::string_view shortcut) { return shortcut_display_text(shortcut); });
  show_open_dialog(app);
  show_close_prompt(app);
  show_about_modal(app);
  show_indesign_guide(app);
  // A click on a panel leaves the typing where it was.
  canvas::return_keys_to_canvas(*ImGui::GetCurrentContext());
  // 11. Web addresses.
  if (!app.state.pendingUrls.empty())
    open_pending_urls(app, hooks.open_url ? hooks.open_url : UrlOpener(open_url_detached));
  // 12.
  app.last_frame_ms = now_ms() - started;
  return rects;
}

}  // namespace pm::frame
