#include "ui/dialogs/document/document_dialogs.h"

#include <imgui.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/document/print_rows.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/style_names.h"

namespace pm {

namespace {

constexpr double kLargestPageSide = 15552;  // 216 in

const Document* docdlg_active_document(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  return slot ? slot->document.get() : nullptr;
}

Unit docdlg_unit(const UiApp& app) {
  const Document* doc = docdlg_active_document(app);
  return doc ? doc->settings.horizontalUnits : Unit::Points;
}

const json::Value* docdlg_member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}

json::Value docdlg_copy(const json::Value& v, std::string_view key) {
  const json::Value* m = docdlg_member(v, key);
  return m ? *m : json::Value();
}

// A length as sent: the points when finite, else null; `fallback` when the
// field gives nothing.
json::Value docdlg_length_or(std::optional<double> points, json::Value fallback) {
  if (!points) return fallback;
  return json_number_or_null(*points);
}

// A selectable face of a combo box showing `face`; runs `list` while open.
template <class List>
void docdlg_combo(std::string_view id, std::string_view face, float width, List&& list) {
  ImGui::SetNextItemWidth(width);
  const std::string name = cat("##", id);
  const std::string shown(face);
  if (ImGui::BeginCombo(name.c_str(), shown.c_str())) {
    const VerbatimTexts verbatim;
    list();
    ImGui::EndCombo();
  }
}

void docdlg_empty_cell() { ui::label(""); }

std::optional<std::string> new_document_problem(const UiApp& app, const json::Value& f);
std::optional<std::string> document_setup_problem(const UiApp& app, const json::Value& f);

// Draws the fields with `fields`; the refusal an OK left in the dialog goes
// once an edit makes every field read: it would otherwise go on blaming a
// field the user has mended.
template <class Fields, class Problem>
void docdlg_fields_mending_refusal(UiApp& app, OpenDialog& dialog, Fields fields, Problem problem) {
  const bool refused = dialog.values.is_object() && dialog.values.find("status");
  const json::Value before = refused ? dialog.values : json::Value();
  fields(app, dialog);
  if (!refused || !dialog.values.is_object() || dialog.values == before || problem(app, dialog.values))
    return;
  json::Object& values = dialog.values.as_object();
  if (const auto status = values.find("status"); status != values.end()) values.erase(status);
}

}  // namespace

// ------------------------------------------------------------ New Document

namespace {

void new_document_fields(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  dialog_label(app, "Preset");
  ImGui::SameLine();
  docdlg_combo("preset", dialog_field_text(f, "preset"), 180, [&] {
    const std::string current = dialog_field_text(f, "preset");
    for (const PagePreset& p : kPagePresets)
      if (ui::selectable(p.name, p.name == current).clicked) {
        set_dialog_field(f, "preset", json::Value(p.name));
        set_dialog_field(f, "width", json::Value(format_measurement(p.width, p.unit, 3)));
        set_dialog_field(f, "height", json::Value(format_measurement(p.height, p.unit, 3)));
        set_dialog_field(f, "facingPages", json::Value(p.intent == PresetIntent::Print));
      }
  });
  if (!begin_dialog_grid("nd", 4)) return;
  auto text_cell = [&](std::string_view label, std::string_view key) {
    dialog_grid_cell();
    dialog_label(app, label);
    dialog_grid_cell();
    dialog_field_text_edit(f, key, 80);
  };
  auto check_cell = [&](std::string_view label, std::string_view key) {
    dialog_grid_cell();
    docdlg_empty_cell();
    dialog_grid_cell();
    dialog_field_checkbox(f, key, dialog_text(app, label));
  };
  text_cell("Width", "width");
  text_cell("Height", "height");
  text_cell("Pages", "pages");
  check_cell("Facing Pages", "facingPages");
  text_cell("Columns", "columns");
  text_cell("Gutter", "gutter");
  text_cell("Top", "marginTop");
  text_cell("Bottom", "marginBottom");
  text_cell("Inside", "marginInside");
  text_cell("Outside", "marginOutside");
  text_cell("Bleed", "bleed");
  check_cell("Primary Text Frame", "primaryTextFrame");
  end_dialog_grid();
}

}  // namespace

