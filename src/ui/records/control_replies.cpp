#include "ui/records/control_replies.h"

#include "engine/command_error.h"

namespace pm {

json::Value control_error_reply_owned(std::string message) {
  json::Object o;
  o.insert_or_assign("ok", json::Value(false));
  o.insert_or_assign("error", json::Value(std::move(message)));
  return json::Value(std::move(o));
}

json::Value control_error_reply(CommandError error) {
  return control_error_reply_owned(fmt_command_error(error));
}

json::Value control_error_reply_text(std::string_view message) {
  return control_error_reply_owned(std::string(message));
}

std::optional<json::Value> toc_level_entry(std::string_view style, const json::Value& level) {
  // Only a number written as a whole number: the parser keeps 2.0 a float.
  if (level.kind() != json::Kind::U64 || level.as_u64() == 0) return std::nullopt;
  json::Object o;
  o.insert_or_assign("style", json::Value(std::string(style)));
  o.insert_or_assign("level", json::Value(level.as_u64()));
  return json::Value(std::move(o));
}

json::Value toc_level_entries(const json::Value& levels) {
  json::Array out;
  if (levels.is_object())
    for (const auto& [style, level] : levels.as_object())
      if (std::optional<json::Value> entry = toc_level_entry(style, level)) out.push_back(std::move(*entry));
  return json::Value(std::move(out));
}

}  // namespace pm
