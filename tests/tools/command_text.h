#pragma once
// Tool answers as compact JSON text for comparing with written
// expectations: keys sorted, numbers rounded to 1e-9 and whole numbers
// written without a fraction, so that 45.00000000000001 and 45 read the same.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "tools/lib/tool.h"

namespace pm::test {

inline json::Value whole_numbers(json::Value v) {
  if (v.kind() == json::Kind::F64) {
    const double d = std::round(v.as_f64() * 1e9) / 1e9;
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
      return json::Value::integer(static_cast<std::int64_t>(d));
    return std::isfinite(d) ? json::Value(d) : v;
  }
  if (v.is_array()) {
    for (json::Value& e : v.as_array()) e = whole_numbers(std::move(e));
  } else if (v.is_object()) {
    for (auto& [k, e] : v.as_object()) e = whole_numbers(std::move(e));
  }
  return v;
}

inline std::string text(const ToolCommands& commands) {
  return json::to_compact(whole_numbers(tool_commands_to_json(commands)));
}

// An expectation written by hand, in the same form as `text`.
inline std::string canon(std::string_view expected) {
  auto parsed = json::parse(expected);
  EXPECT_TRUE(parsed.has_value()) << expected;
  if (!parsed.has_value()) return std::string(expected);
  return json::to_compact(whole_numbers(std::move(parsed).value()));
}

}  // namespace pm::test
