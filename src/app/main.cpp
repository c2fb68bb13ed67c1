#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/launch.h"
#include "app/startup.h"
#include "base/utf8.h"
#include "platform/dirs.h"

int main(int argc, char** argv) {
  pm::app::install_panic_hook();
  pm::app::append_startup_log("Starting application");
  std::vector<std::string> args;
  // An argument that is not UTF-8 is kept with U+FFFD in place of its bad bytes.
  for (int i = 1; i < argc; ++i) args.push_back(pm::utf8::sanitize(argv[i]));
  pm::app::LaunchSettings launch =
      pm::app::parse_launch_args(args, pm::platform::env("PRESSMERE_CONTROL_PORT"));
  if (auto stop = pm::app::early_exit(launch)) {
    std::fputs(stop->out.c_str(), stdout);
    std::fputs(stop->err.c_str(), stderr);
    return stop->status;
  }
  return pm::app::run_application(launch);
}
