#include "doc/text/outside_text.h"

#include "base/strings.h"

namespace pm {

bool is_reserved_mark(char32_t c) { return c >= 0xE00A && c <= 0xE010; }

std::size_t replace_reserved_marks(std::string& text) {
  // U+E00A to U+E010 are EE 80 8A to EE 80 90; U+FFFD is EF BF BD.
  std::size_t replaced = 0;
  for (std::size_t at = text.find('\xEE'); at != std::string::npos && at + 2 < text.size();
       at = text.find('\xEE', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 != 0x80 || b2 < 0x8A || b2 > 0x90) continue;
    text[at] = '\xEF';
    text[at + 1] = '\xBF';
    text[at + 2] = '\xBD';
    ++replaced;
  }
  return replaced;
}

std::string reserved_marks_warning(std::size_t replaced) {
  return cat(replaced, " character(s) of the range U+E00A\u2013U+E010 were replaced by U+FFFD");
}

void add_reserved_marks_warning(json::Value& answer, std::size_t replaced) {
  if (replaced == 0) return;
  if (!answer.is_object()) answer = json::Value(json::Object{});
  json::Object& out = answer.as_object();
  json::Array warnings;
  if (const json::Value* given = answer.find("warnings"); given && given->is_array())
    warnings = given->as_array();
  warnings.emplace_back(reserved_marks_warning(replaced));
  out.insert_or_assign("warnings", json::Value(std::move(warnings)));
}

}  // namespace pm
