#include "ui/panels/panel_common.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm::interactive {

ImU32 hint_color() {
  if (ImGuiContext* ctx = ImGui::GetCurrentContext())
    if (std::optional<UiPalette> p = ui::ui_palette(*ctx))
      return ui::palette_color(*p, palette_slot::text_muted);
  return IM_COL32(154, 163, 165, 255);
}

ImU32 strong_color() { return widget_color(widget_palette(), palette_slot::text_strong); }

void hint_label(std::string_view text, float size) {
  const widget::ScopedFont font("", size);
  ui::label_wrapped_colored(text, hint_color());
}

void strong_label_verbatim(std::string_view text) {
  const VerbatimTexts verbatim;
  ui::label_colored(text, strong_color());
}

const DocSlot* active_doc_slot(const UiApp& app) {
  const std::optional<std::size_t> i = active_document_index(app);
  return i ? &app.engine.docs[*i] : nullptr;
}

bool has_selected_items(const UiApp& app) {
  const DocSlot* slot = active_doc_slot(app);
  return slot != nullptr && !slot->selection.items.empty();
}

json::Array query_array(UiApp& app, std::string_view id) {
  CommandResult r = run_command(app.engine, id, json::Object{});
  if (r && r->is_array()) return std::move(r->as_array());
  return {};
}

std::shared_ptr<const CachedList> cached_query_array(UiApp& app, std::string_view id, std::string_view key) {
  const DocSlot* slot = active_doc_slot(app);
  if (slot == nullptr) return nullptr;
  std::shared_ptr<CachedList> cache =
      ui::memory_shared<CachedList>(*ImGui::GetCurrentContext(), ui::global_id(key));
  if (cache->snapshot == slot->document.get() && cache->uid == slot->uid && cache->revision == slot->revision)
    return cache;
  auto fresh = std::make_shared<CachedList>();
  fresh->uid = slot->uid;
  fresh->revision = slot->revision;
  fresh->snapshot = slot->document.get();
  CommandResult r = run_command(app.engine, id, json::Object{});
  fresh->ok = r.has_value();
  if (r && r->is_array()) fresh->items = std::move(r->as_array());
  *cache = std::move(*fresh);
  return cache;
}

json::Value panel_args(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.insert_or_assign(std::string(k), v);
  return o;
}

void same_line_right_for_small_buttons(std::initializer_list<std::string_view> texts) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float width = 0;
  for (std::string_view t : texts) {
    if (width > 0) width += style.ItemSpacing.x;
    width += ImGui::CalcTextSize(ui::widget_display_text(t).c_str()).x + 2 * style.FramePadding.x;
  }
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(std::max(right - width, ImGui::GetCursorPosX()));
}

json::Value member_or_null(const json::Value& v, std::string_view key) {
  if (!v.is_object()) return json::Value();
  const json::Value* m = v.find(key);
  return m ? *m : json::Value();
}

std::string string_member(const json::Value& v, std::string_view key) {
  if (!v.is_object()) return {};
  const json::Value* m = v.find(key);
  return m && m->is_string() ? m->as_string() : std::string();
}

std::optional<std::uint64_t> index_member(const json::Value& v, std::string_view key) {
  if (!v.is_object()) return std::nullopt;
  const json::Value* m = v.find(key);
  if (m == nullptr) return std::nullopt;
  if (m->kind() == json::Kind::U64) return m->as_u64();
  if (m->kind() == json::Kind::F64) {
    const double d = m->as_f64();
    if (d >= 0 && d < 1.8e19 && std::floor(d) == d) return std::uint64_t(d);
  }
  return std::nullopt;
}

std::optional<PageSpot> locate_page(const Document& doc, std::size_t page) {
  std::size_t before = 0;
  for (std::size_t i = 0; i < doc.spreads.size(); ++i) {
    const std::size_t n = doc.spreads[i] ? doc.spreads[i]->pages.size() : 0;
    if (page < before + n) return PageSpot{page, i, page - before};
    before += n;
  }
  return std::nullopt;
}

namespace {

template <class T, class Draw>
std::optional<T> edit_then_commit(const char* label, T stored, Draw&& draw) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID id = ImGui::GetID(label);
  T value = ui::memory_get_temp<T>(ctx, id).value_or(stored);
  draw(&value);
  const bool finished = ImGui::IsItemDeactivatedAfterEdit();
  if (ImGui::IsItemActive())
    ui::memory_insert_temp(ctx, id, value);
  else
    ui::memory_remove_temp(ctx, id);
  if (finished) return value;
  return std::nullopt;
}

}  // namespace

std::optional<float> drag_float_committed(const char* label, float stored, float speed, float min, float max,
                                          const char* format) {
  return edit_then_commit<float>(label, stored, [&](float* v) {
    ImGui::DragFloat(label, v, speed, min, max, format, ImGuiSliderFlags_AlwaysClamp);
  });
}

std::optional<int> drag_int_committed(const char* label, int stored, float speed, int min, int max,
                                      const char* format) {
  return edit_then_commit<int>(label, stored, [&](int* v) {
    ImGui::DragInt(label, v, speed, min, max, format, ImGuiSliderFlags_AlwaysClamp);
  });
}

}  // namespace pm::interactive
