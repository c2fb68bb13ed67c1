#pragma once
// Printing through the system's print command ("lp", given an argument list,
// never a shell) and the list of printers ("lpstat"). Without a print system
// the list is empty; printing then fails with the reason.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// A whole JSON number clamped to 1..999 (0 counts as 1); 1 for anything
// else, fractions and texts included.
int print_copies(const json::Value* copies);

// The spool command: the PDF goes to its standard input. No printer means
// the system default.
std::vector<std::string> lp_command(const std::optional<std::string>& printer, int copies,
                                    std::string_view title);

struct PrinterList {
  std::vector<std::string> printers;
  std::optional<std::string> default_printer;
};
// Reads the C-locale output of "lpstat -p" and "lpstat -d".
PrinterList parse_lpstat(std::string_view printers_output, std::string_view default_output);

CommandResult handle_file_printers(Engine& engine, json::Value args);
CommandResult handle_file_print(Engine& engine, json::Value args);

}  // namespace pm
