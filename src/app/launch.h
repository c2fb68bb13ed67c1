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
};

// An optional single "+", then decimal digits only, at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// `args` excludes the program's own path. `env_port` is PRESSMERE_CONTROL_PORT.
LaunchSettings parse_launch_args(const std::vector<std::string>& args,
                                 const std::optional<std::string>& env_port);

std::string version_line();

}  // namespace pm::app
