#pragma once
// Small dialogs that gather the arguments of one command about page items,
// text or the document: QR code, rectangle size, frame fitting, polygon,
// ruby, go to page, table and text frame options. They draw rows bound to
// the open dialog's fields; OK is the host's.

#include <optional>
#include <span>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void qr_code_body(UiApp& app, OpenDialog& dialog);
void frame_size_body(UiApp& app, OpenDialog& dialog);
void fitting_options_body(UiApp& app, OpenDialog& dialog);
void polygon_settings_body(UiApp& app, OpenDialog& dialog);
void ruby_body(UiApp& app, OpenDialog& dialog);
void go_to_page_body(UiApp& app, OpenDialog& dialog);
void insert_table_body(UiApp& app, OpenDialog& dialog);
void text_frame_options_body(UiApp& app, OpenDialog& dialog);

void qr_type_row(const UiApp& app, json::Value& fields);
// `mixed`: the selected pictures differ in it, so none is shown.
void fitting_row(const UiApp& app, json::Value& fields, bool mixed = false);
void align_from_row(const UiApp& app, json::Value& fields, bool mixed = false);
void go_to_page_row(const UiApp& app, json::Value& fields);
void ruby_row(const UiApp& app, json::Value& fields);

// The square "align" selects: its number held to 0..255 and truncated, 4
// when it holds no number; a value past 8 selects none.
int align_point_of(const json::Value& fields);

}  // namespace pm
