#include "ui/bars/status_bar.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/bars/popup_menus.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui/shared/panel_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/shared/pickers.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr float kTextSize = 10.5f;
constexpr float kMessageSize = 12.5f;

// Items sit side by side, each centred in the bar's height.
class BarRow {
 public:
  BarRow() : top_(ImGui::GetCursorPosY()), height_(std::max(ImGui::GetContentRegionAvail().y, 0.0f)) {}
  // Places the next item, `h` points high, after the previous one.
  void next(float h) {
    if (!first_) ImGui::SameLine();
    first_ = false;
    ImGui::SetCursorPosY(top_ + std::max((height_ - h) / 2, 0.0f));
  }
  void space(float w) {
    next(0);
    ImGui::Dummy(ImVec2(w, 0));
  }

 private:
  float top_;
  float height_;
  bool first_ = true;
};

void bar_label(BarRow& row, std::string_view text, std::optional<ImU32> color, float size = kTextSize) {
  ui::RichText rich;
  rich.text = std::string(text);
  rich.size = size;
  rich.color = color;
  row.next(size);
  ui::rtl_label_rich_text(rich);
}

// `text` whole when it fits `width` points, else cut at a character and
// ended with "…". A right-to-left text is left whole: its cut end would not
// be its last characters.
std::string fit_to_width(std::string_view text, const ui::TextFormat& format, float width) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ui::GalleyRef whole = ui::ctx_layout_text(ctx, text, format);
  if (whole->size().x <= width || whole->rows.size() != 1 || ui::is_rtl_text(text)) return std::string(text);
  const float room = width - ui::ctx_layout_text(ctx, "\u2026", format)->size().x;
  std::size_t cut = 0;
  for (const ui::GalleyGlyph& g : whole->rows.front().glyphs) {
    if (g.pos.x - whole->min.x + g.advance > room) break;
    cut = std::max<std::size_t>(cut, g.byte + 1);
  }
  cut = std::min(cut, text.size());
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  std::string_view kept = text.substr(0, cut);
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  return cat(kept, "\u2026");
}

constexpr const char* kReportsPopup = "##document_reports";

std::size_t warning_count(std::span<const DocumentReport> reports) {
  std::size_t n = 0;
  for (const DocumentReport& r : reports) n += r.warnings.size();
  return n;
}

// The status message is what the user must read: full-strength text at
// the bar's largest size. A click on it opens the document's list.
void status_message_label(BarRow& row, const UiApp& app, const StatusBarColors& colors,
                          std::optional<ImVec2>* at = nullptr) {
  if (app.status_message.empty()) return;
  // Translated before it is fitted, so that the cut and its "…" fall in the
  // text the bar shows; drawn as it stands from then on.
  const std::string message = status_message_in_language(app.french, app.status_message);
  const std::string shown = shown_status_message(message);
  const VerbatimTexts as_translated;
  {
    // Cut to the bar's end with "…", never past the window's edge; the
    // tooltip below reads it whole.
    ui::RichText rich;
    rich.size = kMessageSize;
    rich.color = colors.text;
    row.next(kMessageSize);
    rich.text = fit_to_width(shown, ui::rich_text_format(rich), ImGui::GetContentRegionAvail().x);
    ui::rtl_label_rich_text(rich);
  }
  if (at && !*at) *at = ImGui::GetItemRectMin();
  const bool listed = !active_document_reports(app).empty();
  // A message wider than the bar (an import's list of what it left out)
  // reads whole in a tooltip over it, or in the list the click opens.
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
    const std::string whole = status_message_tooltip(message);
    ImGui::TextUnformatted(whole.c_str());
    if (listed) {
      const std::string hint(localize_text(app.french, "Click for the full list"));
      ImGui::TextDisabled("%s", hint.c_str());
    }
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
    if (listed && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) ImGui::OpenPopup(kReportsPopup);
  }
}

