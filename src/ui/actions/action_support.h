#pragma once
// What the interface action families share: lenient argument readers (a
// missing member, or one of another type, reads as absent; arguments that
// are not an object read as all absent) and the answers.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "engine/command_error.h"

namespace pm {

struct UiApp;

namespace actions {

// The action's answer; none when the id is not one of the family's.
using Answer = std::optional<CommandResult>;

inline const json::Value* member(const json::Value& args, std::string_view key) {
  return args.is_object() ? args.find(key) : nullptr;
}
inline std::optional<bool> arg_bool(const json::Value& args, std::string_view key) {
  const json::Value* v = member(args, key);
  if (v == nullptr || !v->is_bool()) return std::nullopt;
  return v->as_bool();
}
inline std::optional<std::string> arg_text(const json::Value& args, std::string_view key) {
  const json::Value* v = member(args, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}
inline std::optional<double> arg_number(const json::Value& args, std::string_view key) {
  const json::Value* v = member(args, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->as_f64();
}

// An action's own failure: its text is shown as it stands.
inline CommandResult fail(std::string text) { return Err(CommandError::msg(text)); }
inline CommandResult null_answer() { return json::Value(); }

template <class... Members>
json::Value object(Members&&... members) {
  json::Object o;
  (o.insert_or_assign(std::string(members.first), json::Value(std::move(members.second))), ...);
  return o;
}

// The families, each answering only for its own ids.
Answer run_file_action(UiApp& app, std::string_view id, const json::Value& args);
Answer run_dialog_action(UiApp& app, std::string_view id, const json::Value& args);
Answer run_view_action(UiApp& app, std::string_view id, const json::Value& args);
Answer run_window_action(UiApp& app, std::string_view id, const json::Value& args);
Answer run_setting_action(UiApp& app, std::string_view id, const json::Value& args);

}  // namespace actions
}  // namespace pm
