#include "ui/shared/style_names.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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

// The digits after `prefix`, when that is the whole rest of the name.
std::optional<unsigned> numbered(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 3)
    return std::nullopt;
  unsigned n = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + unsigned(c - '0');
  }
  return n;
}

// "{}" of a translated pattern replaced by the number; kept for the run, as
// callers hold views (at most one entry a level the contents can have).
std::string_view numbered_translation(std::string_view pattern, unsigned n) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, unsigned>, std::string> made;
  const std::lock_guard lock(mutex);
  auto [at, fresh] = made.try_emplace({std::string(pattern), n});
  if (fresh) {
    std::string text(translate(pattern).value_or(pattern));
    if (const std::size_t brace = text.find("{}"); brace != std::string::npos)
      text.replace(brace, 2, std::to_string(n));
    at->second = std::move(text);
  }
  return at->second;
}

// The edition's own layer and object names are French in the document (its
// commands find them by that name); English readers see them in English.
constexpr std::pair<std::string_view, std::string_view> kEditionNames[] = {
    {"Fond perdu", "Bleed"},
    {"Gabarit imprimeur (non imprim\u00e9)", "Printer template (not printed)"},
    {"Gabarit imprimeur", "Printer template"},
    {"Images import\u00e9es et table illustr\u00e9e", "Imported images and illustrated table"},
};

}  // namespace

std::string_view localize_style_name(std::string_view language, std::string_view name) {
  // The contents' generated styles keep their English names in the document.
  if (!language.empty() && name.size() < 20 && name.starts_with("TOC ")) {
    if (name == "TOC Title") return translate(name).value_or(name);
    if (std::optional<unsigned> n = numbered(name, "TOC Level "))
      return numbered_translation("TOC Level {}", *n);
  }
  if (!is_builtin_style_name(name) || language.empty()) return name;
  if (std::optional<std::string_view> french = translate(name)) return *french;
  record_translation_miss(name);
  return name;
}

std::string_view localize_default_name(bool french, std::string_view name) {
  if (french) {
    if (std::optional<unsigned> n = numbered(name, "Layer ")) return numbered_translation("Layer {}", *n);
    return name;
  }
  for (const auto& [stored, english] : kEditionNames)
    if (name == stored) return english;
  return name;
}

}  // namespace pm
