#pragma once
// Command-line handling of the program start.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::app {

struct LaunchSettings {
  std::optional<std::uint16_t> port;  // automation server port
  std::vector<std::string> files;     // files to open, in command-line order
  bool print_version = false;         // "--version" was given: print and stop
  bool print_help = false;            // "--help" was given: print the usage and stop
  std::string unknown_option;         // an option this program does not know: stop with the usage
};

// An optional single "+", then decimal digits only, at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// `args` excludes the program's own path. `env_port` is PRESSMERE_CONTROL_PORT.
// "--version", "--help" and an unknown option (an argument beginning with
// "-", other than "-" itself) end the reading at once; after "--" every
// argument is a file.
LaunchSettings parse_launch_args(const std::vector<std::string>& args,
                                 const std::optional<std::string>& env_port);

std::string version_line();
// The text "--help" prints, ending in a line feed.
std::string usage_text();

// What the command line asks before any window: the text for the output
// and error streams and the exit status, or none when the program starts.
struct EarlyExit {
  std::string out, err;
  int status = 0;
};
std::optional<EarlyExit> early_exit(const LaunchSettings& launch);

}  // namespace pm::app
