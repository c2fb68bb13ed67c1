#include "ui/dialogs/objects/object_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/frame.h"
#include "engine/engine.h"
#include "geom/units.h"
#include "ui/app_state.h"
#include "ui/dialogs/dialog_defaults.h"
#include "ui/dialogs/dialog_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

// The largest frame side and crop amount the dialogs accept, in points.
constexpr double kObjDlgLargestLength = 1000000;

// A drop-down showing `face`; runs `list` while its pop-up is open.
template <class List>
void objdlg_combo(std::string_view id, std::string_view face, float width, List&& list) {
  if (width > 0) ImGui::SetNextItemWidth(width);
  const std::string name = cat("##", id);
  const std::string shown(face);
  const VerbatimTexts verbatim;  // faces are already in the interface language
  if (ImGui::BeginCombo(name.c_str(), shown.c_str())) {
    list();
    ImGui::EndCombo();
  }
}

// One selectable line per entry; a click stores the entry's value as text.
void objdlg_value_list(bool french, std::span<const DialogListEntry> entries, std::string_view current,
                       OpenDialog& dialog, std::string_view key) {
  const VerbatimTexts verbatim;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DialogListEntry& e = entries[i];
    if (ui::selectable(cat(localize_text(french, e.label), "##", key, i), e.value == current).clicked)
      set_dialog_field(dialog.values, key, json::Value(e.value));
  }
}

// A label in the interface language, in the next grid cell.
void objdlg_cell_label(bool french, std::string_view english) {
  dialog_grid_cell();
  const VerbatimTexts verbatim;
  ui::label(localize_text(french, english));
}

void objdlg_cell_edit(OpenDialog& dialog, std::string_view key, float width) {
  dialog_grid_cell();
  dialog_field_text_edit(dialog.values, key, width);
}

const json::Value* objdlg_member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}

bool objdlg_bool_or_false(const json::Value& fields, std::string_view key) {
  const json::Value* v = objdlg_member(fields, key);
  return v && v->is_bool() && v->as_bool();
}

// Whether a length field holds something to read (not absent, null or blank).
bool objdlg_filled(const json::Value& fields, std::string_view key) {
  const json::Value* v = objdlg_member(fields, key);
  if (!v || v->is_null()) return false;
  return !(v->is_string() && trim_unicode_space(v->as_string()).empty());
}

// "{label} {range}" in the interface language: the status line of a field
// that was refused.
std::string objdlg_problem(bool french, std::string_view label, std::string_view range) {
  return cat(localize_text(french, label), " ", localize_text(french, range));
}

// Puts the refused dialog back with its status line; nothing is sent.
CommandResult objdlg_refuse(UiApp& app, OpenDialog dialog, std::string problem) {
  set_dialog_field(dialog.values, "status", json::Value(problem));
  app.open_dialog = std::move(dialog);
  return Err(CommandError::msg(std::move(problem)));
}

constexpr DialogListEntry kSearchScopes[] = {
    {"document", "document"}, {"story", "story"}, {"selection", "selection"}};
constexpr DialogListEntry kObjectKinds[] = {{"", "(any)"},      {"text", "text"}, {"graphic", "graphic"},
                                            {"shape", "shape"}, {"line", "line"}, {"group", "group"}};

constexpr DialogListEntry kFittings[] = {{"none", "None"},
                                         {"fillProportionally", "Fill Frame Proportionally"},
                                         {"fitProportionally", "Fit Content Proportionally"},
                                         {"fitContentToFrame", "Fit Content to Frame"},
                                         {"centerContent", "Center Content"}};

constexpr DialogListEntry kPdfBoxes[] = {
    {"crop", "Crop"}, {"trim", "Trim"}, {"bleed", "Bleed"}, {"art", "Art"}, {"media", "Media"}};

constexpr DialogListEntry kVerticalJustifications[] = {
    {"top", "Top"}, {"center", "Center"}, {"bottom", "Bottom"}, {"justify", "Justify"}};

