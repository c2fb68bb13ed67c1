#include "ui/edition/bleed_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "base/json/writer.h"
#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/kestrova/bleed_background.h"
#include "ui/edition/edition_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/decimal_text.h"
#include "ui/shared/panel_support.h"
#include "ui/state/ui_state.h"

namespace pm {

namespace {

constexpr double kPointsPerMm = 2.834645669291339;
constexpr ImU32 kBleedMuted = IM_COL32(154, 163, 165, 255);
constexpr std::string_view kRichBlack = "KV Noir riche C60 M40 Y40 K100";
constexpr std::string_view kRgbBlack = "KV Noir RVB 0 0 0";

const json::Value* bleed_field(const json::Value& fields, std::string_view key) {
  return fields.is_object() ? fields.find(key) : nullptr;
}

void bleed_set(json::Value& fields, std::string_view key, json::Value value) {
  if (!fields.is_object()) fields = json::Object{};
  fields.as_object().insert_or_assign(std::string(key), std::move(value));
}

std::optional<bool> bleed_bool(const json::Value& fields, std::string_view key) {
  const json::Value* v = bleed_field(fields, key);
  if (v && v->is_bool()) return v->as_bool();
  return std::nullopt;
}

std::string bleed_text(const json::Value& fields, std::string_view key) {
  const json::Value* v = bleed_field(fields, key);
  return v && v->is_string() ? v->as_string() : std::string();
}

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

// 11 points in a colour; the text as given, or translated first.
void bleed_small_label(const UiApp& app, std::string_view text, ImU32 color, bool translate) {
  ui::TextFormat format;
  format.size = 11;
  format.color = color;
  const std::string_view shown = translate ? localize_text(app.french, text) : text;
  const ui::GalleyRef g =
      ui::ctx_layout_text(*ImGui::GetCurrentContext(), shown, format, ImGui::GetContentRegionAvail().x);
  ui::galley_label(*g, text);
}

// The background the last bleed set-up placed, as the dialog's choice.
std::pair<std::string, std::string> background_start(const Document* doc, double largest_bleed) {
  const Item* found = nullptr;
  if (doc)
    for (const auto& spread : doc->spreads) {
      for (const auto& item : spread->items)
        if (item->label == kBleedBackgroundLabel) {
          found = item.get();
          break;
        }
      if (found) break;
    }
  const std::string swatch = found ? found->fill.swatch : std::string();
  if (swatch == kRichBlack) return {"richBlack", ""};
  if (swatch == kRgbBlack) return {"black", ""};
  if (!swatch.empty()) return {"swatch", swatch};
  return {largest_bleed > 0 ? "none" : "black", ""};
}

// The numbers of a JSON array, members of other kinds skipped.
std::vector<double> bleed_numbers(const json::Value* list) {
  std::vector<double> out;
  if (list && list->is_array())
    for (const json::Value& v : list->as_array())
      if (v.is_number()) out.push_back(v.as_f64());
  return out;
}

std::string joined_numbers(const std::vector<double>& values, bool french) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out += cat(i ? " / " : "", format_display_number(values[i], french));
  return out;
}

double number_member(const json::Value& object, std::string_view key) {
  const json::Value* v = bleed_field(object, key);
  return v && v->is_number() ? v->as_f64() : 0;
}

// Asks for the template without waiting when the host can: the answer then
// goes to the bleed dialog that is open by then.
void pick_printer_template(UiApp& app, json::Value& fields) {
  if (app.services.start_pick_file) {
    app.services.start_pick_file("printerTemplate", [](UiApp& a, std::optional<std::string> path) {
      if (path && a.open_dialog && a.open_dialog->dialog == "kvBleed")
        import_printer_template(a, a.open_dialog->values, *path);
    });
    return;
  }
  if (!app.services.pick_file) return;
  if (std::optional<std::string> path = app.services.pick_file("printerTemplate"))
    import_printer_template(app, fields, *path);
}

void printer_template_import_row(UiApp& app, json::Value& fields) {
  const bool clicked = ui::button("Import a Printer Template (PDF)\u2026").clicked;
  props::note_control("printer_template_import");  // where tests driving the pointer find it
  if (clicked) pick_printer_template(app, fields);
  if (const json::Value* name = bleed_field(fields, "template"); name && name->is_string()) {
    ImGui::SameLine();
    const VerbatimTexts verbatim;
    bleed_small_label(app, name->as_string(), kBleedMuted, false);
  }
}

void printer_profile_row(UiApp& app, json::Value& fields) {
  const std::string current = bleed_text(fields, "profile");
  ui::label("Printer profile");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200);
  const std::string closed = current.empty() ? std::string("\u2014") : current;
  if (ImGui::BeginCombo("##kv_printer_profile", closed.c_str())) {
    const VerbatimTexts verbatim;
    const std::vector<PrinterProfile>& list = app.state.printerProfiles;
    std::optional<PrinterProfile> chosen;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (ui::selectable(cat(list[i].name, "##profile", i), list[i].name == current).clicked)
        chosen = list[i];
    ImGui::EndCombo();
    if (chosen) choose_printer_profile(*chosen, fields);
  }
  if (current.empty()) return;
  ImGui::SameLine();
  if (ui::button("Delete").clicked) {
    std::erase_if(app.state.printerProfiles, [&](const PrinterProfile& p) { return p.name == current; });
    bleed_set(fields, "profile", json::Value(""));
  }
}

