#pragma once
// What the program says about InDesign: it reads and writes IDML packages
// but cannot open InDesign's own documents. The file-name tests, the three
// status messages and the guide window (the box that opens it is in
// ui/shared/indesign_box.h).
// Texts are chosen by the interface language directly, in English or
// French.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "ui/shared/indesign_box.h"

namespace pm {

struct UiApp;

// ".idml" at the end, in any case (at least 5 bytes).
bool is_idml_name(std::string_view name);
// ".indd", ".indt" or ".indb" at the end, in any case (at least 5 bytes).
bool is_indesign_document_name(std::string_view name);

// The explanation shown instead of opening an InDesign document.
std::string indesign_document_explanation(bool english, std::string_view file_name);

// Status message with the explanation for the path's file name; opens the
// guide with the same text as its notice.
void explain_indesign_document(UiApp& app, std::string_view path);
void set_idml_opened_notice(UiApp& app);
// The notice, followed by what the import left out (the result's "warnings").
void report_idml_opened(UiApp& app, const json::Value& result);
void set_idml_exported_message(UiApp& app, std::string_view path);

// The guide's modal window while it is open; Escape or its Close button
// closes it and clears the notice.
void show_indesign_guide(UiApp& app);

}  // namespace pm
