#include "ui/shared/style_names.h"

#include <optional>

#include "ui/i18n/translate.h"

namespace pm {

namespace {

// Runs every frame for every style shown: a length switch, then one compare.
bool is_builtin_style_name(std::string_view name) {
  switch (name.size()) {
    case 6:
      return name == "[None]";
    case 17:
      return name == "[Basic Paragraph]";
    case 20:
      return name == "[No Paragraph Style]";
    default:
      return false;
  }
}

}  // namespace

std::string_view localize_style_name(std::string_view language, std::string_view name) {
  if (!is_builtin_style_name(name) || language.empty()) return name;
  if (std::optional<std::string_view> french = translate(name)) return *french;
  record_translation_miss(name);
  return name;
}

}  // namespace pm