void save_printer_profile_row(UiApp& app, json::Value& fields) {
  edition_text_field(fields, "profileName", 180);
  ImGui::SameLine();
  ImGui::BeginDisabled(trim_unicode_space(bleed_text(fields, "profileName")).empty());
  if (ui::button("Save as Printer Profile").clicked) save_printer_profile(app.state, fields);
  ImGui::EndDisabled();
}

void bleed_swatch_row(UiApp& app, json::Value& fields) {
  edition_radio_field(fields, "background", "swatch", "Swatch:", true);
  ImGui::SameLine();
  std::string chosen = bleed_text(fields, "swatch");
  ImGui::SetNextItemWidth(180);
  if (ImGui::BeginCombo("##kv_bleed_swatch", chosen.c_str())) {
    const VerbatimTexts verbatim;
    if (const DocSlot* slot = app.engine.active_slot()) {
      std::size_t i = 0;
      for (const Swatch& s : slot->document->swatches) {
        if (s.name == "[None]" || s.hidden) continue;
        if (ui::selectable(cat(s.name, "##bgswatch", i++), s.name == chosen).clicked) chosen = s.name;
      }
    }
    ImGui::EndCombo();
  }
  const json::Value* held = bleed_field(fields, "swatch");
  if (!held || !held->is_string() || held->as_string() != chosen) {
    bleed_set(fields, "swatch", json::Value(chosen));
    bleed_set(fields, "background", json::Value("swatch"));
  }
}

}  // namespace

json::Value bleed_dialog_start_fields(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  const Document* doc = slot ? slot->document.get() : nullptr;
  double width = 210, height = 297, largest = 0;
  bool facing = false, no_spine = false;
  if (doc) {
    const DocSettings& s = doc->settings;
    width = s.pageWidth / kPointsPerMm;
    height = s.pageHeight / kPointsPerMm;
    for (double b : s.bleed) largest = std::max(largest, b);
    largest /= kPointsPerMm;
    facing = s.facingPages;
    no_spine = largest > 0 && s.bleed[2] == 0 && !facing;
  }
  auto [background, swatch] = background_start(doc, largest);
  json::Object f;
  f.insert_or_assign("trimWidth", json::Value(format_field_number(width)));
  f.insert_or_assign("trimHeight", json::Value(format_field_number(height)));
  f.insert_or_assign("bleed", json::Value(format_field_number(largest > 0 ? largest : 3)));
  f.insert_or_assign("safe", json::Value("5"));
  f.insert_or_assign("minPpi", json::Value("300"));
  f.insert_or_assign("facing", json::Value(facing));
  f.insert_or_assign("singlePages", json::Value(false));
  f.insert_or_assign("noSpine", json::Value(no_spine));
  f.insert_or_assign("extend", json::Value(true));
  f.insert_or_assign("background", json::Value(std::move(background)));
  f.insert_or_assign("swatch", json::Value(std::move(swatch)));
  f.insert_or_assign("profile", json::Value(""));
  f.insert_or_assign("profileName", json::Value(""));
  return json::Value(std::move(f));
}

