#pragma once
// Two small JSON builders: the reply the automation server gives for any
// failed request, and the level entries the contents dialog passes to
// "toc.generate".

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct CommandError;

// {"error": message, "ok": false}.
json::Value control_error_reply(CommandError error);
json::Value control_error_reply_owned(std::string message);
json::Value control_error_reply_text(std::string_view message);

// {"level": n, "style": name} when `level` is a JSON integer of at least 1;
// none for 0, negative or fractional numbers (2.0 included), and any other
// kind of value.
std::optional<json::Value> toc_level_entry(std::string_view style, const json::Value& level);
// The entries of the dialog's "levels" object, by style name in key order;
// a missing or non-object field gives an empty array.
json::Value toc_level_entries(const json::Value& levels);

}  // namespace pm
