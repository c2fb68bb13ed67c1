#include <cstdio>
#include <string>
#include <vector>

#include "app/launch.h"
#include "platform/dirs.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  pm::app::LaunchSettings launch =
      pm::app::parse_launch_args(args, pm::platform::env("PRESSMERE_CONTROL_PORT"));
  if (launch.print_version) {
    std::puts(pm::app::version_line().c_str());
    return 0;
  }
  // The window is not built yet: the program stops after reading its arguments.
  std::fprintf(stderr, "%s: the interface is not available in this build yet\n",
               pm::app::version_line().c_str());
  return 0;
}
