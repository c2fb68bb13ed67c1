#include "ui/edition/import_images_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/kestrova/image_files.h"
#include "engine/kestrova/natural_order.h"
#include "ui/edition/edition_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/brand_marks.h"
#include "ui/shared/font_family_list.h"
#include "ui/shared/image_table_lists.h"

namespace pm {

namespace {

constexpr ImU32 kImportMuted = IM_COL32(154, 163, 165, 255);

double active_top_bleed_mm(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  if (!slot || !slot->document) return 0;
  return slot->document->settings.bleed[0] * 25.4 / 72.0;
}

const json::Value* import_field(const json::Value& fields, std::string_view key) {
  return fields.is_object() ? fields.find(key) : nullptr;
}

bool import_flag(const json::Value& fields, std::string_view key) {
  const json::Value* v = import_field(fields, key);
  return v && v->is_bool() && v->as_bool();
}

std::string import_text(const json::Value& fields, std::string_view key, std::string_view fallback) {
  const json::Value* v = import_field(fields, key);
  return v && v->is_string() ? v->as_string() : std::string(fallback);
}

void import_label(std::string_view text, float size, std::string_view family, ImU32 color) {
  ui::TextFormat format;
  format.family = std::string(family);
  format.size = size;
  format.color = color;
  ui::galley_label(*ui::ctx_layout_text(*ImGui::GetCurrentContext(), text, format), text);
}

std::uint64_t import_count(const json::Value& result, std::string_view key) {
  const json::Value* v = import_field(result, key);
  return v && v->kind() == json::Kind::U64 ? v->as_u64() : 0;
}

// The table's text colour, one of the document's swatches.
void import_table_colour_combo(const UiApp& app, json::Value& f) {
  std::string color = import_text(f, "textColor", "[Black]");
  ImGui::SetNextItemWidth(220);
  if (ImGui::BeginCombo("##image_table_colour", color.c_str(), ImGuiComboFlags_HeightLarge)) {
    image_table_color_list(app, color);
    ImGui::EndCombo();
  }
  f.as_object().insert_or_assign("textColor", json::Value(std::move(color)));
}

// The table's font family, from the families the document sees.
void import_table_font_combo(const UiApp& app, json::Value& f) {
  const std::string family = import_text(f, "fontFamily", "Inter");
  ImGui::SetNextItemWidth(220);
  if (ImGui::BeginCombo("##image_table_font", family.c_str(), ImGuiComboFlags_HeightLarge)) {
    const Shared<std::vector<FontFamilyEntry>> entries = font_family_entries(app);
    image_table_font_list(app, *entries, f);
    if (import_text(f, "fontFamily", "Inter") != family) ImGui::CloseCurrentPopup();
    ImGui::EndCombo();
  }
}

}  // namespace

json::Value import_images_start_fields(UiApp& app, json::Value fields) {
  if (!fields.is_object()) fields = json::Object{};
  json::Object& f = fields.as_object();
  auto start = [&](std::string_view key, json::Value value) {
    if (f.find(key) == f.end()) f.insert_or_assign(std::string(key), std::move(value));
  };
  start("paths", json::Value(json::Array{}));
  start("folder", json::Value(""));
  start("place", json::Value(active_top_bleed_mm(app) > 0 ? "bleed" : "trim"));
  start("fit", json::Value("fill"));
  start("where", json::Value("end"));
  start("reuse", json::Value(true));
  start("titles", json::Value(false));
  start("imageToc", json::Value(false));
  start("thumbnailMm", json::Value("20"));
  start("tableBackground", json::Value("white"));
  start("textColor", json::Value("[Black]"));
  start("fontFamily", json::Value("Inter"));
  start("page", json::Value(std::uint64_t(page_at_view_centre(app).value_or(0))));
  return fields;
}

CommandResult run_import_images_action(UiApp& app, bool folder) {
  if (folder) {
    if (!app.services.pick_folder) return json::Value();
    const std::optional<std::string> chosen = app.services.pick_folder();
    if (!chosen) return json::Value();
    auto images = list_folder_images(*chosen);
    if (!images) {
      set_status_message(app, images.error().message);
      return Err(images.error());
    }
    if (images->empty()) {
      set_status_message(app, std::string(localize_text(app.french, "No images in this folder.")));
      return json::Value();
    }
    open_import_images_dialog(app, *images, path_display_name(*chosen));
    return json::Value();
  }
  if (!app.services.pick_files) return Err(CommandError::msg("needs a file picker"));
  std::vector<std::string> paths = app.services.pick_files("images");
  if (paths.empty()) return json::Value();
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return natural_less(file_name_of(a), file_name_of(b));
  });
  open_import_images_dialog(app, paths, "");
  return json::Value();
}