// A kept notice's colour: it is not the message of the moment.
constexpr ImU32 kKeptNoticeColor = IM_COL32(240, 184, 72, 255);

// The notices kept until read, before the message: the oldest, cut to half
// the bar while a message shows beside it, with how many more wait; the
// hover reads them whole, and a click on it marks the oldest read.
void kept_notices_label(BarRow& row, UiApp& app) {
  if (app.kept_notices.empty()) return;
  const auto in_language = [&](const KeptNotice& notice) {
    return localize_format(app.french, notice.text, notice.values);
  };
  std::string shown = shown_status_message(in_language(app.kept_notices.front()));
  if (app.kept_notices.size() > 1) shown = cat(shown, " (+", app.kept_notices.size() - 1, ")");
  const VerbatimTexts as_translated;
  ui::RichText rich;
  rich.size = kMessageSize;
  rich.color = kKeptNoticeColor;
  row.next(kMessageSize);
  const float room = ImGui::GetContentRegionAvail().x * (app.status_message.empty() ? 1.0f : 0.5f);
  rich.text = fit_to_width(shown, ui::rich_text_format(rich), room);
  ui::rtl_label_rich_text(rich);
  props::note_control("status_kept_notice");  // where tests driving the pointer find it
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
    for (const KeptNotice& notice : app.kept_notices) {
      const std::string whole = status_message_tooltip(in_language(notice));
      ImGui::TextUnformatted(whole.c_str());
    }
    const std::string hint(localize_text(app.french, "Click to dismiss"));
    ImGui::TextDisabled("%s", hint.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) app.kept_notices.erase(app.kept_notices.begin());
  }
  row.space(12);
}

// "3 warnings ▾" while the active document's last openings and exports left
// something out; a click opens their list. Kept across tab switches, when
// the status message has long moved on.
void warnings_button(BarRow& row, const UiApp& app, std::optional<ImVec2>& at) {
  const std::size_t count = warning_count(active_document_reports(app));
  if (count == 0) return;
  widget::ScopedFont font("", kTextSize);
  row.next(ImGui::GetFrameHeight());
  ui::Response button;
  {
    const VerbatimTexts verbatim;  // counted in the interface's language here
    button = ui::button(status_warning_label(count, app.french) + "##warnings");
  }
  props::note_control("status_warnings");  // where tests driving the pointer find it
  if (button.clicked) ImGui::OpenPopup(kReportsPopup);
  at = button.min;
  row.space(12);
}

}  // namespace

void show_document_reports(const UiApp& app) {
  const std::span<const DocumentReport> reports = active_document_reports(app);
  const UiPalette p = widget_palette();
  const VerbatimTexts verbatim;  // kept in the interface's language
  for (std::size_t i = reports.size(); i-- > 0;) {
    const DocumentReport& r = reports[i];
    if (i + 1 != reports.size()) ImGui::Separator();
    ui::label_wrapped_colored(r.said, widget_color(p, palette_slot::text_strong));
    for (const std::string& w : r.warnings) {
      ImGui::Indent(10);
      ui::label_wrapped(w);
      ImGui::Unindent(10);
    }
  }
}

namespace {

// The list opens above the bar, as wide as the window lets it up to about
// 90 characters and at most 60 % of its height (it scrolls beyond).
void document_reports_popup(const UiApp& app, ImVec2 anchor) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float width = std::max(std::min(ImGui::GetFontSize() * 45, vp->Size.x - 20), 120.0f);
  ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, std::max(vp->Size.y * 0.6f, 80.0f)));
  if (ImGui::BeginPopup(kReportsPopup)) {
    ui::keep_popup_inside_window();
    ImGui::PushTextWrapPos(0.0f);
    show_document_reports(app);
    ImGui::PopTextWrapPos();
    ImGui::EndPopup();
  }
}

std::size_t page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& spread : doc.spreads) n += spread->pages.size();
  return n;
}

}  // namespace