constexpr QrField kQrUrl[] = {{"content", "URL:"}};
constexpr QrField kQrText[] = {{"content", "Text:"}};
constexpr QrField kQrSms[] = {{"number", "Cell Number:"}, {"message", "Message:"}};
constexpr QrField kQrEmail[] = {{"to", "Email Address:"}, {"subject", "Subject:"}, {"body", "Message:"}};
constexpr QrField kQrVcard[] = {
    {"name", "Name:"}, {"org", "Organization:"}, {"phone", "Phone:"}, {"email", "Email:"}, {"url", "URL:"}};

constexpr QrType kQrTypes[] = {{"url", "Web Hyperlink", kQrUrl},
                               {"text", "Plain Text", kQrText},
                               {"sms", "Text Message", kQrSms},
                               {"email", "Email", kQrEmail},
                               {"vcard", "Business Card", kQrVcard}};

}  // namespace

std::span<const DialogListEntry> fitting_entries() { return kFittings; }
std::span<const DialogListEntry> vertical_justification_entries() { return kVerticalJustifications; }
std::span<const QrType> qr_types() { return kQrTypes; }

// ---------------------------------------------------------------- Find/Change

void search_scope_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key) {
  objdlg_value_list(french, kSearchScopes, current, dialog, key);
}

void object_kind_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key) {
  objdlg_value_list(french, kObjectKinds, current, dialog, key);
}

void swatch_choice_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key,
                        std::string_view empty_label, std::span<const std::string> swatches) {
  const VerbatimTexts verbatim;
  if (ui::selectable(cat(localize_text(french, empty_label), "##", key, "empty"), current.empty()).clicked)
    set_dialog_field(dialog.values, key, json::Value(""));
  for (std::size_t i = 0; i < swatches.size(); ++i)
    if (ui::selectable(cat(swatches[i], "##", key, i), swatches[i] == current).clicked)
      set_dialog_field(dialog.values, key, json::Value(swatches[i]));
}

std::vector<std::string> visible_swatch_names(const UiApp& app) {
  std::vector<std::string> out;
  const DocSlot* slot = app.engine.active_slot();
  if (!slot) return out;
  for (const Swatch& s : slot->document->swatches)
    if (!s.hidden) out.push_back(s.name);
  return out;
}

void find_text_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("fc", 2)) return;
  objdlg_cell_label(french, "Find what:");
  objdlg_cell_edit(dialog, "find", 260);
  objdlg_cell_label(french, "Change to:");
  objdlg_cell_edit(dialog, "change", 260);
  objdlg_cell_label(french, "Search:");
  dialog_grid_cell();
  const std::string scope = dialog_field_text(dialog.values, "scope");
  objdlg_combo("fcscope", localize_text(french, scope), 0,
               [&] { search_scope_list(french, scope, dialog, "scope"); });
  end_dialog_grid();
}

void find_object_grid(bool french, OpenDialog& dialog, std::span<const std::string> swatches) {
  if (!begin_dialog_grid("fco", 2)) return;
  struct Row {
    std::string_view key, label, empty;
  };
  for (const Row& row :
       {Row{"objFill", "Find fill:", "(any)"}, Row{"objChangeFill", "Change fill to:", "(unchanged)"}}) {
    objdlg_cell_label(french, row.label);
    dialog_grid_cell();
    const std::string current = dialog_field_text(dialog.values, row.key);
    objdlg_combo(row.key, current.empty() ? localize_text(french, row.empty) : std::string_view(current), 180,
                 [&] { swatch_choice_list(french, current, dialog, row.key, row.empty, swatches); });
  }
  objdlg_cell_label(french, "Kind:");
  dialog_grid_cell();
  const std::string kind = dialog_field_text(dialog.values, "objKind");
  objdlg_combo("objKind", kind.empty() ? localize_text(french, "(any)") : std::string_view(kind), 0,
               [&] { object_kind_list(french, kind, dialog, "objKind"); });
  end_dialog_grid();
}

