#pragma once
// The Find/Change dialog's body. Unlike most dialogs it acts while open: its
// buttons run the find commands at once and keep a one-line result in the
// "status" field, which the body shows.

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void find_change_body(UiApp& app, OpenDialog& dialog);

// "Text", "GREP" and "Object"; a click stores the mode's flags.
void find_mode_row(const UiApp& app, json::Value& fields);

// What the text buttons send: find, change, grep, caseSensitive, wholeWord
// and scope, read afresh from the fields.
json::Value find_text_arguments(const json::Value& fields);
// What the object buttons send: "fill" and "kind" only when chosen.
json::Value find_object_criteria(const json::Value& fields);

// The buttons' commands and the status each leaves, apart from drawing.
void find_next_clicked(UiApp& app, json::Value& fields);
void find_change_all_clicked(UiApp& app, json::Value& fields);
void find_count_clicked(UiApp& app, json::Value& fields);
void find_objects_clicked(UiApp& app, json::Value& fields);
void find_change_objects_clicked(UiApp& app, json::Value& fields);

}  // namespace pm
