#include "ui/panels/interactive/buttons_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

#include "doc/edit/doc_items.h"
#include "doc/text/text_unicode.h"
#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/choice_lists.h"
#include "ui/panels/panel_common.h"

namespace pm {

namespace {

struct ButtonActionState {
  std::string_view action = "none";
  std::uint64_t page = 0;
  std::string url;
};

ButtonActionState button_state_of(const Item* item) {
  ButtonActionState s;
  if (item == nullptr || !item->button) return s;
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, GoToPage>) {
          s.action = "page";
          s.page = a.page;
        } else if constexpr (std::is_same_v<A, GoToFirstPage>) {
          s.action = "firstPage";
        } else if constexpr (std::is_same_v<A, GoToLastPage>) {
          s.action = "lastPage";
        } else if constexpr (std::is_same_v<A, GoToNextPage>) {
          s.action = "nextPage";
        } else if constexpr (std::is_same_v<A, GoToPreviousPage>) {
          s.action = "previousPage";
        } else {
          s.action = "url";
          s.url = a.url;
        }
      },
      *item->button);
  return s;
}

// A single-line field as wide as the area; answers whether it lost the
// keyboard focus in this frame.
bool form_text_row(const char* label, const char* id, std::string* text, const char* hover = nullptr) {
  ImGui::AlignTextToFramePadding();
  ui::label(label);
  if (hover) ui::hover_text(hover);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 40.0f));
  ImGui::InputText(id, text);
  if (hover) ui::hover_text(hover);
  return ImGui::IsItemDeactivated();
}

std::size_t button_page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& s : doc.spreads) n += s ? s->pages.size() : 0;
  return n;
}

void form_field_section(UiApp& app, const Item* item) {
  const std::optional<FormField> field = item ? item->formField : std::nullopt;
  const std::optional<FieldKind> current = field ? std::optional(field->kind) : std::nullopt;
  ImGui::AlignTextToFramePadding();
  ui::label("Form Field");
  ImGui::SameLine();
  std::string shown;
  const std::uint8_t current_number = current ? std::uint8_t(*current) : kNoFormField;
  for (const NumberChoice& c : kFormFieldKindChoices)
    if (c.value == current_number) shown = std::string(localize_text(french_interface(), c.label));
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 180.0f));
  if (ImGui::BeginCombo("##form_kind", shown.c_str())) {
    form_field_kind_list(app, kFormFieldKindChoices, current_number);
    ImGui::EndCombo();
  }
  if (!field) return;
  const json::Value kind(form_field_kind_name(std::uint8_t(field->kind)));
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID edit_id = ui::ahash_str_seeded(ui::global_id("form_edit"), std::to_string(item->id));
  FormFieldEdit edit = ui::memory_get_temp<FormFieldEdit>(ctx, edit_id).value_or([&] {
    FormFieldEdit e{field->name, field->value, {}};
    for (std::size_t i = 0; i < field->options.size(); ++i) e.choices += (i ? ", " : "") + field->options[i];
    return e;
  }());
  bool commit = form_text_row("Name", "##form_name", &edit.name);
  switch (field->kind) {
    case FieldKind::CheckBox: {
      bool checked = !field->value.empty() && field->value != "Off";
      if (ui::checkbox("Checked by default", &checked).changed)
        (void)run_ui_command(
            app, "form.set",
            interactive::panel_args({{"kind", kind}, {"value", json::Value(checked ? "On" : "")}}));
      break;
    }
    case FieldKind::TextField:
    case FieldKind::ComboBox:
    case FieldKind::ListBox:
      commit = form_text_row("Default", "##form_value", &edit.value) || commit;
      break;
    case FieldKind::Signature:
      break;
  }
  if (field->kind == FieldKind::ComboBox || field->kind == FieldKind::ListBox)
    commit = form_text_row("Choices", "##form_choices", &edit.choices, "Separated by commas") || commit;
  bool required = field->required;
  if (ui::checkbox("Required", &required).changed)
    (void)run_ui_command(app, "form.set",
                         interactive::panel_args({{"kind", kind}, {"required", json::Value(required)}}));
  if (field->kind == FieldKind::TextField) {
    bool multiline = field->multiline;
    if (ui::checkbox("Multiline", &multiline).changed)
      (void)run_ui_command(app, "form.set",
                           interactive::panel_args({{"kind", kind}, {"multiline", json::Value(multiline)}}));
  }
  if (commit) {
    json::Array options;
    for (std::string& c : form_choices_from_text(edit.choices)) options.push_back(json::Value(std::move(c)));
    (void)run_ui_command(app, "form.set",
                         interactive::panel_args({{"kind", kind},
                                                  {"name", json::Value(edit.name)},
                                                  {"value", json::Value(edit.value)},
                                                  {"options", json::Value(std::move(options))}}));
    ui::memory_remove_temp(ctx, edit_id);
  } else {
    ui::memory_insert_temp(ctx, edit_id, std::move(edit));
  }
}

}  // namespace

