#include "ui/edition/template_dialog.h"

#include <imgui.h>

#include <array>
#include <cmath>
#include <limits>

#include "ui/edition/edition_fields.h"
#include "ui/edition/template_cards.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

std::string_view chosen_template(const json::Value& fields) {
  const json::Value* v = fields.is_object() ? fields.find("template") : nullptr;
  return v && v->is_string() ? std::string_view(v->as_string()) : std::string_view("carnet");
}

void tpl_label(const UiApp& app, std::string_view english, float size, std::string_view family, ImU32 color,
               float wrap) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  const ui::GalleyRef g =
      ui::ctx_layout_text(*ImGui::GetCurrentContext(), localize_text(app.french, english), format, wrap);
  ui::galley_label(*g, english);
}

ImU32 weak_text() { return ImGui::GetColorU32(ImGuiCol_TextDisabled); }

void tpl_field_row(std::string_view label, json::Value& fields, std::string_view key, float width,
                   bool millimetres) {
  ImGui::TableNextColumn();
  ui::label(label);
  ImGui::TableNextColumn();
  edition_text_field(fields, key, width);
  if (millimetres) {
    ImGui::SameLine();
    ui::label("mm");
  }
}

std::optional<bool> tpl_bool(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.is_object() ? fields.find(key) : nullptr;
  if (v && v->is_bool()) return v->as_bool();
  return std::nullopt;
}

}  // namespace

OpenDialog open_template_dialog(std::string_view key, bool french) {
  const PrintableTemplate* t = find_printable_template(key);
  if (!t) t = find_printable_template("carnet");
  json::Object f;
  f.insert_or_assign("template", json::Value(std::string(t->key)));
  const auto length = [french](double mm) { return json::Value(format_display_number(mm, french)); };
  f.insert_or_assign("width", length(t->width));
  f.insert_or_assign("height", length(t->height));
  f.insert_or_assign("pages", json::Value(std::uint64_t{t->pages}));
  f.insert_or_assign("facing", json::Value(t->facing));
  static constexpr std::array<std::string_view, 4> kMargins{"marginTop", "marginBottom", "marginInside",
                                                            "marginOutside"};
  for (std::size_t i = 0; i < 4; ++i) f.insert_or_assign(std::string(kMargins[i]), length(t->margins[i]));
  f.insert_or_assign("bleed", length(t->bleed));
  f.insert_or_assign("layout", json::Value(t->key != "vierge"));
  return OpenDialog{"kvTemplate", json::Value(std::move(f))};
}

void template_dialog_body(UiApp& app, OpenDialog& dialog) {
  const std::string key(chosen_template(dialog.values));
  ImGui::Dummy(ImVec2(820, 0));
  ImGui::BeginGroup();
  edition_section_heading(app.french, "Choose a printable template");
  ImGui::BeginChild("kv_tpl_cards", ImVec2(540, 470));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, 10));
  const float right = ImGui::GetContentRegionAvail().x;
  float x = 0;
  for (const PrintableTemplate& t : printable_templates()) {
    if (x > 0 && x + 165 <= right)
      ImGui::SameLine();
    else
      x = 0;
    const TemplateCardClicks c = template_card(app, t, t.key == key, 165, 210);
    x += 165 + 10;
    if (c.clicked && t.key != key) dialog = open_template_dialog(t.key, app.french);
    if (c.double_clicked) dialog.values.as_object().insert_or_assign("confirm", json::Value(true));
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::EndGroup();
  ImGui::SameLine();

  ImGui::BeginGroup();
  ImGui::PushItemWidth(250);
  json::Value& f = dialog.values;
  if (const PrintableTemplate* t = find_printable_template(chosen_template(f))) {
    tpl_label(app, t->name, 15, "semibold", ImGui::GetColorU32(ImGuiCol_Text), 250);
    ImGui::Dummy(ImVec2(0, 2));
    tpl_label(app, t->description, 11.5f, "", weak_text(), 250);
  }
  edition_section_heading(app.french, "Page Size");
  if (ImGui::BeginTable("kv_tpl_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    tpl_field_row("Width", f, "width", 56, true);
    tpl_field_row("Height", f, "height", 56, true);
    tpl_field_row("Pages", f, "pages", 56, false);
    ImGui::EndTable();
  }
  edition_checkbox_field(f, "facing", "Facing pages (book)");
  edition_section_heading(app.french, "Margins");
  if (ImGui::BeginTable("kv_tpl_margins", 4, ImGuiTableFlags_SizingFixedFit)) {
    tpl_field_row("Top", f, "marginTop", 40, false);
    tpl_field_row("Bottom", f, "marginBottom", 40, false);
    tpl_field_row("Inside", f, "marginInside", 40, false);
    tpl_field_row("Outside", f, "marginOutside", 40, false);
    ImGui::EndTable();
  }
  ui::label("Bleed");
  ImGui::SameLine();
  edition_text_field(f, "bleed", 40);
  ImGui::SameLine();
  ui::label("mm");
  ImGui::Dummy(ImVec2(0, 6));
  if (key != "vierge") edition_checkbox_field(f, "layout", "With the starting layout (frames ready to fill)");
  ImGui::Dummy(ImVec2(0, 8));
  tpl_label(app,
            "All sizes in millimetres. Everything stays editable afterwards (File \u203a Document Setup, "
            "Pages panel).",
            10.5f, "", weak_text(), 250);
  ImGui::PopItemWidth();
  ImGui::EndGroup();
}

json::Value template_dialog_arguments(const UiApp& app, const json::Value& fields) {
  json::Object args;
  const json::Value* t = fields.is_object() ? fields.find("template") : nullptr;
  args.insert_or_assign("template",
                        json::Value(t && t->is_string() ? t->as_string() : std::string("vierge")));
  args.insert_or_assign("layout", json::Value(tpl_bool(fields, "layout").value_or(false)));
  args.insert_or_assign("facing", json::Value(tpl_bool(fields, "facing").value_or(false)));
  args.insert_or_assign("lang", json::Value(app.state.language));
  for (std::string_view key : {"width", "height", "bleed"})
    if (auto v = read_field_number(fields, key))
      args.insert_or_assign(std::string(key), std::isfinite(*v) ? json::Value(*v) : json::Value());
  // Whole pages, at least one; a count that is not a number leaves the
  // template's own, and a huge one saturates (the command caps it).
  if (auto v = read_field_number(fields, "pages"); v && std::isfinite(*v)) {
    const double whole = std::max(1.0, std::trunc(*v));
    const std::uint64_t pages = whole >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                                : static_cast<std::uint64_t>(whole);
    args.insert_or_assign("pages", json::Value(pages));
  }
  json::Array margins;
  for (std::string_view key : {"marginTop", "marginBottom", "marginInside", "marginOutside"})
    if (auto v = read_field_number(fields, key))
      margins.push_back(std::isfinite(*v) ? json::Value(*v) : json::Value());
  if (margins.size() == 4) args.insert_or_assign("margins", json::Value(std::move(margins)));
  return json::Value(std::move(args));
}

CommandResult apply_template_dialog(UiApp& app, const OpenDialog& dialog) {
  return run_ui_command(app, "kestrova.newFromTemplate", template_dialog_arguments(app, dialog.values));
}

}  // namespace pm
