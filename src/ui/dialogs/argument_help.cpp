#include "ui/dialogs/argument_help.h"

#include <algorithm>

namespace pm {

namespace {

std::string_view trim_help_piece(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<HelpParameter> parse_argument_help(std::string_view help) {
  std::vector<HelpParameter> out;
  std::size_t open = help.find('{');
  if (open == std::string_view::npos) return out;
  int depth = 0;
  std::size_t start = open + 1;
  auto take = [&](std::size_t end) {
    std::string_view piece = trim_help_piece(help.substr(start, end - start));
    std::size_t stop = piece.find_first_of(": (=");
    std::string_view name = trim_help_piece(piece.substr(0, stop));
    if (name.empty()) return;
    bool optional = name.back() == '?';
    if (optional) name.remove_suffix(1);
    out.push_back({name, optional});
  };
  for (std::size_t i = open; i < help.size(); ++i) {
    char c = help[i];
    if (c == '{' || c == '[' || c == '(') {
      ++depth;
    } else if (c == '}' || c == ']' || c == ')') {
      if (--depth == 0) {
        take(i);
        break;
      }
    } else if (c == ',' && depth == 1) {
      take(i);
      start = i + 1;
    }
  }
  return out;
}

bool command_needs_input(std::string_view title, std::string_view help) {
  std::vector<HelpParameter> params = parse_argument_help(help);
  return !params.empty() &&
         (title.ends_with("\u2026") ||
          std::any_of(params.begin(), params.end(), [](const HelpParameter& p) { return !p.optional; }));
}

}  // namespace pm
