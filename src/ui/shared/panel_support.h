#pragma once
// What the properties panel, its sections and the small panels share: the
// active document, one-command runs, JSON arguments and member reads, and
// the look of their row labels.

#include <imgui.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/spin_field.h"

namespace pm::props {

inline const DocSlot* active_slot_of(const UiApp& app) {
  const std::optional<std::size_t> i = active_document_index(app);
  return i ? &app.engine.docs[*i] : nullptr;
}
inline const Document* active_doc_of(const UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  return slot ? slot->document.get() : nullptr;
}
inline Unit doc_units(const UiApp& app) {
  const Document* doc = active_doc_of(app);
  return doc ? doc->settings.horizontalUnits : Unit::Points;
}

// One change, one command; the next frame shows what it did, and a refusal
// is the status line's.
inline void send(UiApp& app, std::string_view id, json::Value args) {
  (void)run_ui_command(app, id, std::move(args));
}

// A number as a command takes it: a value that is not finite goes as null.
inline json::Value num(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

inline json::Value obj1(std::string_view key, json::Value value) {
  json::Value o = json::Object{};
  o[key] = std::move(value);
  return o;
}
// {"attrs": {key: value}}
inline json::Value attrs1(std::string_view key, json::Value value) {
  return obj1("attrs", obj1(key, std::move(value)));
}

inline const json::Value* member_of(const json::Value* v, std::string_view key) {
  return v && v->is_object() ? v->find(key) : nullptr;
}
inline std::optional<double> number_of(const json::Value* v) {
  if (v && v->is_number()) return v->as_f64();
  return std::nullopt;
}
inline std::optional<std::string> string_of(const json::Value* v) {
  if (v && v->is_string()) return v->as_string();
  return std::nullopt;
}
inline std::optional<bool> bool_of(const json::Value* v) {
  if (v && v->is_bool()) return v->as_bool();
  return std::nullopt;
}

// A spin field request in the usual shape.
inline SpinField spin(std::string id, std::optional<double> value, SpinFormat format, float width,
                      double min = -DBL_MAX, double max = DBL_MAX) {
  SpinField f;
  f.id_salt = std::move(id);
  f.value = value;
  f.format = std::move(format);
  f.width = width;
  f.min = min;
  f.max = max;
  return f;
}
inline SpinCustom suffix(std::string text, std::uint32_t decimals) {
  return SpinCustom{std::move(text), decimals};
}

// A row label at 11 points in the primary text colour (translated by the
// toolkit's hook).
void row_label(std::string_view text);
// The hint of a panel with nothing to show, in the muted colour.
void muted_label(std::string_view text);
// A strong heading at the default size.
void strong_label(std::string_view text);
// `h` points of space added below the cursor.
inline void vspace(float h) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + h); }
// Makes the space before the next item `h` points instead of the spacing.
inline void gap(float h) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + h - ImGui::GetStyle().ItemSpacing.y);
}
// max(available width − 8, 60).
float full_width();
// A selectable as wide as its (translated) text, for rows of choices side by
// side: a plain selectable would reach the window's edge over its neighbours.
ui::Response inline_selectable(std::string_view label, bool selected);

}  // namespace pm::props

namespace pm::props {

// Where the panels' controls were drawn, by their id salt: tests and
// automation find a control through it. Off unless a recorder is installed.
using ControlRectRecorder = std::function<void(std::string_view salt, ImVec2 min, ImVec2 max)>;
void install_control_rect_recorder(ControlRectRecorder recorder);
// Reports the last item's rectangle under `salt` to the recorder.
void note_control(std::string_view salt);

// A drop-down face (label, divider, chevron) whose id is the salt's, so that
// its popup stays open while the label changes.
ui::Response dropdown_face(std::string_view salt, std::string_view label, float width, float height = 21);
// The popup keyed by `salt`, opened or closed by `clicked` and placed below
// `anchor`; true while open, when ImGui::EndPopup() must follow.
bool popup_below(std::string_view salt, bool clicked, const ui::Response& anchor, float min_width);

}  // namespace pm::props