StatusNavigation status_navigation(std::size_t current, std::size_t count) {
  StatusNavigation nav;
  nav.first = 0;
  nav.previous = current == 0 ? 0 : current - 1;
  nav.next = std::min(current + 1, count - 1);
  nav.last = count - 1;
  return nav;
}

std::string status_zoom_label(double zoom_factor) {
  double percent = zoom_factor * 100;
  if (!std::isfinite(percent)) percent = 100;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", percent);
  return cat(buf, "% ▾");
}

std::string status_error_label(std::size_t count, bool french) {
  if (count == 0) return cat(localize_text(french, "No errors"), " ▾");
  // Localized as a count, so that French gets its own plural rule.
  const std::string english = cat(count, count == 1 ? " error" : " errors");
  return cat(localize_text(french, english), " ▾");
}

std::string status_warning_label(std::size_t count, bool french) {
  const std::string english = cat(count, count == 1 ? " warning" : " warnings");
  return cat(localize_counted(french, english), " ▾");
}

StatusBarRequest show_status_bar_content(UiApp& app, const StatusBarColors& colors,
                                         const StatusBarInputs& inputs) {
  StatusBarRequest request;
  BarRow row;
  const std::optional<std::size_t> active = active_document_index(app);
  // Over the start screen (Home) the document's zoom and pages are out of view.
  if (!active || start_screen_shown(app)) {
    kept_notices_label(row, app);
    status_message_label(row, app, colors);
    return request;
  }
  const bool french = app.french;
  const DocSlot& slot = app.engine.docs[*active];
  ImDrawList& list = *ImGui::GetWindowDrawList();

  // Zoom.
  double zoom = 1;
  if (auto it = app.canvas_views.find(slot.uid); it != app.canvas_views.end()) zoom = it->second.zoom;
  {
    widget::ScopedFont font("", kTextSize);
    row.next(ImGui::GetFrameHeight());
    ui::Response zoom_button;
    {
      const VerbatimTexts verbatim;
      zoom_button = ui::button(status_zoom_label(zoom) + "##zoom");
    }
    if (zoom_button.clicked) ImGui::OpenPopup("##zoom_menu");
    // The list opens above the bar, at least as wide as the button and its
    // longest entry ("1600%"), never over the zoom field.
    ImGui::SetNextWindowPos(ImVec2(zoom_button.min.x, zoom_button.min.y - 2), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::max(zoom_button.max.x - zoom_button.min.x, 90.0f), 0),
                                        ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup("##zoom_menu")) {
      show_zoom_menu(app);
      ImGui::EndPopup();
    }
  }
  row.space(8);

  const std::size_t count = page_count(*slot.document);
  const std::size_t current = inputs.current_page.value_or(0);
  const StatusNavigation nav = status_navigation(current, count);
  auto nav_button = [&](const char* icon, const char* hover, std::size_t target) {
    row.next(14);
    // Hover texts are translated by the toolkit's text hook.
    if (icon_button(icon, 14, false, hover).clicked) request.go_to_page = target;
  };
  nav_button("first", "First Spread", nav.first);
  nav_button("prev", "Previous Spread", nav.previous);

  // Page field.
  {
    const std::string label = page_label(app.engine, current);
    row.next(14);
    const ui::Response r = widget::allocate(ImVec2(80, 14), widget::auto_id("##page_field"), true);
    if (ImGui::IsItemVisible()) {
      ui::painter_add_rect(list, r.min, r.max, 0, colors.field_fill, colors.field_border);
      ui::TextFormat format;
      format.size = kTextSize;
      format.color = colors.text;
      const float cy = (r.min.y + r.max.y) / 2;
      // The document's own label, drawn as it is.
      const ui::GalleyRef text = ui::ctx_layout_text(*ImGui::GetCurrentContext(), label, format);
      widget::paint_galley_at(list, *text, ImVec2(r.min.x + 5, cy), 0, 0.5f);
      const ui::GalleyRef arrow = ui::ctx_layout_text(*ImGui::GetCurrentContext(), "▾", format);
      widget::paint_galley_at(list, *arrow, ImVec2(r.max.x - 5, cy), 1, 0.5f);
    }
    if (r.clicked) ImGui::OpenPopup("##page_list_popup");
    ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y), ImGuiCond_Appearing);
    if (ImGui::BeginPopup("##page_list_popup")) {
      show_page_jump_list(app, count);
      ImGui::EndPopup();
    }
  }

  nav_button("next", "Next Spread", nav.next);
  nav_button("last", "Last Spread", nav.last);
  row.space(12);

  // The preflight profile is a fixed text, translated by the text hook.
  bar_label(row, "[Basic] (working) ▾", std::nullopt);
  row.space(8);

  row.next(9);
  const ui::Response dot = widget::allocate(ImVec2(9, 9), 0, false);
  ui::painter_circle_filled(list, ImVec2((dot.min.x + dot.max.x) / 2, (dot.min.y + dot.max.y) / 2), 4,
                            inputs.error_count > 0 ? kStatusErrorDot : kStatusCleanDot);
  {
    // Already in the interface language.
    const VerbatimTexts verbatim;
    bar_label(row, status_error_label(inputs.error_count, french), std::nullopt);
  }
  // "1 error ▾": a click shows the findings in the Preflight panel.
  props::note_control("status_errors");  // where tests driving the pointer find it
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) open_preflight_panel(app);
  row.space(12);

  std::optional<ImVec2> reports_at;  // where the list opens above the bar
  warnings_button(row, app, reports_at);
  kept_notices_label(row, app);
  status_message_label(row, app, colors, &reports_at);
  if (reports_at) document_reports_popup(app, ImVec2(reports_at->x, reports_at->y - 2));
  return request;
}