void new_document_body(UiApp& app, OpenDialog& dialog) {
  docdlg_fields_mending_refusal(app, dialog, new_document_fields, new_document_problem);
}

namespace {

// The fields show millimetres, the new document's unit, except the page
// size, which shows the unit of the preset chosen last.
Unit new_document_size_unit(const json::Value& f) {
  Unit unit = Unit::Millimeters;
  for (const PagePreset& p : kPagePresets)
    if (p.name == dialog_field_text(f, "preset")) unit = p.unit;
  return unit;
}

// The first field of New Document that holds text it cannot read, as the
// line that names it; an empty field is no typo (it takes its default) and
// a value out of range is the command's to refuse.
std::optional<std::string> new_document_problem(const UiApp& app, const json::Value& f) {
  auto typed = [&](std::string_view key) {
    const json::Value* v = docdlg_member(f, key);
    return v && v->is_string() && !trim_unicode_space(v->as_string()).empty();
  };
  auto line = [&](std::string_view label, std::string_view what) {
    return cat(dialog_text(app, label), " ", dialog_text(app, what));
  };
  for (auto [key, label] : {std::pair{"pages", "Pages:"}, std::pair{"columns", "Columns:"}})
    if (typed(key) && !dialog_field_number(f, key)) return line(label, "enter a whole number");
  const Unit size_unit = new_document_size_unit(f);
  for (auto [key, label, unit] :
       {std::tuple{"width", "Width:", size_unit}, std::tuple{"height", "Height:", size_unit},
        std::tuple{"gutter", "Gutter:", Unit::Millimeters},
        std::tuple{"marginTop", "Top:", Unit::Millimeters},
        std::tuple{"marginBottom", "Bottom:", Unit::Millimeters},
        std::tuple{"marginInside", "Inside:", Unit::Millimeters},
        std::tuple{"marginOutside", "Outside:", Unit::Millimeters},
        std::tuple{"bleed", "Bleed:", Unit::Millimeters}})
    if (typed(key) && !dialog_field_measure(f, key, unit)) return line(label, "enter a length such as 15 mm");
  return std::nullopt;
}

}  // namespace

CommandResult apply_new_document(UiApp& app, OpenDialog dialog) {
  if (std::optional<std::string> problem = new_document_problem(app, dialog.values)) {
    // No document is made from a value the user did not give.
    set_dialog_field(dialog.values, "status", json::Value(*problem));
    app.open_dialog = std::move(dialog);
    return Err(CommandError::msg(*problem));
  }
  const json::Value& f = dialog.values;
  const Unit size_unit = new_document_size_unit(f);
  auto mm = [&](std::string_view key) { return dialog_field_measure(f, key, Unit::Millimeters); };
  json::Object margins;
  for (auto [member, key] : {std::pair{"top", "marginTop"}, std::pair{"bottom", "marginBottom"},
                             std::pair{"inside", "marginInside"}, std::pair{"outside", "marginOutside"}})
    margins.insert_or_assign(member, docdlg_length_or(mm(key), json::Value(36.0)));
  auto count = [&](std::string_view key) -> json::Value {
    std::optional<double> n = dialog_field_number(f, key);
    return n ? json::Value(saturating_count(*n)) : json::Value(1u);
  };
  json::Object args;
  args.insert_or_assign("width",
                        docdlg_length_or(dialog_field_measure(f, "width", size_unit), json::Value()));
  args.insert_or_assign("height",
                        docdlg_length_or(dialog_field_measure(f, "height", size_unit), json::Value()));
  args.insert_or_assign("pages", count("pages"));
  args.insert_or_assign("facingPages", dialog_field_bool(f, "facingPages"));
  args.insert_or_assign("columns", count("columns"));
  args.insert_or_assign("gutter", docdlg_length_or(mm("gutter"), json::Value(12.0)));
  args.insert_or_assign("margins", json::Value(std::move(margins)));
  args.insert_or_assign("bleed", docdlg_length_or(mm("bleed"), json::Value(0.0)));
  args.insert_or_assign("primaryTextFrame", dialog_field_bool(f, "primaryTextFrame"));
  args.insert_or_assign("units", "millimeters");
  args.insert_or_assign("untitledName", std::string(dialog_text(app, "Untitled")));
  if (app.french) args.insert_or_assign("language", "French");
  return run_ui_command(app, "file.new", json::Value(std::move(args)));
}