CommandResult apply_find_change(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  // Object searches run from the body's buttons: OK only closes.
  if (objdlg_bool_or_false(f, "objectMode")) return json::Value();
  json::Object args;
  args.insert_or_assign("find", dialog_field_text(f, "find"));
  args.insert_or_assign("change", dialog_field_text(f, "change"));
  for (std::string_view key : {"grep", "caseSensitive", "wholeWord"})
    args.insert_or_assign(std::string(key), objdlg_bool_or_false(f, key));
  args.insert_or_assign("scope", dialog_field_text(f, "scope"));
  return run_ui_command(app, "find.change", json::Value(std::move(args)));
}

// -------------------------------------------------------- Frame Fitting Options

std::string_view fitting_label(std::string_view value) {
  for (const DialogListEntry& e : kFittings)
    if (e.value == value) return e.label;
  return "None";
}

void fitting_list(bool french, std::string_view current, OpenDialog& dialog) {
  objdlg_value_list(french, kFittings, current, dialog, "fitting");
}

std::uint8_t align_index(const OpenDialog& dialog) {
  std::optional<double> n = dialog_field_number(dialog.values, "align");
  if (!n) return 4;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(saturating_count(*n), 255));
}

void align_grid(std::uint8_t current, OpenDialog& dialog) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(1, 1));
  if (!ImGui::BeginTable("ff_align", 3, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::PopStyleVar();
    return;
  }
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  for (int i = 0; i < 9; ++i) {
    ImGui::TableNextColumn();
    ImGui::PushID(i);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##cell", ImVec2(14, 14));
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (i == current)
      list->AddRectFilled(ImVec2(at.x + 2, at.y + 2), ImVec2(at.x + 12, at.y + 12), ink);
    else
      list->AddRect(ImVec2(at.x + 3, at.y + 3), ImVec2(at.x + 11, at.y + 11), ink, 0, 0, 1.0f);
    if (clicked) set_dialog_field(dialog.values, "align", json::Value(std::uint64_t(i)));
    ImGui::PopID();
  }
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void crop_amount_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("ff_crop", 4)) return;
  objdlg_cell_label(french, "Top:");
  objdlg_cell_edit(dialog, "cropTop", 70);
  objdlg_cell_label(french, "Left:");
  objdlg_cell_edit(dialog, "cropLeft", 70);
  objdlg_cell_label(french, "Bottom:");
  objdlg_cell_edit(dialog, "cropBottom", 70);
  objdlg_cell_label(french, "Right:");
  objdlg_cell_edit(dialog, "cropRight", 70);
  end_dialog_grid();
}

std::optional<double> dialog_field_points(const json::Value& fields, std::string_view key) {
  const json::Value* v = objdlg_member(fields, key);
  if (!v || !objdlg_filled(fields, key)) return 0.0;
  // A number set through the automation is already in points.
  if (v->is_number()) return v->as_f64();
  if (!v->is_string()) return std::nullopt;
  Result<double> points = parse_measurement_text(v->as_string(), Unit::Points, 0.0);
  if (!points) return std::nullopt;
  return *points;
}