void open_bleed_dialog(UiApp& app) { open_ui_dialog(app, "kvBleed", bleed_dialog_start_fields(app)); }

void bleed_dialog_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  const ImU32 strong = ImGui::GetColorU32(ImGuiCol_Text);
  ImGui::Dummy(ImVec2(std::max(460.0f, ImGui::GetContentRegionAvail().x), 0));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
  edition_section_heading(app.french, "Printer template");
  bleed_small_label(app,
                    "Import the PDF template from the printer's website: its trim size and bleed are read, "
                    "and it shows on every page on a locked layer that doesn't print.",
                    kBleedMuted, true);
  printer_template_import_row(app, f);
  if (const json::Value* message = bleed_field(f, "message"); message && message->is_string()) {
    const VerbatimTexts verbatim;
    bleed_small_label(app, message->as_string(), strong, false);
  }
  printer_profile_row(app, f);
  save_printer_profile_row(app, f);

  edition_section_heading(app.french, "Trim size and bleed");
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 2));
  if (ImGui::BeginTable("kv_bleed_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    for (auto [label, key] :
         {std::pair{"Trim width (mm)", "trimWidth"}, std::pair{"Trim height (mm)", "trimHeight"},
          std::pair{"Bleed (mm)", "bleed"}, std::pair{"Safety margin for text (mm)", "safe"},
          std::pair{"Minimum image resolution (ppi)", "minPpi"}}) {
      ImGui::TableNextColumn();
      ui::label(label);
      ImGui::TableNextColumn();
      edition_text_field(f, key, 70);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (bleed_bool(f, "facing").value_or(false)) {
    edition_checkbox_field(f, "singlePages",
                           "Single pages: bleed on the 4 sides of every page (turns Facing Pages off)");
    bleed_small_label(app,
                      "Facing pages have no bleed at the spine. Check this if the printer wants it on every "
                      "side of each page.",
                      kBleedMuted, true);
  } else {
    edition_checkbox_field(f, "noSpine", "No bleed on the spine side (inside)");
  }

  edition_section_heading(app.french, "Objects at the edge");
  edition_checkbox_field(f, "extend", "Extend objects touching the trim to the bleed edge");
  bleed_small_label(
      app,
      "Filled images are re-cropped to cover the bleed; fitted images keep their exact size (the "
      "background shows in the bleed).",
      kBleedMuted, true);

  edition_section_heading(app.french, "Background behind every page");
  edition_radio_field(f, "background", "none", "None", true);
  edition_radio_field(f, "background", "black", "Black RGB 0 0 0 (the black of RGB images: no visible seam)",
                      true);
  edition_radio_field(f, "background", "richBlack", "Rich black C60 M40 Y40 K100", true);
  bleed_swatch_row(app, f);
  bleed_small_label(app,
                    "Page + bleed, on the locked \"Bleed\" layer at the bottom; applying again replaces it.",
                    kBleedMuted, true);
  bleed_small_label(
      app,
      "Then export the PDF with \"Use document bleed\": the PDF is the trim size plus the bleed, "
      "its TrimBox at the trim.",
      kBleedMuted, true);
  ImGui::PopTextWrapPos();
}

json::Value bleed_command_arguments(const json::Value& fields) {
  const double b = read_field_number(fields, "bleed").value_or(0);
  const bool single =
      bleed_bool(fields, "facing").value_or(false) && bleed_bool(fields, "singlePages").value_or(false);
  json::Object args;
  if (bleed_bool(fields, "noSpine").value_or(false) && !single)
    args.insert_or_assign("bleed", json::Value(json::Array{finite_or_null(b), finite_or_null(b),
                                                           json::Value(0.0), finite_or_null(b)}));
  else
    args.insert_or_assign("bleed", finite_or_null(b));
  args.insert_or_assign("singlePages", json::Value(single));
  args.insert_or_assign("extend", json::Value(bleed_bool(fields, "extend").value_or(false)));
  const json::Value* bg = bleed_field(fields, "background");
  std::string background = bg && bg->is_string() ? bg->as_string() : std::string("none");
  if (background == "swatch") {
    background = bleed_text(fields, "swatch");
    if (background.empty()) background = "none";
  }
  args.insert_or_assign("background", json::Value(std::move(background)));
  args.insert_or_assign("safe", finite_or_null(read_field_number(fields, "safe").value_or(5)));
  args.insert_or_assign("minPpi", finite_or_null(read_field_number(fields, "minPpi").value_or(300)));
  return json::Value(std::move(args));
}

CommandResult reopen_dialog_with_message(UiApp& app, std::string_view id, json::Value fields,
                                         std::string message) {
  bleed_set(fields, "message", json::Value(message));
  app.open_dialog = OpenDialog{std::string(id), std::move(fields)};
  return Err(CommandError::msg(std::move(message)));
}

CommandResult apply_bleed_dialog(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  const auto say = [&](std::string_view french, std::string_view english) {
    return std::string(app.french ? french : english);
  };
  const std::optional<double> width = read_field_number(f, "trimWidth");
  const std::optional<double> height = read_field_number(f, "trimHeight");
  if (!width || !height)
    return reopen_dialog_with_message(
        app, "kvBleed", f,
        say("Indiquez la largeur et la hauteur finies en mm.", "Give the finished width and height in mm."));
  const std::optional<double> bleed = read_field_number(f, "bleed");
  if (!bleed || !(*bleed >= 0 && *bleed <= 20))
    return reopen_dialog_with_message(app, "kvBleed", f,
                                      say("Le fond perdu doit \u00eatre compris entre 0 et 20 mm.",
                                          "The bleed must be between 0 and 20 mm."));
  double page_w = *width, page_h = *height;
  if (const DocSlot* slot = app.engine.active_slot()) {
    page_w = slot->document->settings.pageWidth / kPointsPerMm;
    page_h = slot->document->settings.pageHeight / kPointsPerMm;
  }
  // The template read when it was picked, the trim size and the bleed go
  // to the document together, as one undo step.
  json::Value args = bleed_command_arguments(f);
  if (!(std::fabs(page_w - *width) <= 0.05) || !(std::fabs(page_h - *height) <= 0.05)) {
    bleed_set(args, "trimWidth", finite_or_null(*width));
    bleed_set(args, "trimHeight", finite_or_null(*height));
  }
  if (const json::Value* t = bleed_field(f, "templateArguments"); t && t->is_object())
    bleed_set(args, "template", *t);
  CommandResult result = run_ui_command(app, "kestrova.applyBleed", std::move(args));
  if (!result)
    return reopen_dialog_with_message(app, "kvBleed", f,
                                      cat(say("Fond perdu non appliqu\u00e9 : ", "Bleed not applied: "),
                                          fmt_command_error(result.error())));
  const auto member = [&](std::string_view key) {
    const json::Value* v = bleed_field(*result, key);
    return v ? json::to_compact(*v) : std::string("null");
  };
  set_status_message(app, app.french ? cat("Fond perdu appliqu\u00e9 : ", member("extended"),
                                           " objet(s) agrandi(s), ", member("backgrounds"), " fond(s).")
                                     : cat("Bleed applied: ", member("extended"), " object(s) extended, ",
                                           member("backgrounds"), " background(s)."));
  open_ui_dialog(app, "kvBleedReport", *result);
  return result;
}

namespace {

// The printer-template lines in the interface's language.
std::string template_refused_line(bool french, bool no_trim_box, const std::string& error) {
  if (no_trim_box)
    return french ? cat("Ce PDF n'indique pas son format fini (TrimBox). Tapez la largeur et la hauteur "
                        "finies ci-dessous (donn\u00e9es par l'imprimeur), puis importez-le de nouveau. (",
                        error, ")")
                  : cat("This PDF does not give its trim size (TrimBox). Type the finished width and height "
                        "below (from the printer), then import it again. (",
                        error, ")");
  return cat(french ? "Gabarit non import\u00e9 : " : "Template not imported: ", error);
}

std::string template_read_line(bool french, std::string_view name, double w, double h,
                               const std::vector<double>& bleeds, bool given, const json::Value* warning) {
  std::string line =
      french
          ? cat("Gabarit ", name, " : format fini ", format_display_number(w, true), " \u00d7 ",
                format_display_number(h, true), " mm, fond perdu ", joined_numbers(bleeds, true), " mm",
                given ? " (format fini indiqu\u00e9 dans la fen\u00eatre : le PDF n'a pas de TrimBox)" : "",
                ".")
          : cat("Template ", name, ": trim size ", format_display_number(w, false), " \u00d7 ",
                format_display_number(h, false), " mm, bleed ", joined_numbers(bleeds, false), " mm",
                given ? " (trim size typed in the window: the PDF has no TrimBox)" : "", ".");
  if (warning && warning->is_string())
    line += cat(french ? " Attention : " : " Warning: ", warning->as_string(), ".");
  return line;
}

}  // namespace

void import_printer_template(UiApp& app, json::Value& fields, const std::string& path) {
  // Only read here: the document takes the template when the dialog is
  // confirmed, and Cancel leaves it as it was.
  json::Object args;
  args.insert_or_assign("path", json::Value(path));
  args.insert_or_assign("apply", json::Value(false));
  args.insert_or_assign("lang", json::Value(app.french ? "fr" : ""));
  CommandResult result = run_ui_command(app, "kestrova.printerTemplate", json::Value(args));
  const auto no_trim_box = [](const CommandResult& r) {
    return !r && fmt_command_error(r.error()).find("TrimBox") != std::string::npos;
  };
  if (no_trim_box(result)) {
    const std::optional<double> w = read_field_number(fields, "trimWidth");
    const std::optional<double> h = read_field_number(fields, "trimHeight");
    if (w && h) {
      args.insert_or_assign("trimWidth", finite_or_null(*w));
      args.insert_or_assign("trimHeight", finite_or_null(*h));
      result = run_ui_command(app, "kestrova.printerTemplate", json::Value(args));
    }
  }
  if (!result) {
    const std::string error = fmt_command_error(result.error());
    bleed_set(fields, "message", json::Value(template_refused_line(app.french, no_trim_box(result), error)));
    return;
  }
  const json::Value& r = *result;
  const std::vector<double> bleeds = bleed_numbers(bleed_field(r, "bleed"));
  double largest = 0;
  for (double b : bleeds) largest = std::max(largest, b);
  const double w = number_member(r, "trimWidth"), h = number_member(r, "trimHeight");
  bleed_set(fields, "trimWidth", json::Value(format_field_number(w)));
  bleed_set(fields, "trimHeight", json::Value(format_field_number(h)));
  bleed_set(fields, "bleed", json::Value(format_field_number(largest)));
  bleed_set(fields, "noSpine", json::Value(bleeds.size() >= 3 && bleeds[2] == 0 && largest > 0));
  const std::string name = path_display_name(path);
  bleed_set(fields, "template", json::Value(name));
  args.insert_or_assign("apply", json::Value(true));
  bleed_set(fields, "templateArguments", json::Value(std::move(args)));
  const json::Value* source = bleed_field(r, "source");
  const bool given = source && source->is_string() && source->as_string() == "given";
  bleed_set(
      fields, "message",
      json::Value(template_read_line(app.french, name, w, h, bleeds, given, bleed_field(r, "warning"))));
}

void choose_printer_profile(const PrinterProfile& p, json::Value& fields) {
  bleed_set(fields, "profile", json::Value(p.name));
  bleed_set(fields, "profileName", json::Value(p.name));
  bleed_set(fields, "trimWidth", json::Value(format_field_number(p.trimWidth)));
  bleed_set(fields, "trimHeight", json::Value(format_field_number(p.trimHeight)));
  bleed_set(fields, "bleed", json::Value(format_field_number(p.bleed)));
  bleed_set(fields, "safe", json::Value(format_field_number(p.safe)));
  bleed_set(fields, "minPpi", json::Value(format_field_number(p.minPpi)));
  bleed_set(fields, "noSpine", json::Value(p.noSpine));
  bleed_set(fields, "singlePages", json::Value(p.singlePages));
}

void save_printer_profile(UiState& state, json::Value& fields) {
  const std::string name(trim_unicode_space(bleed_text(fields, "profileName")));
  if (name.empty()) return;
  PrinterProfile p;
  p.name = name;
  p.trimWidth = read_field_number(fields, "trimWidth").value_or(0);
  p.trimHeight = read_field_number(fields, "trimHeight").value_or(0);
  p.bleed = read_field_number(fields, "bleed").value_or(3);
  p.safe = read_field_number(fields, "safe").value_or(5);
  p.minPpi = read_field_number(fields, "minPpi").value_or(300);
  p.noSpine = bleed_bool(fields, "noSpine").value_or(false);
  p.singlePages = bleed_bool(fields, "singlePages").value_or(false);
  std::vector<PrinterProfile>& list = state.printerProfiles;
  std::erase_if(list, [&](const PrinterProfile& q) { return q.name == name; });
  list.push_back(std::move(p));
  std::stable_sort(list.begin(), list.end(), [](const PrinterProfile& a, const PrinterProfile& b) {
    return to_lower_ascii(a.name) < to_lower_ascii(b.name);
  });
  bleed_set(fields, "profile", json::Value(name));
}

std::string bleed_report_pages(const json::Value& list, bool french) {
  if (!list.is_array()) return {};
  std::vector<std::string_view> pages;
  for (const json::Value& v : list.as_array())
    if (v.is_string()) pages.push_back(v.as_string());
  if (pages.empty()) return {};
  std::string line = french ? "Pages : " : "Pages: ";
  for (std::size_t i = 0; i < pages.size() && i < 40; ++i) line += cat(i ? ", " : "", pages[i]);
  if (pages.size() > 40) line += cat(" \u2026 (+", pages.size() - 40, ")");
  return line;
}

void bleed_report_body(UiApp& app, OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  const VerbatimTexts verbatim;  // the report picks its language itself
  const bool fr = app.french;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
  ui::TextFormat heading;
  heading.family = "semibold";
  heading.size = 13;
  heading.color = ImGui::GetColorU32(ImGuiCol_Text);
  const std::string bleeds = cat(fr ? "Fond perdu (haut / bas / int\u00e9rieur / ext\u00e9rieur) : "
                                    : "Bleed (top / bottom / inside / outside): ",
                                 joined_numbers(bleed_numbers(bleed_field(f, "bleed")), fr), " mm");
  ui::galley_label(*ui::ctx_layout_text(*ImGui::GetCurrentContext(), bleeds, heading), bleeds);
  const auto count = [&](std::string_view key) {
    const json::Value* v = bleed_field(f, key);
    return v ? json::to_compact(*v) : std::string("0");
  };
  ui::label(fr ? cat(count("extended"), " objet(s) agrandi(s) jusqu'au bord du fond perdu, ",
                     count("backgrounds"), " fond(s) de page.")
               : cat(count("extended"), " object(s) extended to the bleed edge, ", count("backgrounds"),
                     " page background(s)."));
  struct ReportList {
    const char* key;
    const char* french;
    const char* english;
  };
  static constexpr ReportList kLists[] = {
      {"gaps", "Objets qui s'arr\u00eatent \u00e0 la coupe (liser\u00e9 blanc possible)",
       "Objects that stop at the trim (a white edge may show)"},
      {"locked", "Objets verrouill\u00e9s non agrandis", "Locked objects not extended"},
      {"textNearTrim", "Texte dans la zone de s\u00e9curit\u00e9 (risque d'\u00eatre coup\u00e9)",
       "Text in the safety margin (it may be cut)"},
      {"lowResolution", "Images sous la r\u00e9solution minimale", "Images under the minimum resolution"}};
  bool any = false;
  for (const ReportList& l : kLists) {
    const json::Value* list = bleed_field(f, l.key);
    const std::string pages = list ? bleed_report_pages(*list, fr) : std::string();
    if (pages.empty()) continue;
    any = true;
    edition_section_heading(false, fr ? l.french : l.english);  // already in the interface's language
    bleed_small_label(app, pages, kBleedMuted, false);
  }
  if (!any)
    ui::label_colored(
        fr ? "Rien \u00e0 signaler : le document est pr\u00eat pour l'export PDF avec fond perdu."
           : "Nothing to report: the document is ready for PDF export with bleed.",
        IM_COL32(255, 0, 186, 255));
  ImGui::Dummy(ImVec2(0, 4));
  bleed_small_label(
      app,
      fr ? "Export : Fichier \u203a Exporter en PDF, cochez \u00ab Utiliser le fond perdu du document \u00bb."
         : "Export: File \u203a Export PDF\u2026, tick \u201cUse document bleed\u201d.",
      kBleedMuted, false);
  ImGui::PopTextWrapPos();
}

}  // namespace pm
