#include "ui/menus/quick_apply.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>

#include "doc/document.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "fonts/text.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/rtl/rtl_text.h"
#include "ui/rtl/rtl_widgets.h"
#include "ui/state/action_table.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

// Lower case for matching: most names are ASCII, which needs no ICU.
std::string match_lower(std::string_view s) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  return fonttext::lower(s);
}

class Matcher {
 public:
  explicit Matcher(std::string_view query) : query_(match_lower(query)) {}
  bool empty_query() const { return query_.empty(); }
  bool matches(std::string_view text) const {
    return query_.empty() || match_lower(text).find(query_) != std::string::npos;
  }

 private:
  std::string query_;
};

json::Value style_arguments(const std::string& name) {
  json::Object args;
  args.emplace("name", json::Value(name));
  return json::Value(std::move(args));
}

template <class StyleList>
void add_styles(std::vector<QuickApplyEntry>& out, const StyleList& styles, const Matcher& m,
                std::string_view command, std::string_view kind) {
  for (const auto& style : styles) {
    if (out.size() >= kQuickApplyMaxRows) return;
    if (style.name.starts_with('[') || !m.matches(style.name)) continue;
    out.push_back(
        {style.name, std::string(command), std::nullopt, style_arguments(style.name), std::string(kind)});
  }
}

std::optional<std::string> shortcut_text(std::optional<std::string_view> s) {
  if (!s) return std::nullopt;
  return std::string(*s);
}

}  // namespace

std::vector<QuickApplyEntry> quick_apply_matches(const QuickApplySources& sources, std::string_view query) {
  const Matcher m(query);
  std::vector<QuickApplyEntry> out;
  if (sources.styles && !m.empty_query()) {
    add_styles(out, sources.styles->paragraph, m, "style.paragraph.apply", "Paragraph Style");
    add_styles(out, sources.styles->character, m, "style.character.apply", "Character Style");
    add_styles(out, sources.styles->object, m, "style.object.apply", "Object Style");
  }
  for (const CommandSpec& c : sources.commands) {
    if (out.size() >= kQuickApplyMaxRows) return out;
    if (!c.shortcut && c.menu.empty()) continue;
    if (!m.matches(c.title) && !m.matches(c.id)) continue;
    out.push_back({std::string(c.title), std::string(c.id), shortcut_text(c.shortcut),
                   json::Value(json::Object{}), ""});
  }
  for (const UiActionInfo& a : sources.actions) {
    if (out.size() >= kQuickApplyMaxRows) return out;
    if (!m.matches(a.title) && !m.matches(a.id)) continue;
    out.push_back({std::string(a.title), std::string(a.id), shortcut_text(a.shortcut),
                   json::Value(json::Object{}), ""});
  }
  return out;
}

std::vector<QuickApplyEntry> quick_apply_matches(const UiApp& app, std::string_view query) {
  QuickApplySources sources;
  if (std::optional<std::size_t> active = active_document_index(app))
    sources.styles = app.engine.docs[*active].document->styles.get();
  sources.commands = app.engine.commands;
  sources.actions = ui_action_table();
  return quick_apply_matches(sources, query);
}

namespace {

constexpr float kRowWidth = 460;
constexpr float kRowHeight = 22;
constexpr float kBodyWidth = 480;
constexpr float kRowsMaxHeight = 340;

// A style's name is the user's: laid out right to left where needed, never
// translated. Command titles and kinds are interface texts.
ui::GalleyRef row_text(std::string_view text, bool users_name, ImU32 color) {
  if (!users_name) return widget::label_galley(text, 13, "", color);
  ui::TextFormat format;
  format.size = 13;
  format.color = color;
  return ui::layout_rtl_text(*ImGui::GetCurrentContext(), ui::LayoutJob::single(text, format));
}

}  // namespace