void open_import_images_dialog(UiApp& app, const std::vector<std::string>& paths, const std::string& folder) {
  // Over the start screen the pages go into a new document, never into the
  // one hidden under it.
  if (!app.engine.active_slot() || start_screen_shown(app)) {
    json::Object blank;
    blank.insert_or_assign("template", json::Value("vierge"));
    blank.insert_or_assign("layout", json::Value(false));
    blank.insert_or_assign("lang", json::Value(app.state.language));
    (void)run_ui_command(app, "kestrova.newFromTemplate", json::Value(std::move(blank)));
  }
  json::Array list;
  for (const std::string& p : paths) list.push_back(json::Value(p));
  json::Object f;
  f.insert_or_assign("paths", json::Value(std::move(list)));
  f.insert_or_assign("folder", json::Value(folder));
  app.open_dialog = OpenDialog{"kvImportImages", import_images_start_fields(app, json::Value(std::move(f)))};
}

std::string import_images_header(bool french, const json::Value& fields) {
  const json::Value* paths = import_field(fields, "paths");
  const std::size_t n = paths && paths->is_array() ? paths->as_array().size() : 0;
  std::string header = n == 1 ? std::string(localize_text(french, "1 image"))
                              : std::string(localize_text(french, "{n} images"));
  if (const std::size_t at = header.find("{n}"); at != std::string::npos)
    header.replace(at, 3, std::to_string(n));
  const std::string folder = import_text(fields, "folder", "");
  if (!folder.empty()) header += cat(" \u2014 \u00ab ", folder, " \u00bb");
  return header;
}

