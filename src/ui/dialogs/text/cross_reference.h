#pragma once
// The New Cross-Reference dialog: the destination (a paragraph or a text
// anchor), the format, and OK that inserts the cross-reference at the caret.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/command.h"

namespace pm {

struct UiApp;
struct OpenDialog;

void cross_reference_body(UiApp& app, OpenDialog& dialog);
// OK: "xref.insert" for a destination that reads ("7:2", "a:15"); any other
// target keeps the dialog open with its status line and runs nothing.
CommandResult apply_insert_xref(UiApp& app, const OpenDialog& dialog);
// A destination number: an optional "+" and decimal digits within the
// unsigned 64-bit range; none for anything else.
std::optional<std::uint64_t> xref_target_number(std::string_view text);

}  // namespace pm
