#include "ui/dialogs/styles/style_list_editors.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <atomic>
#include <utility>

#include "base/strings.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/styles/paragraph_style_options.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/style_names.h"

namespace pm {

namespace {

std::atomic<std::size_t> g_grep_row_checks{0};

// The gap between the controls of a row: tight enough that the French
// labels leave the row's "×" inside the page.
constexpr float kRowGap = 4;

struct GrepRowMemo {
  bool checked = false;
  std::string text;
  bool invalid = false;
};

const json::Value* sle_member(const json::Value& entry, std::string_view key) {
  return entry.is_object() ? entry.find(key) : nullptr;
}

void sle_set(json::Value& entry, std::string_view key, json::Value value) {
  if (!entry.is_object()) entry = json::Object{};
  entry.as_object().insert_or_assign(std::string(key), std::move(value));
}

// A non-negative whole member, else 1; shown within 1 to 999.
int sle_count(const json::Value& entry, std::string_view key) {
  const json::Value* v = sle_member(entry, key);
  if (!v || !v->is_integer() || v->kind() == json::Kind::I64) return 1;
  return static_cast<int>(std::clamp<std::uint64_t>(v->as_u64(), 1, 999));
}

std::string sle_language(const UiApp& app) { return app.french ? "fr" : ""; }

void sle_style_combo(const json::Value& entry, const std::vector<std::string>& names, const UiApp& app,
                     std::string_view salt, std::size_t index, float width, std::string_view not_text,
                     json::Value& target, bool& changed) {
  const json::Value* style = sle_member(entry, "style");
  const std::string current = style && style->is_string() ? style->as_string() : std::string(not_text);
  const std::string face(localize_style_name(sle_language(app), current));
  ImGui::SetNextItemWidth(width);
  const std::string id = cat("##", salt, index);
  if (ImGui::BeginCombo(id.c_str(), face.c_str())) {
    row_character_style_choices(app, names, current, target, changed);
    ImGui::EndCombo();
  }
}

bool sle_remove_button(std::size_t index, std::string_view salt) {
  const VerbatimTexts verbatim;
  return ui::small_button(cat("\u00d7##", salt, "_rm", index)).clicked;
}

bool sle_count_drag(json::Value& entry, std::string_view key, std::string_view salt, std::size_t index) {
  int count = sle_count(entry, key);
  ImGui::SetNextItemWidth(50);
  const std::string id = cat("##", salt, index);
  if (!ImGui::DragInt(id.c_str(), &count, 0.2f, 1, 999, "%d", ImGuiSliderFlags_AlwaysClamp)) return false;
  sle_set(entry, key, json::Value(static_cast<std::uint64_t>(std::clamp(count, 1, 999))));
  return true;
}

using RowFn = void (*)(json::Value&, std::size_t, const std::vector<std::string>&, const UiApp&, bool&,
                       std::optional<std::size_t>&);

void sle_editor(const StyleListEditorInput& in, std::string_view heading, std::string_view field,
                std::string_view add_label, RowFn row, json::Value (*fresh)(std::string)) {
  dialog_heading(in.app, heading);
  const std::string member(field.substr(2));
  const json::Value* stored = in.fields.is_object() ? in.fields.find(field) : nullptr;
  const json::Value* own = in.para.is_object() ? in.para.find(member) : nullptr;
  const json::Value* list = stored ? stored : own;
  json::Array entries = list && list->is_array() ? list->as_array() : json::Array{};
  bool changed = false;
  std::optional<std::size_t> removal;
  ImGui::PushID(field.data(), field.data() + field.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    row(entries[i], i, in.character_styles, in.app, changed, removal);
  if (removal && *removal < entries.size()) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*removal));
    changed = true;
  }
  {
    const VerbatimTexts verbatim;
    if (ui::button(cat(dialog_text(in.app, add_label), "##add")).clicked) {
      entries.push_back(fresh(in.character_styles.size() >= 2 ? in.character_styles[1] : std::string()));
      changed = true;
    }
  }
  ImGui::PopID();
  if (changed) set_dialog_field(in.fields, field, json::Value(std::move(entries)));
}

json::Value fresh_nested(std::string style) {
  json::Object until;
  until.insert_or_assign("kind", "words");
  json::Object o;
  o.insert_or_assign("style", std::move(style));
  o.insert_or_assign("through", true);
  o.insert_or_assign("count", std::uint64_t{1});
  o.insert_or_assign("until", json::Value(std::move(until)));
  return json::Value(std::move(o));
}

json::Value fresh_line(std::string style) {
  json::Object o;
  o.insert_or_assign("style", std::move(style));
  o.insert_or_assign("lines", std::uint64_t{1});
  return json::Value(std::move(o));
}

json::Value fresh_grep(std::string style) {
  json::Object o;
  o.insert_or_assign("style", std::move(style));
  o.insert_or_assign("pattern", "\\d+");
  return json::Value(std::move(o));
}

}  // namespace

bool grep_row_pattern_invalid(unsigned row, std::string_view pattern) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) {
    ++g_grep_row_checks;
    return grep_pattern_is_invalid(pattern);
  }
  auto memo = ui::memory_shared<GrepRowMemo>(*ctx, ui::ahash_str_seeded(row, "grep_row_check"));
  if (!memo->checked || memo->text != pattern) {
    ++g_grep_row_checks;
    memo->checked = true;
    memo->text = std::string(pattern);
    memo->invalid = grep_pattern_is_invalid(pattern);
  }
  return memo->invalid;
}