// ---------------------------------------------------------- Document Setup

void open_document_setup_dialog(UiApp& app) {
  CommandResult setup = run_command(app.engine, "layout.documentSetup", json::Object{});
  if (!setup) return;
  const Unit unit = docdlg_unit(app);
  const json::Value& r = *setup;
  json::Object fields;
  for (std::string_view key : {"intent", "pages", "startPage", "facingPages", "binding"})
    fields.insert_or_assign(std::string(key), docdlg_copy(r, key));
  for (std::string_view key : {"width", "height"}) {
    const json::Value* v = docdlg_member(r, key);
    fields.insert_or_assign(std::string(key),
                            format_measurement(v && v->is_number() ? v->as_f64() : 0.0, unit, 3));
  }
  for (std::string_view kind : {"bleed", "slug"}) {
    const json::Value* sides = docdlg_member(r, kind);
    const char* names[] = {"Top", "Bottom", "Inside", "Outside"};
    for (std::size_t i = 0; i < 4; ++i) {
      double points = 0;
      if (sides && sides->is_array() && sides->as_array().size() > i && sides->as_array()[i].is_number())
        points = sides->as_array()[i].as_f64();
      fields.insert_or_assign(cat(kind, names[i]), format_measurement(points, unit, 3));
    }
  }
  app.open_dialog = dialog_defaults("documentSetup", json::Value(std::move(fields)));
}

