#include "engine/command_error.h"

#include "base/strings.h"

namespace pm {

std::string fmt_command_error(const CommandError& e) {
  using K = CommandError::Kind;
  switch (e.kind) {
    case K::UnknownCommand:
      return cat("unknown command `", e.id, "`");
    case K::NotAvailable:
      return cat("command `", e.id, "` is not available right now: ", e.message);
    case K::InvalidParams:
      return cat("invalid parameters for `", e.id, "`: ", e.message);
    case K::NoActiveDocument:
      return "no active document";
    case K::Message:
      return e.message;
    case K::Internal:
      return cat("internal error in `", e.id, "` (the document was kept as it was): ", e.message);
  }
  return e.message;
}

CommandError command_error_from_doc_error(const DocError& error) {
  return CommandError::msg(fmt_doc_error(error));
}

}  // namespace pm