CommandResult apply_fitting_options(UiApp& app, OpenDialog dialog) {
  const json::Value& f = dialog.values;
  // The crop sides the user changed; the others stay each picture's own.
  std::array<std::optional<double>, 4> typed;
  struct Side {
    std::string_view key, label;
  };
  static constexpr Side kSides[] = {
      {"cropTop", "Top:"}, {"cropLeft", "Left:"}, {"cropBottom", "Bottom:"}, {"cropRight", "Right:"}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Side& side = kSides[i];
    std::optional<double> points = dialog_field_points(f, side.key);
    // A typo must not crop the picture to nothing.
    if (!points || !std::isfinite(*points) || std::abs(*points) > kObjDlgLargestLength)
      return objdlg_refuse(
          app, std::move(dialog),
          objdlg_problem(app.french, side.label, "enter a length from -1,000,000 pt to 1,000,000 pt"));
    if (!dialog_field_untouched(dialog, side.key)) typed[i] = *points;
  }
  // Only what the user changed goes: OK on the options as they opened
  // leaves the picture where it is, and a field left mixed leaves each
  // picture its own.
  json::Object args;
  if (!dialog_field_untouched(dialog, "autoFit"))
    args.insert_or_assign("autoFit", objdlg_bool_or_false(f, "autoFit"));
  if (!dialog_field_untouched(dialog, "fitting"))
    args.insert_or_assign("fitting", dialog_field_text(f, "fitting"));
  if (!dialog_field_untouched(dialog, "align")) {
    std::optional<double> align = dialog_field_number(f, "align");
    args.insert_or_assign("align", align ? saturating_count(*align) : std::uint64_t(4));
  }
  if (std::none_of(typed.begin(), typed.end(), [](const auto& t) { return t.has_value(); })) {
    if (args.empty()) return json::Value();
    return run_ui_command(app, "object.fittingOptions", json::Value(std::move(args)));
  }
  // The command sets all four sides: each picture gets the sides typed and
  // keeps its other ones, in one run when they come out the same for all.
  std::vector<std::pair<Id, std::array<double, 4>>> crops;
  if (const DocSlot* slot = app.engine.active_slot(); slot && slot->document)
    for (Id id : slot->selection.items)
      if (const Shared<Item> item = item_by_id(*slot->document, id))
        if (const auto* g = std::get_if<Graphic>(&item->content)) {
          std::array<double, 4> crop = g->crop;
          for (std::size_t i = 0; i < 4; ++i)
            if (typed[i]) crop[i] = *typed[i];
          crops.emplace_back(id, crop);
        }
  const auto as_json = [](const std::array<double, 4>& crop) {
    json::Array out;
    for (double side : crop) out.emplace_back(side);
    return json::Value(std::move(out));
  };
  const bool one = std::all_of(crops.begin(), crops.end(),
                               [&](const auto& c) { return c.second == crops.front().second; });
  if (crops.empty() || one) {
    std::array<double, 4> crop{};
    for (std::size_t i = 0; i < 4; ++i)
      crop[i] = typed[i].value_or(crops.empty() ? 0.0 : crops.front().second[i]);
    args.insert_or_assign("crop", as_json(crop));
    return run_ui_command(app, "object.fittingOptions", json::Value(std::move(args)));
  }
  std::vector<json::Value> runs;
  for (const auto& [id, crop] : crops) {
    json::Object each = args;
    each.insert_or_assign("crop", as_json(crop));
    each.insert_or_assign("ids", json::Value(json::Array{json::Value(id)}));
    runs.emplace_back(std::move(each));
  }
  return run_form_command_on_each(app, "object.fittingOptions", std::move(runs));
}

// ------------------------------------------------------ Rectangle and Place PDF

void frame_size_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("frame_size", 2)) return;
  objdlg_cell_label(french, "Width");
  objdlg_cell_edit(dialog, "width", 90);
  objdlg_cell_label(french, "Height");
  objdlg_cell_edit(dialog, "height", 90);
  end_dialog_grid();
}

std::string_view pdf_box_label(bool french, std::string_view box) {
  std::string_view label = "Crop";
  for (const DialogListEntry& e : kPdfBoxes)
    if (e.value == box) label = e.label;
  return localize_text(french, label);
}

void pdf_box_list(bool french, std::string_view current, OpenDialog& dialog) {
  const std::string_view current_label = pdf_box_label(french, current);
  const VerbatimTexts verbatim;
  for (std::size_t i = 0; i < std::size(kPdfBoxes); ++i) {
    const std::string_view label = localize_text(french, kPdfBoxes[i].label);
    if (ui::selectable(cat(label, "##pdfbox", i), label == current_label).clicked)
      set_dialog_field(dialog.values, "crop", json::Value(kPdfBoxes[i].value));
  }
}

