#pragma once
// What the layout command tests share: running a command with arguments
// written as JSON text, its error as text, and JSON compared by value.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/value.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "story_fixtures.h"

namespace pm::test {

inline CommandResult run_json(Engine& engine, std::string_view id, std::string_view args) {
  auto parsed = json::parse(args);
  EXPECT_TRUE(parsed.has_value()) << args;
  return run_command(engine, id, *parsed);
}

inline std::string error_text(const CommandResult& r) {
  return r ? std::string("(ok)") : fmt_command_error(r.error());
}

// Equal JSON, numbers compared by value whatever their kind (2 and 2.0).
inline bool json_same(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) return a.as_f64() == b.as_f64();
  if (a.kind() != b.kind()) return false;
  if (a.is_array()) {
    const auto &x = a.as_array(), &y = b.as_array();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!json_same(x[i], y[i])) return false;
    return true;
  }
  if (a.is_object()) {
    const auto &x = a.as_object(), &y = b.as_object();
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
      if (i->first != j->first || !json_same(i->second, j->second)) return false;
    return true;
  }
  return a == b;
}

}  // namespace pm::test
