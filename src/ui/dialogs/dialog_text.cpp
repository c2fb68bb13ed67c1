#include "ui/dialogs/dialog_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "doc/text/text_unicode.h"
#include "ui/dialogs/dialog_fields.h"

namespace pm {

bool grep_pattern_is_invalid(std::string_view pattern) {
  if (pattern.empty()) return false;
  // The options the GREP styles compile with.
  int error = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C, &error, &at, nullptr);
  if (!code) return true;
  pcre2_code_free(code);
  return false;
}

bool menu_entry_filter(std::string_view search, std::string_view first, std::string_view second) {
  if (search.empty()) return true;
  const std::string needle = unicode_lower(search);
  return unicode_lower(first).find(needle) != std::string::npos ||
         unicode_lower(second).find(needle) != std::string::npos;
}

bool command_entry_filter(std::string_view search, std::string_view title, std::string_view id) {
  return menu_entry_filter(search, title, id);
}

std::optional<json::Value> parse_autocorrect_line(std::string_view line) {
  std::size_t at = line.find("\u2192");
  std::size_t width = 3;
  if (at == std::string_view::npos) {
    at = line.find("->");
    width = 2;
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::string from = unicode_lower(trim_unicode_space(line.substr(0, at)));
  const std::string_view to = trim_unicode_space(line.substr(at + width));
  if (from.empty() || to.empty()) return std::nullopt;
  return json::Value(json::Array{json::Value(from), json::Value(to)});
}

}  // namespace pm