CommandResult apply_frame_size(UiApp& app, OpenDialog dialog) {
  const json::Value& f = dialog.values;
  auto coordinate = [&](std::string_view key) {
    const json::Value* v = objdlg_member(f, key);
    return v && v->is_number() ? v->as_f64() : 0.0;
  };
  double size[2] = {72, 72};
  const std::string_view keys[2] = {"width", "height"};
  const std::string_view labels[2] = {"Width:", "Height:"};
  for (int i = 0; i < 2; ++i) {
    if (!objdlg_filled(f, keys[i])) continue;
    json::Value typed = *objdlg_member(f, keys[i]);
    // The French interface shows and takes a decimal comma.
    if (app.french && typed.is_string()) {
      std::string text = typed.as_string();
      std::replace(text.begin(), text.end(), ',', '.');
      typed = json::Value(std::move(text));
    }
    json::Object one;
    one.insert_or_assign(std::string(keys[i]), std::move(typed));
    std::optional<double> side =
        dialog_field_measure(json::Value(std::move(one)), keys[i], frame_size_unit(app));
    // A frame of no size, or one no page could hold, is a typo.
    if (!side || !std::isfinite(*side) || *side <= 0 || *side > kObjDlgLargestLength)
      return objdlg_refuse(
          app, std::move(dialog),
          objdlg_problem(app.french, labels[i], "enter a length above 0 and at most 1,000,000 pt"));
    size[i] = *side;
  }
  const double x = coordinate("x"), y = coordinate("y");
  json::Object args;
  const json::Value* spread = objdlg_member(f, "spread");
  args.insert_or_assign("spread", spread ? *spread : json::Value(std::uint64_t(0)));
  args.insert_or_assign("shape", dialog_field_text(f, "shape"));
  args.insert_or_assign("content", dialog_field_text(f, "content"));
  args.insert_or_assign("rect", json::Array{json::Value(x), json::Value(y), json::Value(x + size[0]),
                                            json::Value(y + size[1])});
  return run_ui_command(app, "frame.create", json::Value(std::move(args)));
}

CommandResult apply_pdf_import(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  std::uint64_t page = 1;
  if (std::optional<double> n = dialog_field_number(f, "page"); n && !std::isnan(*n))
    page = saturating_count(std::max(*n, 1.0));
  std::string crop = dialog_field_text(f, "crop");
  if (crop.empty()) crop = "crop";
  json::Object args;
  args.insert_or_assign("path", dialog_field_text(f, "path"));
  args.insert_or_assign("pdfPage", page);
  args.insert_or_assign("pdfCrop", std::move(crop));
  return run_ui_command(app, "file.place", json::Value(std::move(args)));
}

// ------------------------------------------- Text Frame Options and Create Table

void vertical_justification_list(bool french, std::string_view current, OpenDialog& dialog) {
  objdlg_value_list(french, kVerticalJustifications, current, dialog, "verticalJustification");
}

void text_frame_options_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("tfo", 2)) return;
  objdlg_cell_label(french, "Number of columns");
  objdlg_cell_edit(dialog, "columns", 80);
  objdlg_cell_label(french, "Gutter");
  objdlg_cell_edit(dialog, "gutter", 80);
  objdlg_cell_label(french, "Inset spacing");
  objdlg_cell_edit(dialog, "inset", 80);
  objdlg_cell_label(french, "Vertical justification");
  dialog_grid_cell();
  const std::string vj = dialog_field_text(dialog.values, "verticalJustification");
  objdlg_combo("vj", localize_text(french, vj), 0, [&] { vertical_justification_list(french, vj, dialog); });
  end_dialog_grid();
}