void import_images_dialog_body(UiApp& app, OpenDialog& dialog) {
  json::Value& f = dialog.values;
  if (!import_field(f, "place")) f = import_images_start_fields(app, std::move(f));
  {
    const float width = std::max(440.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    paint_brand_band(*ImGui::GetWindowDrawList(), at, ImVec2(at.x + width, at.y + 4));
    ImGui::Dummy(ImVec2(width, 4 + 6));  // the band, then its space
  }
  import_label(import_images_header(app.french, f), 13, "semibold", ImGui::GetColorU32(ImGuiCol_Text));
  if (const json::Value* paths = import_field(f, "paths");
      paths && paths->is_array() && !paths->as_array().empty()) {
    const auto& list = paths->as_array();
    const auto name = [](const json::Value& v) {
      return v.is_string() ? path_display_name(v.as_string()) : "";
    };
    import_label(cat(name(list.front()), " \u2192 ", name(list.back())), 11, "", kImportMuted);
    import_label(
        localize_text(app.french, "One page per image, in the order of their numbers (2 before 10)."), 11, "",
        kImportMuted);
  }
  const double bleed = active_top_bleed_mm(app);
  edition_section_heading(app.french, "Placement");
  const std::string bleed_label =
      cat(localize_text(app.french, "Full page, with bleed \u2014 to print edge to edge"), " (",
          format_display_number(bleed, app.french), " mm)");
  {
    const VerbatimTexts verbatim;
    edition_radio_field(f, "place", "bleed", bleed_label, bleed > 0);
  }
  edition_radio_field(f, "place", "trim", "Full page, exact size (no bleed)", true);
  edition_radio_field(f, "place", "margins", "Inside the margins", true);
  edition_section_heading(app.french, "Fitting");
  edition_radio_field(f, "fit", "fill", "Fill (the image covers the frame, cropped if needed)", true);
  edition_radio_field(f, "fit", "fit", "Fit (the whole image is visible)", true);
  edition_section_heading(app.french, "Where");
  edition_radio_field(f, "where", "end", "At the end of the document", true);
  edition_radio_field(f, "where", "after", "After the current page", true);
  ImGui::Dummy(ImVec2(0, 4));
  edition_checkbox_field(f, "reuse", "Fill the empty pages (without frames) first");
  edition_checkbox_field(
      f, "titles",
      "Give each page the name of its image as a title (for the table of contents; not printed)");
  edition_section_heading(app.french, "Table des mati\u00e8res des images");
  edition_checkbox_field(f, "imageToc",
                         "Cr\u00e9er une table des images apr\u00e8s la derni\u00e8re page import\u00e9e");
  if (!import_flag(f, "imageToc")) return;
  ui::label("Taille des vignettes en mm (20 = 2 cm) :");
  ImGui::SameLine();
  edition_text_field(f, "thumbnailMm", 60);
  const std::string before = import_text(f, "tableBackground", "white");
  edition_radio_field(f, "tableBackground", "white", "Fond blanc pour impression (table uniquement)", true);
  edition_radio_field(f, "tableBackground", "black", "Fond noir absolu (table uniquement)", true);
  const std::string after = import_text(f, "tableBackground", "white");
  if (after != before)
    f.as_object().insert_or_assign("textColor", json::Value(after == "black" ? "[Paper]" : "[Black]"));
  import_table_colour_combo(app, f);
  import_table_font_combo(app, f);
  for (std::string_view line :
       {"Couleur de police : choisissez un nuancier du document ; ajoutez vos couleurs dans Nuancier.",
        "Une vignette \u00e0 gauche, le nom du fichier et le num\u00e9ro de page \u00e0 droite.",
        "Chaque ligne est un groupe redimensionnable ; son texte reste \u00e9ditable."})
    import_label(ui::apply_text_hook(line), 11, "", kImportMuted);
}

CommandResult import_images_arguments(const UiApp& app, const json::Value& fields) {
  json::Object args = fields.is_object() ? fields.as_object() : json::Object{};
  if (auto folder = args.find("folder"); folder != args.end()) args.erase(folder);
  args.insert_or_assign("lang", json::Value(app.state.language));
  if (import_flag(fields, "imageToc")) {
    const std::optional<double> mm = read_field_number(fields, "thumbnailMm");
    if (!mm) return Err(CommandError::msg("Indiquez une taille de vignette entre 5 et 80 mm."));
    args.insert_or_assign("thumbnailMm", std::isfinite(*mm) ? json::Value(*mm) : json::Value());
  } else {
    args.insert_or_assign("thumbnailMm", json::Value(std::uint64_t{20}));
  }
  return json::Value(std::move(args));
}

CommandResult apply_import_images_dialog(UiApp& app, const OpenDialog& dialog) {
  CommandResult args = import_images_arguments(app, dialog.values);
  if (!args) {
    set_status_message(app, args.error().message);
    return args;
  }
  // Thousands of images take a while: the pointer says that work goes on.
  CommandResult result =
      while_busy(app, [&] { return run_ui_command(app, "kestrova.importImages", std::move(*args)); });
  if (!result) return result;
  const std::uint64_t pages = import_count(*result, "pages");
  const std::uint64_t low = import_count(*result, "lowResolution");
  if (const json::Value* first = import_field(*result, "first"); first && first->kind() == json::Kind::U64)
    go_to_page(app, std::size_t(first->as_u64()));
  const bool french = !app.state.language.empty();
  std::string message = french ? cat(std::to_string(pages), " page(s) cr\u00e9\u00e9e(s).")
                               : cat(std::to_string(pages), " page(s) created.");
  if (const std::uint64_t entries = import_count(*result, "imageTocEntries"); entries > 0)
    message += cat(" Table des images : ", std::to_string(entries), " r\u00e9f\u00e9rences, ",
                   std::to_string(import_count(*result, "imageTocPages")), " page(s).");
  if (low > 0)
    message += french
                   ? cat(" Attention : ", std::to_string(low), " image(s) sous 200 ppp \u00e0 cette taille.")
                   : cat(" Warning: ", std::to_string(low), " image(s) under 200 ppi at this size.");
  set_status_message(app, message);
  return result;
}

}  // namespace pm
