#pragma once
// The bodies between choosing a file and placing it, and the layer list of
// a placed PDF: Place PDF, Import Options and Object Layer Options. They run
// no command; OK is the host's.

#include <string>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void place_pdf_body(UiApp& app, OpenDialog& dialog);
void import_options_body(UiApp& app, OpenDialog& dialog);
void layer_options_body(UiApp& app, OpenDialog& dialog);

void pdf_page_row(const UiApp& app, json::Value& fields);
void pdf_crop_row(const UiApp& app, json::Value& fields);
void style_conflict_choices(const UiApp& app, json::Value& fields);
void style_mapping_list(const UiApp& app, json::Value& fields);

// "Page (1–{count}):" in the interface language with the page count of
// "pages" (1 when it holds no number) in its shortest form.
std::string pdf_page_label(const UiApp& app, const json::Value& fields);
// The label the crop combo shows: "Crop" for anything but the other four.
std::string_view pdf_crop_label(std::string_view value);
// "{n} conflict(s): {names}" or "No conflicts" (English).
std::string import_conflicts_line(const json::Value& fields);

}  // namespace pm