void table_dimensions_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("ins_table", 4)) return;
  objdlg_cell_label(french, "Body Rows");
  objdlg_cell_edit(dialog, "bodyRows", 60);
  objdlg_cell_label(french, "Columns");
  objdlg_cell_edit(dialog, "columns", 60);
  objdlg_cell_label(french, "Header Rows");
  objdlg_cell_edit(dialog, "headerRows", 60);
  objdlg_cell_label(french, "Footer Rows");
  objdlg_cell_edit(dialog, "footerRows", 60);
  end_dialog_grid();
}

bool selection_lacks_text_frame(const UiApp& app) {
  const DocSlot* slot = app.engine.active_slot();
  if (slot == nullptr || !slot->document || slot->selection.text || slot->selection.items.empty())
    return false;
  for (Id id : slot->selection.items)
    if (const Shared<Item> item = item_by_id(*slot->document, id);
        item && std::holds_alternative<TextFrame>(item->content))
      return false;
  return true;
}

CommandResult apply_text_frame_options(UiApp& app, const OpenDialog& dialog) {
  if (selection_lacks_text_frame(app)) {
    // The options are a text frame's: an empty shape keeps none of them.
    std::string message(localize_text(app.french, kNoTextFrameSelected));
    set_status_message(app, message);
    return Err(CommandError::msg(std::move(message)));
  }
  // Only the options the user changed go: one left as shown (or mixed)
  // keeps each frame's own.
  const json::Value& f = dialog.values;
  json::Object args;
  if (!dialog_field_untouched(dialog, "columns")) {
    std::optional<double> columns = dialog_field_number(f, "columns");
    args.insert_or_assign("columns", columns ? saturating_count(*columns) : std::uint64_t(1));
  }
  // Read in the unit the dialog showed.
  const Unit unit = frame_size_unit(app);
  const auto length = [&](std::string_view key, double otherwise) {
    json::Value typed = dialog_field_or_default(f, key, json::Value());
    if (app.french && typed.is_string()) {
      std::string text = typed.as_string();
      std::replace(text.begin(), text.end(), ',', '.');
      typed = json::Value(std::move(text));
    }
    json::Object one;
    one.insert_or_assign(std::string(key), std::move(typed));
    return dialog_field_length(json::Value(std::move(one)), key, unit, otherwise).value_or(otherwise);
  };
  if (!dialog_field_untouched(dialog, "gutter"))
    args.insert_or_assign("gutter", json_number_or_null(length("gutter", 12)));
  if (!dialog_field_untouched(dialog, "inset"))
    args.insert_or_assign("inset", json_number_or_null(length("inset", 0)));
  if (!dialog_field_untouched(dialog, "verticalJustification"))
    args.insert_or_assign("verticalJustification", dialog_field_text(f, "verticalJustification"));
  if (args.empty()) return json::Value();
  // At a text insertion point the frames are the story's: the command
  // takes selected objects.
  if (const DocSlot* slot = app.engine.active_slot(); slot && slot->selection.text) {
    json::Array ids;
    for (Id id : selected_text_frame_ids(app)) ids.emplace_back(id);
    args.insert_or_assign("ids", json::Value(std::move(ids)));
  }
  return run_ui_command(app, "object.textFrameOptions", json::Value(std::move(args)));
}

CommandResult apply_insert_table(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  auto count = [&](std::string_view key, double least, std::uint64_t otherwise) {
    std::optional<double> n = dialog_field_number(f, key);
    if (!n) return otherwise;
    return std::isnan(*n) ? saturating_count(least) : saturating_count(std::max(*n, least));
  };
  json::Object args;
  args.insert_or_assign("rows", count("bodyRows", 1, 4));
  args.insert_or_assign("cols", count("columns", 1, 4));
  args.insert_or_assign("headerRows", count("headerRows", 0, 0));
  args.insert_or_assign("footerRows", count("footerRows", 0, 0));
  return run_ui_command(app, "table.insert", json::Value(std::move(args)));
}

