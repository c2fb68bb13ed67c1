#pragma once
// The error of a command: one of six kinds, each with its display text.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/result.h"
#include "doc/doc_error.h"

namespace pm {

struct CommandError {
  enum class Kind : std::uint8_t {
    UnknownCommand,
    NotAvailable,
    InvalidParams,
    NoActiveDocument,
    Message,
    Internal
  };
  Kind kind = Kind::Message;
  std::string id;       // the command, for every kind that names one
  std::string message;  // the reason, the message or the panic text

  static CommandError unknown_command(std::string_view id) {
    return {Kind::UnknownCommand, std::string(id), {}};
  }
  static CommandError not_available(std::string_view id, std::string_view reason) {
    return {Kind::NotAvailable, std::string(id), std::string(reason)};
  }
  static CommandError invalid_params(std::string_view id, std::string_view msg) {
    return {Kind::InvalidParams, std::string(id), std::string(msg)};
  }
  static CommandError no_active_document() { return {Kind::NoActiveDocument, {}, {}}; }
  static CommandError msg(std::string_view text) { return {Kind::Message, {}, std::string(text)}; }
  static CommandError internal(std::string_view id, std::string_view msg) {
    return {Kind::Internal, std::string(id), std::string(msg)};
  }

  friend bool operator==(const CommandError&, const CommandError&) = default;
};

// "unknown command `{id}`", "command `{id}` is not available right now:
// {reason}", "invalid parameters for `{id}`: {msg}", "no active document",
// the message alone, "internal error in `{id}` (the document was kept as it
// was): {msg}".
std::string fmt_command_error(const CommandError& error);

// The message kind carrying the document error's display text.
CommandError command_error_from_doc_error(const DocError& error);
inline CommandError invalid_params_error(std::string_view id, std::string_view msg) {
  return CommandError::invalid_params(id, msg);
}

using CommandResult = Result<json::Value, CommandError>;

}  // namespace pm
