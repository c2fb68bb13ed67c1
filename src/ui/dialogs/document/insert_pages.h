#pragma once
// Layout ▸ Pages ▸ Insert Pages…: a form of its own for the command's
// dialog — how many pages, after which page (by its label) and on which
// parent — in place of the command's raw argument form.

#include <string_view>

#include "base/json/value.h"
#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

// The dialog's id: the command's own form, so every way of choosing the
// command opens it.
inline constexpr std::string_view kInsertPagesDialog = "cmd:layout.pages.insert";

// Adds the start values the fields lack: one page, after the last page, on
// the first parent (as the command does when told nothing).
void add_insert_pages_start(const UiApp& app, json::Object& fields);
void insert_pages_body(UiApp& app, OpenDialog& dialog);
// Refuses a count or a page that does not read (the dialog stays open with
// its "status" line); otherwise runs "layout.pages.insert".
CommandResult apply_insert_pages(UiApp& app, OpenDialog dialog);

}  // namespace pm