// ------------------------------------------------------ QR code and polygons

std::span<const QrField> qr_type_fields(std::string_view type) {
  for (const QrType& t : kQrTypes)
    if (t.value == type) return t.fields;
  return kQrUrl;
}

std::string_view qr_type_label(std::string_view type) {
  for (const QrType& t : kQrTypes)
    if (t.value == type) return t.label;
  return "Web Hyperlink";
}

void qr_type_list(bool french, std::string_view current, OpenDialog& dialog) {
  const VerbatimTexts verbatim;
  for (std::size_t i = 0; i < std::size(kQrTypes); ++i)
    if (ui::selectable(cat(localize_text(french, kQrTypes[i].label), "##qrtype", i),
                       kQrTypes[i].value == current)
            .clicked)
      set_dialog_field(dialog.values, "type", json::Value(kQrTypes[i].value));
}

void qr_fields_grid(std::span<const QrField> fields, bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("qr_fields", 2)) return;
  for (const QrField& field : fields) {
    objdlg_cell_label(french, field.label);
    objdlg_cell_edit(dialog, field.key, 260);
  }
  objdlg_cell_label(french, "Color:");
  objdlg_cell_edit(dialog, "color", 160);
  end_dialog_grid();
}

void star_inset_row(OpenDialog& dialog) {
  dialog_field_text_edit(dialog.values, "starInset", 60);
  ImGui::SameLine();
  const VerbatimTexts verbatim;
  ui::label("%");
}

void polygon_grid(bool french, OpenDialog& dialog) {
  if (!begin_dialog_grid("poly", 2)) return;
  objdlg_cell_label(french, "Number of Sides:");
  objdlg_cell_edit(dialog, "sides", 60);
  objdlg_cell_label(french, "Star Inset:");
  dialog_grid_cell();
  star_inset_row(dialog);
  end_dialog_grid();
}

CommandResult apply_qr_code(UiApp& app, const OpenDialog& dialog) {
  json::Value args = dialog.values.is_object() ? dialog.values : json::Value(json::Object{});
  const DocSlot* slot = app.engine.active_slot();
  if (slot && slot->selection.items.empty()) {
    // Nothing to put the code into: a new square near the top-left corner of
    // the page in view.
    const std::size_t wanted = page_at_view_centre(app).value_or(0);
    const Document& doc = *slot->document;
    std::size_t spread_index = 0;
    double x = 0;
    bool found = false;
    std::size_t first = 0;
    for (std::size_t s = 0; s < doc.spreads.size() && !found; ++s) {
      const auto& pages = doc.spreads[s]->pages;
      if (wanted < first + pages.size()) {
        spread_index = s;
        x = pages[wanted - first].x;
        found = true;
      }
      first += pages.size();
    }
    if (!found && !doc.spreads.empty() && !doc.spreads.front()->pages.empty())
      x = doc.spreads.front()->pages.front().x;
    set_dialog_field(
        args, "rect",
        json::Array{json::Value(x + 36), json::Value(36.0), json::Value(x + 180), json::Value(180.0)});
    set_dialog_field(args, "spread", json::Value(std::uint64_t(spread_index)));
  }
  return run_ui_command(app, "object.qrCode", std::move(args));
}

CommandResult apply_polygon_settings(UiApp& app, const OpenDialog& dialog) {
  const json::Value& f = dialog.values;
  std::optional<double> sides = dialog_field_number(f, "sides");
  std::optional<double> inset = dialog_field_number(f, "starInset");
  json::Object args;
  args.insert_or_assign("sides", sides ? saturating_count(*sides) : std::uint64_t(6));
  args.insert_or_assign("starInset", json_number_or_null(inset.value_or(0)));
  return run_ui_command(app, "tool.polygonSettings", json::Value(std::move(args)));
}

}  // namespace pm