namespace {

// The message's first `limit` bytes, never half a character, with "…" when
// anything was left out.
std::string cut_message(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  text.resize(utf8::floor_char_boundary(text, limit));
  return cat(text, "\u2026");
}

}  // namespace

std::string shown_status_message(std::string_view message) {
  // One line of what fits a bar: laying out megabytes of text (a message
  // quoting a whole file) would take the frame seconds. Each line of a
  // message of several is read, one after the other.
  constexpr std::size_t kShown = 400;
  std::string joined;
  for (std::size_t at = 0; at <= message.size() && joined.size() <= kShown;) {
    const std::size_t end = std::min(message.find('\n', at), message.size());
    std::string_view line = message.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) {
      if (!joined.empty()) joined += " \u00b7 ";
      joined += line.substr(0, kShown + 1);
    }
    at = end + 1;
  }
  return cut_message(std::move(joined), kShown);
}

namespace {
// What the bar's hover shows of a message, in bytes.
constexpr std::size_t kWhole = 4000;
}  // namespace

std::string status_message_tooltip(std::string_view message) {
  return cut_message(std::string(message.substr(0, kWhole + 1)), kWhole);
}

std::string status_message_in_language(bool french, std::string_view message) {
  // Only the lines the bar and its hover can show, each translated whole: a
  // message of megabytes (one quoting a file) is neither copied nor
  // translated whole at every frame. A line longer than the hover shows is
  // no text of the catalogue; it stands as it is.
  constexpr std::size_t kRead = kWhole + 1;
  std::string out;
  for (std::size_t at = 0; at <= message.size() && out.size() <= kRead;) {
    const std::string_view ahead = message.substr(at, kRead + 1);
    const std::size_t lf = ahead.find('\n');
    if (at > 0) out.push_back('\n');
    if (lf == std::string_view::npos && ahead.size() > kRead) {
      out += ahead;
      break;
    }
    const std::size_t end = lf == std::string_view::npos ? message.size() : at + lf;
    out += localize_text(french, message.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace pm