std::size_t grep_row_pattern_checks() { return g_grep_row_checks.load(); }

void nested_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                      const UiApp& app, bool& changed, std::optional<std::size_t>& removal) {
  ImGui::PushID(static_cast<int>(index));
  sle_style_combo(entry, names, app, "ns_style", index, 110, "[None]", entry, changed);
  ImGui::SameLine(0, kRowGap);
  const json::Value* through = sle_member(entry, "through");
  const bool is_through = !through || !through->is_bool() || through->as_bool();
  ImGui::SetNextItemWidth(70);
  const std::string thr_face(dialog_text(app, is_through ? "through" : "up to"));
  if (ImGui::BeginCombo(cat("##ns_thr", index).c_str(), thr_face.c_str())) {
    nested_through_choices(app, is_through, entry, changed);
    ImGui::EndCombo();
  }
  ImGui::SameLine(0, kRowGap);
  if (sle_count_drag(entry, "count", "ns_count", index)) changed = true;
  ImGui::SameLine(0, kRowGap);
  const json::Value* until = sle_member(entry, "until");
  const json::Value* kind = until ? sle_member(*until, "kind") : nullptr;
  const std::string current = kind && kind->is_string() ? kind->as_string() : std::string("words");
  ImGui::SetNextItemWidth(100);
  const std::string kind_face(dialog_text(app, current));
  if (ImGui::BeginCombo(cat("##ns_until", index).c_str(), kind_face.c_str())) {
    nested_until_choices(app, current, entry, changed);
    ImGui::EndCombo();
  }
  if (current == "chars") {
    ImGui::SameLine(0, kRowGap);
    const json::Value* chars = until ? sle_member(*until, "chars") : nullptr;
    std::string text = chars && chars->is_string() ? chars->as_string() : std::string();
    ImGui::SetNextItemWidth(40);
    if (ImGui::InputText(cat("##ns_chars", index).c_str(), &text)) {
      json::Value edited = until && until->is_object() ? *until : json::Value(json::Object{});
      sle_set(edited, "chars", json::Value(std::move(text)));
      sle_set(entry, "until", std::move(edited));
      changed = true;
    }
  }
  ImGui::SameLine(0, kRowGap);
  if (sle_remove_button(index, "ns")) removal = index;
  ImGui::PopID();
}

void nested_line_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                           const UiApp& app, bool& changed, std::optional<std::size_t>& removal) {
  ImGui::PushID(static_cast<int>(index));
  sle_style_combo(entry, names, app, "nls_style", index, 130, "", entry, changed);
  ImGui::SameLine(0, kRowGap);
  dialog_label(app, "for");
  ImGui::SameLine(0, kRowGap);
  if (sle_count_drag(entry, "lines", "nls_lines", index)) changed = true;
  ImGui::SameLine(0, kRowGap);
  dialog_label(app, sle_count(entry, "lines") == 1 ? "line" : "lines");
  ImGui::SameLine(0, kRowGap);
  if (sle_remove_button(index, "nls")) removal = index;
  ImGui::PopID();
}

void grep_style_row(json::Value& entry, std::size_t index, const std::vector<std::string>& names,
                    const UiApp& app, bool& changed, std::optional<std::size_t>& removal) {
  ImGui::PushID(static_cast<int>(index));
  dialog_label(app, "Apply Style:");
  ImGui::SameLine(0, kRowGap);
  sle_style_combo(entry, names, app, "gs_style", index, 110, "", entry, changed);
  ImGui::SameLine(0, kRowGap);
  dialog_label(app, "To Text:");
  ImGui::SameLine(0, kRowGap);
  const json::Value* pattern = sle_member(entry, "pattern");
  std::string text = pattern && pattern->is_string() ? pattern->as_string() : std::string();
  const bool invalid = grep_row_pattern_invalid(ImGui::GetID("gs_pattern"), text);
  if (invalid) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(240, 90, 90, 255));
  ImGui::SetNextItemWidth(150);
  if (ImGui::InputText(cat("##gs_pattern", index).c_str(), &text)) {
    sle_set(entry, "pattern", json::Value(std::move(text)));
    changed = true;
  }
  if (invalid) ImGui::PopStyleColor();
  ImGui::SameLine(0, kRowGap);
  if (sle_remove_button(index, "gs")) removal = index;
  ImGui::PopID();
}

void nested_styles_editor(const StyleListEditorInput& in) {
  sle_editor(in, "Nested Styles", "p.nestedStyles", "New Nested Style", &nested_style_row, &fresh_nested);
}

void nested_line_styles_editor(const StyleListEditorInput& in) {
  sle_editor(in, "Nested Line Styles", "p.nestedLineStyles", "New Line Style", &nested_line_style_row,
             &fresh_line);
}

void grep_styles_editor(const StyleListEditorInput& in) {
  sle_editor(in, "GREP Styles", "p.grepStyles", "New GREP Style", &grep_style_row, &fresh_grep);
}

}  // namespace pm
