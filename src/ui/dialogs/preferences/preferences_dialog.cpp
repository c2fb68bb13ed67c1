#include "ui/dialogs/preferences/preferences_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/strings.h"
#include "engine/engine.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/dialogs/dialog_layouts.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/preferences/preferences_body.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"

namespace pm {

namespace {

constexpr PreferencesSection kShortSections[] = {{"general", "General"},
                                                 {"interface", "Interface"},
                                                 {"type", "Type"},
                                                 {"composition", "Composition"},
                                                 {"spelling", "Spelling"},
                                                 {"autocorrect", "Autocorrect"},
                                                 {"notes", "Notes"},
                                                 {"trackChanges", "Track Changes"},
                                                 {"storyEditor", "Story Editor Display"},
                                                 {"display", "Display Performance"},
                                                 {"files", "File Handling"}};

constexpr PreferencesSection kFullSections[] = {{"general", "General"},
                                                {"interface", "Interface"},
                                                {"type", "Type"},
                                                {"advancedType", "Advanced Type"},
                                                {"composition", "Composition"},
                                                {"units", "Units & Increments"},
                                                {"grids", "Grids"},
                                                {"guides", "Guides & Pasteboard"},
                                                {"dictionary", "Dictionary"},
                                                {"spelling", "Spelling"},
                                                {"autocorrect", "Autocorrect"},
                                                {"notes", "Notes"},
                                                {"trackChanges", "Track Changes"},
                                                {"storyEditor", "Story Editor Display"},
                                                {"display", "Display Performance"},
                                                {"black", "Appearance of Black"},
                                                {"files", "File Handling"}};

const DialogChoice kPrefUnits[] = {{"points", "Points"},
                                   {"picas", "Picas"},
                                   {"inches", "Inches"},
                                   {"inchesDecimal", "Inches Decimal"},
                                   {"millimeters", "Millimeters"},
                                   {"centimeters", "Centimeters"},
                                   {"ciceros", "Ciceros"},
                                   {"agates", "Agates"},
                                   {"pixels", "Pixels"},
                                   {"q", "Q"},
                                   {"ha", "Ha"}};

bool prefs_has(const json::Value& f, std::string_view key) { return f.is_object() && f.find(key) != nullptr; }

// The unit a field names: a unit name, or a one-key object naming it;
// points otherwise.
std::string_view prefs_unit_of(const json::Value& f, std::string_view key) {
  const json::Value* v = f.is_object() ? f.find(key) : nullptr;
  std::string name;
  if (v && v->is_string()) name = v->as_string();
  if (v && v->is_object() && v->as_object().size() == 1) name = v->as_object().begin()->first;
  for (const DialogChoice& c : kPrefUnits)
    if (c.value == name) return c.value;
  return "points";
}

void prefs_unit_combo(UiApp& app, json::Value& f, std::string_view key) {
  const std::string_view current = prefs_unit_of(f, key);
  std::string face;
  for (const DialogChoice& c : kPrefUnits)
    if (c.value == current) face = std::string(dialog_text(app, c.label));
  ImGui::SetNextItemWidth(140);
  const std::string id = cat("##", key);
  if (ImGui::BeginCombo(id.c_str(), face.c_str())) {
    const VerbatimTexts verbatim;
    for (const DialogChoice& c : kPrefUnits)
      if (ui::selectable(cat(dialog_text(app, c.label), "##", c.value), c.value == current).clicked)
        set_dialog_field(f, key, json::Value(c.value));
    ImGui::EndCombo();
  }
}

// A choice box whose options store texts; the face names the option the
// text selects (`face_of`), the highlight needs the exact value.
template <class FaceOf>
void prefs_text_choice(UiApp& app, json::Value& f, std::string_view key, std::string_view id,
                       std::span<const DialogChoice> options, FaceOf face_of, float width) {
  const std::string current = dialog_field_text(f, key);
  const std::string face(dialog_text(app, face_of(current)));
  if (width > 0) ImGui::SetNextItemWidth(width);
  const std::string name = cat("##", id);
  if (ImGui::BeginCombo(name.c_str(), face.c_str())) {
    const VerbatimTexts verbatim;
    for (const DialogChoice& c : options)
      if (ui::selectable(cat(dialog_text(app, c.label), "##", c.value), c.value == current).clicked)
        set_dialog_field(f, key, json::Value(c.value));
    ImGui::EndCombo();
  }
}

void prefs_flag_choice(UiApp& app, json::Value& f, std::string_view key, std::string_view id,
                       std::string_view off_label, std::string_view on_label) {
  const bool on = dialog_field_bool(f, key);
  ImGui::SetNextItemWidth(240);
  const std::string name = cat("##", id);
  const std::string face(dialog_text(app, on ? on_label : off_label));
  if (ImGui::BeginCombo(name.c_str(), face.c_str())) {
    const VerbatimTexts verbatim;
    if (ui::selectable(cat(dialog_text(app, off_label), "##off"), !on).clicked)
      set_dialog_field(f, key, json::Value(false));
    if (ui::selectable(cat(dialog_text(app, on_label), "##on"), on).clicked)
      set_dialog_field(f, key, json::Value(true));
    ImGui::EndCombo();
  }
}

void prefs_row(UiApp& app, std::string_view label) {
  dialog_grid_cell();
  dialog_label(app, label);
  dialog_grid_cell();
}

void prefs_percent_field(json::Value& f, std::string_view key) {
  dialog_field_text_edit(f, key, 50);
  ImGui::SameLine();
  ui::label("%");
}

}  // namespace

void preferences_section_groups(UiApp& app, OpenDialog& dialog, std::string_view section) {
  json::Value& f = dialog.values;
  if (section == "units") {
    dialog_heading(app, "Ruler Units");
    if (begin_dialog_grid("pref_units", 2)) {
      prefs_row(app, "Horizontal:");
      prefs_unit_combo(app, f, "horizontalUnits");
      prefs_row(app, "Vertical:");
      prefs_unit_combo(app, f, "verticalUnits");
      end_dialog_grid();
    }
  } else if (section == "grids") {
    dialog_heading(app, "Baseline Grid");
    if (begin_dialog_grid("pref_bg", 2)) {
      prefs_row(app, "Color:");
      dialog_field_color(f, "bg.color");
      prefs_row(app, "Start:");
      dialog_field_text_edit(f, "bg.start", 80);
      prefs_row(app, "Relative To:");
      static const DialogChoice kRelative[] = {{"topOfPage", "Top of Page"}, {"topMargin", "Top Margin"}};
      prefs_text_choice(
          app, f, "bg.relativeTo", "bg_rel", kRelative,
          [](const std::string& t) {
            return std::string_view(t == "topMargin" ? "Top Margin" : "Top of Page");
          },
          140);
      prefs_row(app, "Increment Every:");
      dialog_field_text_edit(f, "bg.increment", 80);
      prefs_row(app, "View Threshold:");
      prefs_percent_field(f, "bg.viewThreshold");
      end_dialog_grid();
    }
    dialog_heading(app, "Document Grid");
    if (begin_dialog_grid("pref_grid", 2)) {
      prefs_row(app, "Color:");
      dialog_field_color(f, "grid.color");
      prefs_row(app, "Horizontal Gridline Every:");
      dialog_field_text_edit(f, "grid.horizontal", 80);
      prefs_row(app, "Vertical Gridline Every:");
      dialog_field_text_edit(f, "grid.vertical", 80);
      prefs_row(app, "Subdivisions:");
      dialog_field_text_edit(f, "grid.subdivisions", 50);
      end_dialog_grid();
    }
  } else if (section == "guides") {
    dialog_heading(app, "Color");
    if (begin_dialog_grid("pref_guides", 2)) {
      for (auto [label, key] : {std::pair{"Margins:", "marginColor"}, std::pair{"Columns:", "columnColor"},
                                std::pair{"Bleed:", "bleedColor"}, std::pair{"Slug:", "slugColor"}}) {
        prefs_row(app, label);
        dialog_field_color(f, key);
      }
      end_dialog_grid();
    }
    dialog_heading(app, "Pasteboard Options");
    if (begin_dialog_grid("pref_pb", 2)) {
      prefs_row(app, "Horizontal Margins:");
      dialog_field_text_edit(f, "pasteboard.h", 80);
      prefs_row(app, "Vertical Margins:");
      dialog_field_text_edit(f, "pasteboard.v", 80);
      end_dialog_grid();
    }
  } else if (section == "advancedType") {
    dialog_heading(app, "Character Settings");
    if (begin_dialog_grid("pref_adv", 3)) {
      dialog_grid_cell();
      ui::label("");
      dialog_grid_cell();
      dialog_label(app, "Size");
      dialog_grid_cell();
      dialog_label(app, "Position");
      for (auto [label, prefix] :
           {std::pair{"Superscript:", "superscript"}, std::pair{"Subscript:", "subscript"}}) {
        dialog_grid_cell();
        dialog_label(app, label);
        dialog_grid_cell();
        prefs_percent_field(f, cat("adv.", prefix, "Size"));
        dialog_grid_cell();
        prefs_percent_field(f, cat("adv.", prefix, "Position"));
      }
      end_dialog_grid();
    }
  } else if (section == "display") {
    dialog_heading(app, "Options");
    dialog_label(app, "Default View:");
    ImGui::SameLine();
    static const DialogChoice kQuality[] = {
        {"fast", "Fast"}, {"typical", "Typical"}, {"high", "High Quality"}};
    prefs_text_choice(
        app, f, "displayQuality", "pref_dq", kQuality,
        [](const std::string& t) {
          return std::string_view(t == "fast" ? "Fast" : t == "typical" ? "Typical" : "High Quality");
        },
        160);
  } else if (section == "black") {
    dialog_heading(app, "Options for Black on RGB and Grayscale Devices");
    if (begin_dialog_grid("pref_black_rows", 2)) {
      prefs_row(app, "On Screen:");
      prefs_flag_choice(app, f, "richBlack", "pref_black", "Display All Blacks Accurately",
                        "Display All Blacks as Rich Black");
      prefs_row(app, "Printing / Exporting:");
      prefs_flag_choice(app, f, "richBlackOutput", "pref_black_out", "Output All Blacks Accurately",
                        "Output All Blacks as Rich Black");
      end_dialog_grid();
    }
  }
}

void preferences_dialog_frame(UiApp& app, OpenDialog& dialog) {
  const bool full = prefs_has(dialog.values, "horizontalUnits");
  const std::span<const PreferencesSection> sections = preferences_sections(full);
  std::string current = dialog_field_text(dialog.values, "section");
  if (current.empty()) current = "general";
  ImGui::Dummy(ImVec2(600, 0));  // the window's width: the panes fill it
  preferences_body_layout(
      [&] {
        const VerbatimTexts verbatim;
        for (const PreferencesSection& s : sections)
          if (ui::selectable(cat(dialog_text(app, s.label), "##", s.key), s.key == current).clicked)
            set_dialog_field(dialog.values, "section", json::Value(s.key));
      },
      [&] { preferences_body(current, app, dialog); });
}

std::span<const PreferencesSection> preferences_sections(bool with_document) {
  if (with_document) return kFullSections;
  return kShortSections;
}

std::optional<double> parse_point_length(std::string_view text) {
  Result<double> p = parse_measurement_text(text, Unit::Points);
  if (!p) return std::nullopt;
  return *p;
}

namespace {

// Lines split at line feeds (a carriage return before one dropped), with no
// empty last line after a final line feed.
std::vector<std::string> prefs_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

const json::Value* prefs_field(const json::Value& f, std::string_view key) {
  return f.is_object() ? f.find(key) : nullptr;
}

// `now` holds the settings Preferences opened with, none without a document.
json::Value prefs_doc_arguments(const json::Value& f, const DocSettings* now) {
  // The lengths show the document's unit; one whose text the user left alone
  // goes back exactly, not rounded to the three decimals it was shown with.
  const DocSettings none;
  const DocSettings& base = now ? *now : none;
  auto length = [&](std::string_view key, double start, Unit shown) {
    return dialog_field_length(f, key, shown, now ? std::optional(start) : std::nullopt);
  };
  const Unit unit = base.horizontalUnits;
  json::Object doc;
  doc.insert_or_assign("horizontalUnits", *prefs_field(f, "horizontalUnits"));
  if (const json::Value* v = prefs_field(f, "verticalUnits")) doc.insert_or_assign("verticalUnits", *v);
  json::Object bg;
  bg.insert_or_assign("relativeTo", dialog_field_text(f, "bg.relativeTo"));
  const json::Value* bg_color = prefs_field(f, "bg.color");
  bg.insert_or_assign("color", bg_color ? *bg_color : json::Value(json::Array{140u, 205u, 230u}));
  if (std::optional<double> start = length("bg.start", base.baselineGrid.start, unit))
    bg.insert_or_assign("start", json_number_or_null(std::max(*start, 0.0)));
  if (std::optional<double> inc = length("bg.increment", base.baselineGrid.increment, unit); inc && *inc > 0)
    bg.insert_or_assign("increment", json_number_or_null(*inc));
  if (std::optional<double> t = dialog_field_number(f, "bg.viewThreshold"))
    bg.insert_or_assign("viewThreshold", json_number_or_null(std::clamp(*t / 100, 0.05, 40.0)));
  doc.insert_or_assign("baselineGrid", json::Value(std::move(bg)));
  json::Object grid;
  grid.insert_or_assign("inBack", dialog_field_bool(f, "grid.inBack"));
  const json::Value* grid_color = prefs_field(f, "grid.color");
  grid.insert_or_assign("color", grid_color ? *grid_color : json::Value(json::Array{200u, 200u, 200u}));
  if (std::optional<double> h = length("grid.horizontal", base.grid.horizontal, unit); h && *h > 0)
    grid.insert_or_assign("horizontal", json_number_or_null(*h));
  if (std::optional<double> v = length("grid.vertical", base.grid.vertical, unit); v && *v > 0)
    grid.insert_or_assign("vertical", json_number_or_null(*v));
  if (std::optional<double> s = dialog_field_number(f, "grid.subdivisions"); s && !std::isnan(*s))
    grid.insert_or_assign("subdivisions", static_cast<std::uint64_t>(std::clamp(*s, 1.0, 100.0)));
  doc.insert_or_assign("grid", json::Value(std::move(grid)));
  for (std::string_view key : {"marginColor", "columnColor", "bleedColor", "slugColor"})
    if (const json::Value* v = prefs_field(f, key)) doc.insert_or_assign(std::string(key), *v);
  std::optional<double> ph = length("pasteboard.h", base.pasteboard.first, unit);
  std::optional<double> pv = length("pasteboard.v", base.pasteboard.second, unit);
  if (ph && pv)
    doc.insert_or_assign("pasteboard", json::Value(json::Array{json_number_or_null(std::max(*ph, 0.0)),
                                                               json_number_or_null(std::max(*pv, 0.0))}));
  if (const json::Value* inc = prefs_field(f, "keyboardIncrement"); inc && inc->is_string())
    if (std::optional<double> p = length("keyboardIncrement", base.keyboardIncrement, Unit::Points))
      doc.insert_or_assign("keyboardIncrement", json_number_or_null(std::max(*p, 0.001)));
  json::Object adv;
  for (std::string_view key :
       {"superscriptSize", "superscriptPosition", "subscriptSize", "subscriptPosition"}) {
    std::optional<double> n = dialog_field_number(f, cat("adv.", key));
    if (!n) continue;
    const double v = key.ends_with("Size") ? std::clamp(*n, 1.0, 200.0) : std::clamp(*n, -500.0, 500.0);
    adv.insert_or_assign(std::string(key), json_number_or_null(v));
  }
  doc.insert_or_assign("advancedType", json::Value(std::move(adv)));
  doc.insert_or_assign("overprintBlack", dialog_field_bool(f, "overprintBlack"));
  doc.insert_or_assign("glyphFallback", dialog_field_bool(f, "glyphFallback"));
  return json::Value(std::move(doc));
}

}  // namespace

CommandResult apply_preferences(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  json::Object prefs;
  for (std::string_view key :
       {"scaleStrokes", "dimensionsIncludeStroke", "transformationsAreTotals", "absolutePageNumbers",
        "highlightHj", "highlightKeeps", "highlightCustomTracking", "highlightSubstitutedFonts",
        "richBlackOutput", "typographersQuotes", "showFontNamesInEnglish", "smartTextReflow", "autocorrect",
        "showAddedText", "showNoteAnchors"})
    prefs.insert_or_assign(std::string(key), dialog_field_bool(f, key));
  std::optional<double> minutes = dialog_field_number(f, "recoveryMinutes");
  prefs.insert_or_assign("recoveryMinutes", minutes ? json_number_or_null(*minutes) : json::Value(0.5));
  json::Array pairs;
  for (const std::string& line : prefs_lines(dialog_field_text(f, "autocorrectText")))
    if (std::optional<json::Value> pair = parse_autocorrect_line(line)) pairs.push_back(std::move(*pair));
  prefs.insert_or_assign("autocorrectList", json::Value(std::move(pairs)));
  CommandResult r = run_ui_command(app, "prefs.set", json::Value(std::move(prefs)));
  if (!r) return r;
  app.state.dynamicSpelling = dialog_field_bool(f, "dynamicSpelling");
  if (prefs_field(f, "userWords")) {
    json::Array words;
    // A blank line is a gap the user left, not a word: an empty entry would
    // land in the dictionary and match nothing.
    for (std::string& line : prefs_lines(dialog_field_text(f, "userWords")))
      if (!trim_unicode_space(line).empty()) words.emplace_back(std::move(line));
    json::Object args;
    args.insert_or_assign("words", json::Value(std::move(words)));
    r = run_ui_command(app, "spelling.setWords", json::Value(std::move(args)));
    if (!r) return r;
  }
  // A size the story editor can show: a finite number held to 8 to 36.
  std::optional<double> size = dialog_field_number(f, "storyEditorSize");
  app.state.storyEditorSize =
      size && std::isfinite(*size) ? static_cast<float>(std::clamp(*size, 8.0, 36.0)) : 14.0f;
  invalidate_canvas_render(app);
  const std::string quality = dialog_field_text(f, "displayQuality");
  r = run_ui_command(app,
                     quality == "typical" ? "view.typicalDisplay"
                     : quality == "fast"  ? "view.fastDisplay"
                                          : "view.highQualityDisplay",
                     json::Object{});
  if (!r) return r;
  json::Object black;
  black.insert_or_assign("on", dialog_field_bool(f, "richBlack"));
  r = run_ui_command(app, "window.richBlack", json::Value(std::move(black)));
  if (!r) return r;
  if (std::optional<double> scale = dialog_field_number(f, "uiScale")) {
    json::Object args;
    args.insert_or_assign("scale", json_number_or_null(*scale / 100));
    r = run_ui_command(app, "window.uiScale", json::Value(std::move(args)));
    if (!r) return r;
  }
  if (prefs_field(f, "snap.alignEdges")) {
    json::Object snap;
    snap.insert_or_assign("alignEdges", dialog_field_bool(f, "snap.alignEdges"));
    snap.insert_or_assign("alignCenters", dialog_field_bool(f, "snap.alignCenters"));
    snap.insert_or_assign("smartDimensions", dialog_field_bool(f, "snap.dimensions"));
    snap.insert_or_assign("smartSpacing", dialog_field_bool(f, "snap.spacing"));
    if (std::optional<double> zone = dialog_field_number(f, "snap.zone"))
      snap.insert_or_assign("zone", json_number_or_null(*zone));
    r = run_ui_command(app, "view.snapPreferences", json::Value(std::move(snap)));
    if (!r) return r;
  }
  if (!prefs_field(f, "horizontalUnits")) return json::Value();
  const DocSlot* slot = app.engine.active_slot();
  return run_ui_command(app, "document.preferences",
                        prefs_doc_arguments(f, slot ? &slot->document->settings : nullptr));
}

}  // namespace pm
