#pragma once
// The rows, choice lists and confirmations of the dialogs that end in one
// object or text command: Find/Change, Frame Fitting Options, Rectangle,
// Place PDF, Text Frame Options, Create Table, QR code and Polygon
// Settings. The bodies around the rows place them; OK runs the arm here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// One value of a choice list with its English label.
struct DialogListEntry {
  std::string_view value;
  std::string_view label;
};

// The tables behind the fitting, vertical justification and QR type
// choices, in the order the lists show them.
std::span<const DialogListEntry> fitting_entries();
std::span<const DialogListEntry> vertical_justification_entries();

// Find/Change.
void find_text_grid(bool french, OpenDialog& dialog);
void find_object_grid(bool french, OpenDialog& dialog, std::span<const std::string> swatches);
void search_scope_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key);
void object_kind_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key);
void swatch_choice_list(bool french, std::string_view current, OpenDialog& dialog, std::string_view key,
                        std::string_view empty_label, std::span<const std::string> swatches);
// The names of the active document's swatches that are not hidden.
std::vector<std::string> visible_swatch_names(const UiApp& app);
CommandResult apply_find_change(UiApp& app, const OpenDialog& dialog);

// Frame Fitting Options.
void fitting_list(bool french, std::string_view current, OpenDialog& dialog);
// The English label of a fitting value; "None" for one outside the list.
std::string_view fitting_label(std::string_view value);
// The reference point the grid shows: "align" as a number held to 0..255,
// else 4.
std::uint8_t align_index(const OpenDialog& dialog);
void align_grid(std::uint8_t current, OpenDialog& dialog);
void crop_amount_grid(bool french, OpenDialog& dialog);
// A crop length in points: a JSON number as it is, a text as a measurement
// with bare numbers in points; 0 for an absent or empty field, none for one
// that does not read.
std::optional<double> dialog_field_points(const json::Value& fields, std::string_view key);
// A crop side that does not read, or lies beyond 1,000,000 pt either way,
// keeps the dialog open with a status line naming it; nothing is sent.
CommandResult apply_fitting_options(UiApp& app, OpenDialog dialog);

// Rectangle and Place PDF.
void frame_size_grid(bool french, OpenDialog& dialog);
std::string_view pdf_box_label(bool french, std::string_view box);
void pdf_box_list(bool french, std::string_view current, OpenDialog& dialog);
// A size that does not read, is not above 0 or is beyond 1,000,000 pt keeps
// the dialog open with a status line naming it; empty sizes are 72 pt.
CommandResult apply_frame_size(UiApp& app, OpenDialog dialog);
CommandResult apply_pdf_import(UiApp& app, const OpenDialog& dialog);

// Text Frame Options and Create Table.
void text_frame_options_grid(bool french, OpenDialog& dialog);
void vertical_justification_list(bool french, std::string_view current, OpenDialog& dialog);
void table_dimensions_grid(bool french, OpenDialog& dialog);
// What Text Frame Options says, in the status line and in the dialog, when
// nothing selected is a text frame (an empty shape, a picture frame).
inline constexpr std::string_view kNoTextFrameSelected =
    "Text Frame Options change text frames: nothing selected is one.";
// Whether items are selected and none of them is a text frame (no text is
// selected either).
bool selection_lacks_text_frame(const UiApp& app);
// Runs "object.textFrameOptions"; refuses, saying why, when the selected
// items hold no text frame, which the options would leave as they are.
CommandResult apply_text_frame_options(UiApp& app, const OpenDialog& dialog);
CommandResult apply_insert_table(UiApp& app, const OpenDialog& dialog);

// QR code and Polygon Settings.
struct QrField {
  std::string_view key;
  std::string_view label;
};
struct QrType {
  std::string_view value;
  std::string_view label;
  std::span<const QrField> fields;
};
std::span<const QrType> qr_types();
// The content fields of a QR type; those of "url" for a type outside the list.
std::span<const QrField> qr_type_fields(std::string_view type);
// The English label of a QR type; "Web Hyperlink" for one outside the list.
std::string_view qr_type_label(std::string_view type);
void qr_type_list(bool french, std::string_view current, OpenDialog& dialog);
void qr_fields_grid(std::span<const QrField> fields, bool french, OpenDialog& dialog);
void polygon_grid(bool french, OpenDialog& dialog);
void star_inset_row(OpenDialog& dialog);
CommandResult apply_qr_code(UiApp& app, const OpenDialog& dialog);
CommandResult apply_polygon_settings(UiApp& app, const OpenDialog& dialog);

}  // namespace pm