void show_quick_apply_rows(std::span<const QuickApplyEntry> entries, std::optional<QuickApplyChoice>& chosen,
                           bool enter_pressed, const ShortcutDisplay& shortcut_display) {
  const UiPalette p = widget_palette();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuickApplyEntry& e = entries[i];
    ImGui::PushID(static_cast<int>(i));
    const ui::Response r = widget::allocate(ImVec2(kRowWidth, kRowHeight), widget::auto_id("row"), true);
    ImGui::PopID();
    if (r.clicked || (i == 0 && enter_pressed)) chosen = QuickApplyChoice{e.id, e.args};
    if (!ImGui::IsItemVisible()) continue;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (r.hovered || r.active)
      ui::painter_add_rect(list, r.min, r.max, 2, widget_color(p, palette_slot::hover_fill));
    const float cy = (r.min.y + r.max.y) / 2;
    const ui::GalleyRef label = row_text(e.title, !e.kind.empty(), widget_color(p, palette_slot::text));
    widget::paint_galley_at(list, *label, ImVec2(r.min.x + 6, cy), 0, 0.5f);
    std::string right;
    if (e.shortcut)
      right = shortcut_display ? shortcut_display(*e.shortcut) : *e.shortcut;
    else
      right = e.kind;
    if (!right.empty()) {
      const ui::GalleyRef g = widget::label_galley(right, 11, "", widget_color(p, palette_slot::text_muted));
      widget::paint_galley_at(list, *g, ImVec2(r.max.x - 6, cy), 1, 0.5f);
    }
  }
}

void show_quick_apply_results(std::span<const QuickApplyEntry> entries, std::optional<QuickApplyChoice>& pick,
                              const ShortcutDisplay& shortcut_display) {
  const bool enter = widget::key_pressed(ImGuiKey_Enter) || widget::key_pressed(ImGuiKey_KeyPadEnter);
  show_quick_apply_rows(entries, pick, enter, shortcut_display);
}

void show_quick_apply_body(std::string& query, const UiApp& app, bool french,
                           std::optional<QuickApplyChoice>& chosen, bool& close,
                           const ShortcutDisplay& shortcut_display) {
  const bool escape = widget::key_pressed(ImGuiKey_Escape);

  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(kBodyWidth, 0));
  const ui::WidgetText hint =
      ui::rtl_widget_text_from_str(localize_text(french, "Search styles and commands…"));
  const std::string hint_text(hint.is_galley() ? localize_text(french, "Search styles and commands…")
                                               : hint.text());
  ImGui::SetNextItemWidth(kBodyWidth);
  // Typing always goes to the field while the palette is open.
  const ImGuiID edit_id = ImGui::GetID("##quick_apply_query");
  if (ImGui::GetActiveID() != edit_id) ImGui::SetKeyboardFocusHere();
  ImGui::InputTextWithHint("##quick_apply_query", hint_text.c_str(), &query);

  const std::vector<QuickApplyEntry> entries = quick_apply_matches(app, query);
  if (!entries.empty()) {
    const float rows = static_cast<float>(entries.size()) * (kRowHeight + ImGui::GetStyle().ItemSpacing.y);
    ImGui::BeginChild("##quick_apply_rows", ImVec2(kBodyWidth, std::min(rows, kRowsMaxHeight)));
    show_quick_apply_results(entries, chosen, shortcut_display);
    ImGui::EndChild();
  }
  ImGui::EndGroup();
  if (escape) close = true;
}

void show_quick_apply(UiApp& app, const ShortcutDisplay& shortcut_display) {
  if (!app.palette_query) return;
  std::string working = *app.palette_query;
  std::optional<QuickApplyChoice> chosen;
  bool close = false;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + viewport->WorkSize.x / 2, viewport->WorkPos.y + 80),
                          ImGuiCond_Always, ImVec2(0.5f, 0));
  const float width = kBodyWidth + 2 * ImGui::GetStyle().WindowPadding.x;
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoCollapse;
  if (ImGui::Begin("palette", nullptr, flags))
    show_quick_apply_body(working, app, app.french, chosen, close, shortcut_display);
  ImGui::End();
  if (chosen || close)
    app.palette_query.reset();
  else
    app.palette_query = std::move(working);
  // Over the start screen the document under it is out of sight: only what
  // acts elsewhere runs (the search box opens this list there too).
  if (chosen && entry_allowed_over_start_screen(app, chosen->command_id))
    (void)run_ui_command(app, chosen->command_id, std::move(chosen->arguments));
}

}  // namespace pm
