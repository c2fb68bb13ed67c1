#include "platform/dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pm::platform {
namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvGuard {
 public:
  EnvGuard(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto [k, v] : vars) {
      const char* old = std::getenv(k);
      saved_.push_back({k, old ? std::optional<std::string>(old) : std::nullopt});
      if (v)
        setenv(k, v, 1);
      else
        unsetenv(k);
    }
  }
  ~EnvGuard() {
    for (auto& [k, v] : saved_) {
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Dirs, AppDataWinsThenXdgThenHome) {
  {
    EnvGuard g{{"APPDATA", "/appdata"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}};
    EXPECT_EQ(app_data_dir(), std::filesystem::path("/appdata"));
    EXPECT_EQ(app_state_dir(), std::filesystem::path("/appdata"));
  }
  {
    EnvGuard g{{"APPDATA", nullptr},
               {"XDG_CONFIG_HOME", "/xdg"},
               {"XDG_STATE_HOME", nullptr},
               // clang-format off
               {"HOME", "/home/u"}};
    // clang-format on
    EXPECT_EQ(app_data_dir(), std::filesystem::path("/xdg"));
    EXPECT_EQ(app_state_dir(), std::filesystem::path("/home/u/.local/state"));
  }
  {
    EnvGuard g{{"APPDATA", nullptr},
               {"XDG_CONFIG_HOME", nullptr},
               {"XDG_STATE_HOME", nullptr},
               // clang-format off
               {"HOME", nullptr}};
    // clang-format on
    EXPECT_EQ(app_data_dir(), std::nullopt);
    EXPECT_EQ(app_state_dir(), std::nullopt);
  }
}

TEST(Dirs, TempDir) {
  EnvGuard g{{"TMPDIR", "/some/tmp"}};
  EXPECT_EQ(temp_dir(), std::filesystem::path("/some/tmp"));
}

}  // namespace
}  // namespace pm::platform