namespace {

void document_setup_fields(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (begin_dialog_grid("ds", 4)) {
    dialog_grid_cell();
    dialog_label(app, "Intent:");
    dialog_grid_cell();
    const std::string intent = dialog_field_text(f, "intent");
    const std::string_view intent_face = intent == "web" ? "Web" : intent == "mobile" ? "Mobile" : "Print";
    docdlg_combo("ds_intent", dialog_text(app, intent_face), 110, [&] {
      for (auto [value, label] :
           {std::pair{"print", "Print"}, std::pair{"web", "Web"}, std::pair{"mobile", "Mobile"}})
        if (ui::selectable(dialog_text(app, label), intent == value).clicked)
          set_dialog_field(f, "intent", json::Value(value));
    });
    dialog_grid_cell();
    docdlg_empty_cell();
    dialog_grid_cell();
    docdlg_empty_cell();
    dialog_grid_cell();
    dialog_label(app, "Number of Pages:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "pages", 60);
    dialog_grid_cell();
    dialog_field_checkbox(f, "facingPages", dialog_text(app, "Facing Pages"));
    dialog_grid_cell();
    docdlg_empty_cell();
    dialog_grid_cell();
    dialog_label(app, "Start Page #:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "startPage", 60);
    dialog_grid_next_row();
    dialog_grid_cell();
    dialog_label(app, "Binding:");
    dialog_grid_cell();
    const bool rtl = dialog_field_text(f, "binding") == "rightToLeft";
    docdlg_combo("ds_binding", dialog_text(app, rtl ? "Right to Left" : "Left to Right"), 110, [&] {
      if (ui::selectable(dialog_text(app, "Left to Right"), !rtl).clicked)
        set_dialog_field(f, "binding", json::Value("leftToRight"));
      if (ui::selectable(dialog_text(app, "Right to Left"), rtl).clicked)
        set_dialog_field(f, "binding", json::Value("rightToLeft"));
    });
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(app, "Page Size");
  const Unit unit = docdlg_unit(app);
  const double width = dialog_field_measure(f, "width", unit).value_or(612);
  const double height = dialog_field_measure(f, "height", unit).value_or(792);
  const std::string_view preset = recognised_page_preset(width, height);
  if (begin_dialog_grid("ds_size", 4)) {
    dialog_grid_cell();
    dialog_label(app, "Size:");
    dialog_grid_cell();
    docdlg_combo("ds_preset", dialog_text(app, preset), 140, [&] {
      for (const PagePreset& p : kPagePresets)
        if (ui::selectable(p.name, p.name == preset).clicked) {
          set_dialog_field(f, "width", json::Value(format_measurement(p.width, p.unit, 3)));
          set_dialog_field(f, "height", json::Value(format_measurement(p.height, p.unit, 3)));
        }
    });
    dialog_grid_cell();
    dialog_label(app, "Orientation:");
    dialog_grid_cell();
    const bool portrait = height >= width;
    const VerbatimTexts verbatim;
    const bool to_portrait =
        ui::selectable(cat(dialog_text(app, "Portrait"), "##ds_portrait"), portrait, ImVec2(70, 0)).clicked;
    ImGui::SameLine();
    const bool to_landscape =
        ui::selectable(cat(dialog_text(app, "Landscape"), "##ds_landscape"), !portrait, ImVec2(80, 0))
            .clicked;
    if ((to_portrait && !portrait) || (to_landscape && portrait)) {
      std::string w = dialog_field_text(f, "width");
      std::string h = dialog_field_text(f, "height");
      set_dialog_field(f, "width", json::Value(std::move(h)));
      set_dialog_field(f, "height", json::Value(std::move(w)));
    }
    dialog_grid_cell();
    dialog_label(app, "Width:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "width", 80);
    dialog_grid_cell();
    dialog_label(app, "Height:");
    dialog_grid_cell();
    dialog_field_text_edit(f, "height", 80);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(app, "Bleed and Slug");
  if (begin_dialog_grid("ds_bleed", 5)) {
    dialog_grid_cell();
    docdlg_empty_cell();
    for (std::string_view side : {"Top", "Bottom", "Inside", "Outside"}) {
      dialog_grid_cell();
      dialog_label(app, side);
    }
    for (auto [label, kind] : {std::pair{"Bleed:", "bleed"}, std::pair{"Slug:", "slug"}}) {
      dialog_grid_cell();
      dialog_label(app, label);
      for (std::string_view side : {"Top", "Bottom", "Inside", "Outside"}) {
        dialog_grid_cell();
        dialog_field_text_edit(f, cat(kind, side), 60);
      }
    }
    end_dialog_grid();
  }
  dialog_field_checkbox(f, "adjustLayout",
                        dialog_text(app, "Adjust Layout (objects follow the new page size)"));
}

}  // namespace

void document_setup_body(UiApp& app, OpenDialog& dialog) {
  docdlg_fields_mending_refusal(app, dialog, document_setup_fields, document_setup_problem);
}

namespace {

// The first field of Document Setup that does not read, as the line that
// names it and what it takes; none when every field reads.
std::optional<std::string> document_setup_problem(const UiApp& app, const json::Value& f) {
  auto filled = [&](std::string_view key) {
    const json::Value* v = docdlg_member(f, key);
    return v && !(v->is_string() && trim_unicode_space(v->as_string()).empty()) && !v->is_null();
  };
  auto line = [&](std::string_view label, std::string_view range) {
    return cat(dialog_text(app, label), " ", dialog_text(app, range));
  };
  for (auto [key, label] :
       {std::pair{"pages", "Number of Pages:"}, std::pair{"startPage", "Start Page #:"}}) {
    if (!filled(key)) continue;
    std::optional<double> n = dialog_field_number(f, key);
    if (!n || !std::isfinite(*n)) return line(label, "enter a whole number from 1 to 9999");
  }
  for (auto [key, label] : {std::pair{"width", "Width:"}, std::pair{"height", "Height:"}}) {
    if (!filled(key)) continue;
    std::optional<double> side = dialog_field_measure(f, key, docdlg_unit(app));
    if (!side || !std::isfinite(*side) || *side <= 0 || *side > kLargestPageSide)
      return line(label, "enter a length above 0 and at most 216 in");
  }
  for (std::string_view kind : {"bleed", "slug"})
    for (std::string_view side : {"Top", "Bottom", "Inside", "Outside"}) {
      const std::string key = cat(kind, side);
      if (!filled(key)) continue;
      std::optional<double> v = dialog_field_measure(f, key, docdlg_unit(app));
      if (!v || !std::isfinite(*v) || *v < 0 || *v > kLargestPageSide)
        return line(cat(kind == "bleed" ? "Bleed " : "Slug ", side, ":"), "enter a length from 0 to 216 in");
    }
  return std::nullopt;
}

}  // namespace

CommandResult apply_document_setup(UiApp& app, OpenDialog dialog) {
  if (std::optional<std::string> problem = document_setup_problem(app, dialog.values)) {
    // Nothing is sent: a typo must not change the document.
    set_dialog_field(dialog.values, "status", json::Value(*problem));
    app.open_dialog = std::move(dialog);
    return Err(CommandError::msg(*problem));
  }
  // Confirmed as it opened, the document stays as it is.
  if (dialog_untouched(dialog)) return json::Value();
  const json::Value& f = dialog.values;
  // A length left as it opened (three decimals) goes back exactly.
  CommandResult now = run_command(app.engine, "layout.documentSetup", json::Object{});
  const Unit unit = docdlg_unit(app);
  auto length = [&](std::string_view key, const json::Value* current) -> std::optional<double> {
    return dialog_field_length(
        f, key, unit, current && current->is_number() ? std::optional(current->as_f64()) : std::nullopt);
  };
  const json::Value none;
  const json::Value& setup = now ? *now : none;
  auto count = [&](std::string_view key) -> json::Value {
    std::optional<double> n = dialog_field_number(f, key);
    if (!n) return json::Value(1u);
    return json::Value(std::max<std::uint64_t>(saturating_count(*n), 1));
  };
  json::Object args;
  args.insert_or_assign("intent", dialog_field_text(f, "intent"));
  args.insert_or_assign("pages", count("pages"));
  args.insert_or_assign("startPage", count("startPage"));
  args.insert_or_assign("facingPages", dialog_field_bool(f, "facingPages"));
  args.insert_or_assign("binding", dialog_field_text(f, "binding"));
  args.insert_or_assign("width",
                        docdlg_length_or(length("width", docdlg_member(setup, "width")), json::Value()));
  args.insert_or_assign("height",
                        docdlg_length_or(length("height", docdlg_member(setup, "height")), json::Value()));
  for (std::string_view kind : {"bleed", "slug"}) {
    const json::Value* current = docdlg_member(setup, kind);
    json::Array sides;
    std::size_t i = 0;
    for (std::string_view side : {"Top", "Bottom", "Inside", "Outside"}) {
      const json::Value* at = current && current->is_array() && current->as_array().size() > i
                                  ? &current->as_array()[i]
                                  : nullptr;
      sides.push_back(docdlg_length_or(length(cat(kind, side), at), json::Value(0.0)));
      ++i;
    }
    args.insert_or_assign(std::string(kind), json::Value(std::move(sides)));
  }
  args.insert_or_assign("adjustLayout", dialog_field_bool(f, "adjustLayout"));
  return run_ui_command(app, "layout.documentSetup", json::Value(std::move(args)));
}

// ------------------------------------------------------------------- Print

void open_print_dialog(UiApp& app) {
  CommandResult printers = run_command(app.engine, "file.printers", json::Object{});
  std::string printer;
  json::Value list;
  if (printers && printers->is_object()) {
    const json::Value* names = printers->find("printers");
    const json::Value* fallback = printers->find("default");
    if (names) list = *names;
    if (fallback && fallback->is_string())
      printer = fallback->as_string();
    else if (names && names->is_array() && !names->as_array().empty() && names->as_array()[0].is_string())
      printer = names->as_array()[0].as_string();
  }
  json::Object fields;
  fields.insert_or_assign("printers", std::move(list));
  fields.insert_or_assign("printer", printer);
  fields.insert_or_assign("copies", 1u);
  fields.insert_or_assign("range", "all");
  fields.insert_or_assign("pages", "1");
  fields.insert_or_assign("spreads", false);
  fields.insert_or_assign("marks", false);
  fields.insert_or_assign("bleed", false);
  app.open_dialog = dialog_defaults("print", json::Value(std::move(fields)));
}

void print_dialog_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  std::vector<std::string> printers;
  if (const json::Value* list = docdlg_member(f, "printers"); list && list->is_array())
    for (const json::Value& p : list->as_array())
      if (p.is_string()) printers.push_back(p.as_string());
  if (!begin_dialog_grid("print", 2)) return;
  dialog_grid_cell();
  dialog_label(app, "Printer:");
  dialog_grid_cell();
  if (printers.empty()) {
    const VerbatimTexts verbatim;
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ui::label(dialog_text(app, "System default"));
    ImGui::PopStyleColor();
  } else {
    const std::string current = dialog_field_text(f, "printer");
    docdlg_combo("printer", current, 220, [&] {
      for (const std::string& p : printers)
        if (ui::selectable(p, p == current).clicked) set_dialog_field(f, "printer", json::Value(p));
    });
  }
  dialog_grid_cell();
  dialog_label(app, "Copies:");
  dialog_grid_cell();
  dialog_field_text_edit(f, "copies", 50);
  dialog_grid_cell();
  dialog_label(app, "Pages:");
  dialog_grid_cell();
  print_range_row_ui(f);
  dialog_grid_cell();
  docdlg_empty_cell();
  dialog_grid_cell();
  print_options_row_ui(f);
  end_dialog_grid();
}

CommandResult apply_print(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  json::Object args;
  args.insert_or_assign("pages", dialog_field_text(f, "range") == "all"
                                     ? json::Value()
                                     : json::Value(dialog_field_text(f, "pages")));
  const std::string printer = dialog_field_text(f, "printer");
  args.insert_or_assign("printer", printer.empty() ? json::Value() : json::Value(printer));
  std::optional<double> copies = dialog_field_number(f, "copies");
  args.insert_or_assign("copies", copies ? std::max<std::uint64_t>(saturating_count(*copies), 1) : 1u);
  for (std::string_view key : {"spreads", "marks", "bleed"})
    args.insert_or_assign(std::string(key), dialog_field_bool(f, key));
  CommandResult result = run_ui_command(app, "file.print", json::Value(std::move(args)));
  if (!result) return result;
  const json::Value* pages = docdlg_member(*result, "pages");
  const json::Value* used = docdlg_member(*result, "printer");
  const std::string count = pages ? json::to_compact(*pages) : "null";
  const std::string to =
      used && used->is_string() ? used->as_string() : std::string(dialog_text(app, "the default printer"));
  std::string message(dialog_text(app, "Sent {} page(s) to {}"));
  std::size_t at = message.find("{}");
  if (at != std::string::npos) {
    message.replace(at, 2, count);
    at = message.find("{}", at + count.size());
    if (at != std::string::npos) message.replace(at, 2, to);
  }
  set_status_message(app, std::move(message));
  return result;
}

// -------------------------------------------------------- Footnote Options

namespace {

const DialogChoice kFootnoteStyles[] = {{"arabic", "1, 2, 3, 4..."},
                                        {"upperRoman", "I, II, III, IV..."},
                                        {"lowerRoman", "i, ii, iii, iv..."},
                                        {"upperLetters", "A, B, C, D..."},
                                        {"lowerLetters", "a, b, c, d..."},
                                        {"arabicLeadingZero", "01, 02, 03..."},
                                        {"symbols", "*, \u2020, \u2021, \u00a7..."}};
const DialogChoice kFootnoteRestart[] = {
    {"never", "Never (continuous)"}, {"page", "Page"}, {"spread", "Spread"}, {"section", "Section"}};
const DialogChoice kFootnoteAffix[] = {
    {"none", "None"}, {"reference", "Footnote Reference"}, {"text", "Footnote Text"}, {"both", "Both"}};
const DialogChoice kFootnotePosition[] = {{"superscript", "Apply Superscript"},
                                          {"subscript", "Apply Subscript"},
                                          {"normal", "Apply Normal"},
                                          {"otSuperscript", "OpenType Superscript"}};
const DialogChoice kFootnoteBaseline[] = {{"ascent", "Ascent"},
                                          {"capHeight", "Cap Height"},
                                          {"leading", "Leading"},
                                          {"xHeight", "x Height"},
                                          {"fixed", "Fixed"}};

// A combo box over names users gave (styles, swatches): shown untranslated
// apart from the built-in style names.
void footnote_name_combo(UiApp& app, json::Value& f, std::string_view key,
                         const std::vector<std::string>& names, bool style_names) {
  const std::string current = dialog_field_text(f, key);
  const std::string language = app.french ? "fr" : "";
  auto shown = [&](const std::string& n) {
    return style_names ? std::string(localize_style_name(language, n)) : n;
  };
  std::string face = current;
  for (const std::string& n : names)
    if (n == current) face = shown(n);
  docdlg_combo(cat("name.", key), face, 170, [&] {
    std::size_t i = 0;
    for (const std::string& n : names)
      if (ui::selectable(cat(shown(n), "##", i++), n == current).clicked)
        set_dialog_field(f, key, json::Value(n));
  });
}

std::vector<std::string> footnote_style_names(const UiApp& app, bool character) {
  std::vector<std::string> out;
  const Document* doc = docdlg_active_document(app);
  if (character) {
    bool has_none = false;
    if (doc)
      for (const auto& s : doc->styles->character) has_none = has_none || s.name == "[None]";
    if (!has_none) out.emplace_back("[None]");
    if (doc)
      for (const auto& s : doc->styles->character) out.push_back(s.name);
  } else if (doc) {
    for (const auto& s : doc->styles->paragraph) out.push_back(s.name);
  }
  return out;
}

std::optional<double> footnote_points(const json::Value& f, std::string_view key) {
  const json::Value* v = docdlg_member(f, key);
  if (!v) return std::nullopt;
  std::optional<double> out;
  if (v->is_number()) out = v->as_f64();
  if (v->is_string())
    if (Result<double> p = parse_measurement_text(v->as_string(), Unit::Points)) out = *p;
  if (out && !std::isfinite(*out)) return std::nullopt;
  return out;
}

std::string footnote_replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

std::string footnote_separator_text(std::string_view text) {
  std::string out = footnote_replace_all(std::string(text), "^t", "\t");
  out = footnote_replace_all(std::move(out), "^m", "\u2003");
  return footnote_replace_all(std::move(out), "^>", "\u2002");
}

void footnote_options_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  const std::string tab = dialog_field_text(f, "tab");
  {
    const VerbatimTexts verbatim;
    if (ui::selectable(cat(dialog_text(app, "Numbering and Formatting"), "##fn_tab_num"), tab == "numbering",
                       ImVec2(200, 0))
            .clicked)
      set_dialog_field(f, "tab", json::Value("numbering"));
    ImGui::SameLine();
    if (ui::selectable(cat(dialog_text(app, "Layout"), "##fn_tab_layout"), tab == "layout", ImVec2(120, 0))
            .clicked)
      set_dialog_field(f, "tab", json::Value("layout"));
  }
  ImGui::Separator();
  auto row_label = [&](std::string_view label) {
    dialog_grid_cell();
    dialog_label(app, label);
    dialog_grid_cell();
  };
  if (tab != "layout") {
    dialog_heading(app, "Numbering");
    if (begin_dialog_grid("fn_num", 2)) {
      row_label("Style:");
      dialog_field_combo(app, f, "style", kFootnoteStyles);
      row_label("Start at:");
      dialog_field_text_edit(f, "startAt", 60);
      row_label("Restart Numbering Every:");
      dialog_field_combo(app, f, "restart", kFootnoteRestart);
      row_label("Show Prefix/Suffix in:");
      dialog_field_combo(app, f, "affixIn", kFootnoteAffix);
      row_label("Prefix:");
      dialog_field_text_edit(f, "prefix", 60);
      row_label("Suffix:");
      dialog_field_text_edit(f, "suffix", 60);
      end_dialog_grid();
    }
    dialog_heading(app, "Footnote Reference Number in Text");
    if (begin_dialog_grid("fn_ref", 2)) {
      row_label("Position:");
      dialog_field_combo(app, f, "refPosition", kFootnotePosition);
      row_label("Character Style:");
      footnote_name_combo(app, f, "refCharStyle", footnote_style_names(app, true), true);
      end_dialog_grid();
    }
    dialog_heading(app, "Footnote Formatting");
    if (begin_dialog_grid("fn_fmt", 2)) {
      row_label("Paragraph Style:");
      footnote_name_combo(app, f, "paraStyle", footnote_style_names(app, false), true);
      row_label("Separator:");
      dialog_field_text_edit(f, "separator", 60);
      end_dialog_grid();
    }
    return;
  }
  dialog_heading(app, "Spacing Options");
  if (begin_dialog_grid("fn_sp", 2)) {
    row_label("Minimum Space Before First Footnote:");
    dialog_field_text_edit(f, "spaceBefore", 70);
    row_label("Space Between Footnotes:");
    dialog_field_text_edit(f, "spaceBetween", 70);
    end_dialog_grid();
  }
  dialog_heading(app, "First Baseline");
  if (begin_dialog_grid("fn_fb", 2)) {
    row_label("Offset:");
    dialog_field_combo(app, f, "firstBaseline", kFootnoteBaseline);
    row_label("Min:");
    dialog_field_text_edit(f, "firstBaselineMin", 70);
    end_dialog_grid();
  }
  dialog_field_checkbox(f, "spanColumns", dialog_text(app, "Span Footnotes Across Columns"));
  dialog_heading(app, "Rule Above");
  dialog_field_checkbox(f, "rule.on", dialog_text(app, "Rule On"));
  if (begin_dialog_grid("fn_rule", 4)) {
    row_label("Weight:");
    dialog_field_text_edit(f, "rule.weight", 60);
    row_label("Color:");
    std::vector<std::string> swatches;
    if (const Document* doc = docdlg_active_document(app))
      for (const auto& s : doc->swatches) swatches.push_back(s.name);
    footnote_name_combo(app, f, "rule.color", swatches, false);
    row_label("Width:");
    dialog_field_text_edit(f, "rule.width", 60);
    row_label("Offset:");
    dialog_field_text_edit(f, "rule.offset", 60);
    row_label("Left Indent:");
    dialog_field_text_edit(f, "rule.leftIndent", 60);
    end_dialog_grid();
  }
}

CommandResult apply_footnote_options(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  json::Object args;
  auto text = [&](std::string_view key) {
    args.insert_or_assign(std::string(key), dialog_field_text(f, key));
  };
  auto points = [&](json::Object& into, std::string_view member, std::string_view key) {
    if (std::optional<double> p = footnote_points(f, key)) into.insert_or_assign(std::string(member), *p);
  };
  text("style");
  std::optional<double> start = dialog_field_number(f, "startAt");
  if (!start)
    args.insert_or_assign("startAt", 1u);
  else
    args.insert_or_assign("startAt", std::min<std::uint64_t>(saturating_count(*start), 4294967295u));
  text("restart");
  text("prefix");
  text("suffix");
  text("affixIn");
  text("refPosition");
  text("refCharStyle");
  text("paraStyle");
  args.insert_or_assign("separator", footnote_separator_text(dialog_field_text(f, "separator")));
  points(args, "spaceBefore", "spaceBefore");
  points(args, "spaceBetween", "spaceBetween");
  text("firstBaseline");
  points(args, "firstBaselineMin", "firstBaselineMin");
  args.insert_or_assign("spanColumns", dialog_field_bool(f, "spanColumns"));
  json::Object rule;
  rule.insert_or_assign("on", dialog_field_bool(f, "rule.on"));
  points(rule, "weight", "rule.weight");
  rule.insert_or_assign("color", dialog_field_text(f, "rule.color"));
  points(rule, "width", "rule.width");
  points(rule, "offset", "rule.offset");
  points(rule, "leftIndent", "rule.leftIndent");
  args.insert_or_assign("rule", json::Value(std::move(rule)));
  return run_ui_command(app, "footnote.options", json::Value(std::move(args)));
}

}  // namespace pm
