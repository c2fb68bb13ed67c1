#pragma once
// A running engine with one document for the object command tests, and
// short ways to run commands and read items.

#include <gtest/gtest.h>

#include <string>

#include "base/json/writer.h"
#include "doc/edit/doc_geometry.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm::test {

struct ObjectCommands : ::testing::Test {
  Engine engine;
  std::vector<Id> ids;  // three 10 × 10 rectangles at x = 0, 20, 40
  Id n0 = 0;            // the document's last id after them
  void SetUp() override {
    Document doc = sample_document(3, 3);
    ids = item_ids(doc);
    n0 = doc.nextId;
    engine = engine_with(command_registry(), std::move(doc));
  }
  // The text with $a, $b, $c standing for the three rectangles' ids and $1
  // to $9 for the ids issued after them.
  std::string S(std::string s) const {
    for (std::size_t at; (at = s.find('$')) != std::string::npos;) {
      const char c = s[at + 1];
      const Id id =
          c >= 'a' && c <= 'c' ? ids[static_cast<std::size_t>(c - 'a')] : n0 + static_cast<Id>(c - '0');
      s.replace(at, 2, std::to_string(id));
    }
    return s;
  }
  DocSlot& slot() { return *engine.active_slot(); }
  const Document& doc() { return *slot().document; }
  void select(std::vector<Id> items) {
    slot().selection = Selection{};
    slot().selection.items = std::move(items);
  }
  CommandResult run(std::string_view id, const std::string& args = "{}") {
    auto parsed = json::parse(S(args));
    EXPECT_TRUE(parsed.has_value()) << args;
    return run_command(engine, id, *parsed);
  }
  // The result as compact JSON, or the error's text.
  std::string text(std::string_view id, const std::string& args = "{}") {
    auto r = run(id, args);
    return r ? json::to_compact(*r) : fmt_command_error(r.error());
  }
  const Item& item(Id id) {
    static Shared<Item> keep;
    keep = item_by_id(doc(), id);  // NOLINT
    EXPECT_TRUE(keep) << id;
    return *keep;
  }
  Rect box(Id id) { return item_bounds(item(id)); }
  static std::string ids_json(const std::vector<Id>& list) {
    std::string s = "[";
    for (std::size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + std::to_string(list[i]);
    return s + "]";
  }
};

inline void expect_affine_near(const Affine& got, const Affine& want, double eps = 1e-9) {
  EXPECT_NEAR(got.a, want.a, eps);
  EXPECT_NEAR(got.b, want.b, eps);
  EXPECT_NEAR(got.c, want.c, eps);
  EXPECT_NEAR(got.d, want.d, eps);
  EXPECT_NEAR(got.e, want.e, eps);
  EXPECT_NEAR(got.f, want.f, eps);
}

}  // namespace pm::test
