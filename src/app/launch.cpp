#include "app/launch.h"

#include "app/version.h"
#include "base/strings.h"

namespace pm::app {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

LaunchSettings parse_launch_args(const std::vector<std::string>& args,
                                 const std::optional<std::string>& env_port) {
  LaunchSettings s;
  if (env_port) s.port = parse_port(*env_port);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--control") {
      // The value is consumed whatever it holds; a bad or missing one clears the port.
      s.port = i + 1 < args.size() ? parse_port(args[i + 1]) : std::nullopt;
      ++i;
    } else if (a == "--version") {
      return LaunchSettings{.port = std::nullopt, .files = {}, .print_version = true};
    } else {
      s.files.push_back(a);
    }
  }
  return s;
}

std::string version_line() { return cat(kAppName, " ", kVersion); }

}  // namespace pm::app