std::vector<std::string> form_choices_from_text(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string_view piece = trim_unicode_white_space(text.substr(from, comma - from));
    if (!piece.empty()) out.emplace_back(piece);
    from = comma + 1;
  }
  return out;
}

void show_buttons_panel(UiApp& app) {
  const DocSlot* slot = interactive::active_doc_slot(app);
  if (slot == nullptr || slot->selection.items.empty()) {
    interactive::hint_label("Select an object to make it a button.", 11);
    return;
  }
  const Shared<Document> doc = slot->document;
  const Shared<Item> found = item_by_id(*doc, slot->selection.items.front());
  const Item* item = found.get();
  const ButtonActionState state = button_state_of(item);
  std::optional<json::Value> button_set;

  ImGui::AlignTextToFramePadding();
  ui::label("On Release");
  ImGui::SameLine();
  std::string shown;
  for (const TextChoice& c : kButtonActionChoices)
    if (c.value == state.action) shown = std::string(localize_text(french_interface(), c.label));
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 180.0f));
  if (ImGui::BeginCombo("##button_action", shown.c_str())) {
    std::string action(state.action);
    button_action_list(kButtonActionChoices, action);
    if (action != state.action)
      button_set =
          interactive::panel_args({{"action", json::Value(action)},
                                   {"page", json::Value(state.page)},
                                   {"url", json::Value(state.url.empty() ? "https://" : state.url)}});
    ImGui::EndCombo();
  }
  const std::uint64_t item_id = item ? item->id : slot->selection.items.front();
  if (state.action == "url") {
    ImGuiContext& ctx = *ImGui::GetCurrentContext();
    const ImGuiID url_id = ui::ahash_str_seeded(ui::global_id("button_url"), std::to_string(item_id));
    std::string url = ui::memory_get_temp_string(ctx, url_id).value_or(state.url);
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 40.0f));
    ImGui::InputText("##button_url_text", &url);
    if (ImGui::IsItemDeactivated() && url != state.url)
      button_set = interactive::panel_args({{"action", json::Value("url")}, {"url", json::Value(url)}});
    ui::memory_insert_temp_string(ctx, url_id, url);
  }
  if (state.action == "page") {
    ImGui::AlignTextToFramePadding();
    ui::label("Page");
    ImGui::SameLine();
    const int count = int(std::clamp<std::size_t>(button_page_count(*doc), 1, 1u << 30));
    const int shown_page = int(std::clamp<std::uint64_t>(state.page + 1, 1, std::uint64_t(count)));
    ImGui::SetNextItemWidth(70);
    // Sent once the drag or the typing ends: one undo step per edit.
    if (std::optional<int> v =
            interactive::drag_int_committed("##button_page", shown_page, 0.25f, 1, count, "%d"))
      if (std::uint64_t(*v - 1) != state.page)
        button_set = interactive::panel_args(
            {{"action", json::Value("page")}, {"page", json::Value(std::uint64_t(*v - 1))}});
  }
  if (button_set) {
    CommandResult r = run_ui_command(app, "button.set", std::move(*button_set));
    if (!r) set_status_message(app, "Buttons: " + fmt_command_error(r.error()));
  }
  interactive::hint_label("Buttons act in interactive PDF export.", 10.5f);
  ImGui::Separator();
  // Read again: the command above may have replaced the document.
  const DocSlot* again = interactive::active_doc_slot(app);
  const Shared<Item> latest = again && !again->selection.items.empty()
                                  ? item_by_id(*again->document, again->selection.items.front())
                                  : nullptr;
  form_field_section(app, latest.get());
}

}  // namespace pm
