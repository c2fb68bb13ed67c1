#pragma once
// An engine with the whole registry and a scratch folder, for the edition's
// command tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "engine_fixtures.h"

namespace pm::test {

class KestrovaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           cat("pm-kestrova-", static_cast<std::int64_t>(::getpid()), "-",
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine_ = engine_new();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  CommandResult run(std::string_view id, json::Value args = json::Value(json::Object{})) {
    return run_command(engine_, id, std::move(args));
  }
  json::Value ok(std::string_view id, json::Value args = json::Value(json::Object{})) {
    auto r = run(id, std::move(args));
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? "" : fmt_command_error(r.error()));
    return r ? *r : json::Value();
  }
  std::string error(std::string_view id, json::Value args = json::Value(json::Object{})) {
    auto r = run(id, std::move(args));
    EXPECT_FALSE(r.has_value()) << id;
    return r ? std::string() : fmt_command_error(r.error());
  }
  const Document& doc() const { return *engine_.active_slot()->document; }
  // A document made from a template, active.
  void open_template(std::string_view key, json::Value extra = json::Value(json::Object{})) {
    json::Object args = extra.is_object() ? extra.as_object() : json::Object{};
    args.insert_or_assign("template", json::Value(std::string(key)));
    ok("kestrova.newFromTemplate", json::Value(std::move(args)));
  }
  std::string path(std::string_view name) const { return utf8_from_path(dir_ / name); }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path dir_;
  Engine engine_;
};

}  // namespace pm::test
