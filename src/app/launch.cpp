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
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options || a == "-" || a.empty() || a.front() != '-') {
      s.files.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--control") {
      // The value is consumed whatever it holds; a bad or missing one clears the port.
      s.port = i + 1 < args.size() ? parse_port(args[i + 1]) : std::nullopt;
      ++i;
    } else {
      LaunchSettings stop;
      if (a == "--version")
        stop.print_version = true;
      else if (a == "--help")
        stop.print_help = true;
      else
        // Taken as a file name, a mistyped option opened a window that
        // reported a missing file.
        stop.unknown_option = a;
      return stop;
    }
  }
  return s;
}

std::string version_line() { return cat(kAppName, " ", kVersion); }

std::string usage_text() {
  return "Usage: kestrova [--control PORT] [--] [FILE]...\n"
         "       kestrova --version | --help\n"
         "\n"
         "Opens the window with each FILE (a project, an IDML file) as a document.\n"
         "\n"
         "  --control PORT  serve the automation protocol on 127.0.0.1:PORT\n"
         "                  (PRESSMERE_CONTROL_PORT gives a port too)\n"
         "  --version       print the version and stop\n"
         "  --help          print this text and stop\n"
         "  --              the arguments after it are files, even when they begin with \"-\"\n";
}

std::optional<EarlyExit> early_exit(const LaunchSettings& launch) {
  EarlyExit stop;
  if (launch.print_version) {
    stop.out = version_line() + "\n";
  } else if (launch.print_help) {
    stop.out = usage_text();
  } else if (!launch.unknown_option.empty()) {
    stop.err = cat("kestrova-book-edition: unknown option ", launch.unknown_option, "\n", usage_text());
    stop.status = 2;
  } else {
    return std::nullopt;
  }
  return stop;
}

}  // namespace pm::app
