#include "platform/thread_name.h"

#include <gtest/gtest.h>

#include <thread>

namespace pm::platform {
namespace {

TEST(ThreadName, LongNamesAreCutToWhatLinuxKeeps) {
  struct Case {
    std::string name, kept;
  } cases[] = {{"pm-control", "pm-control"},
               {"pressmere-thumbs", "pressmere-thumb"},  // 16 bytes
               {"pressmere-rendér", "pressmere-rend"},   // no half character
               {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(fitted_thread_name(c.name), c.kept) << c.name;
    std::string seen;
    std::thread([&] {
      set_current_thread_name(c.name);
      seen = current_thread_name();
    }).join();
    if (!c.name.empty()) {
      EXPECT_EQ(seen, c.kept) << c.name;
    }
  }
}

}  // namespace
}  // namespace pm::platform
