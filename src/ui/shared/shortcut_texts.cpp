#include "ui/shared/shortcut_texts.h"

#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/state/action_table.h"

namespace pm {

namespace {

std::vector<std::string_view> split_shortcut_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) plus = text.size();
    if (plus > start) words.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  return words;
}

bool shortcut_holds(const std::vector<std::string_view>& words, std::string_view word) {
  for (std::string_view w : words)
    if (w == word) return true;
  return false;
}

}  // namespace

std::optional<KeyShortcut> parse_shortcut(std::string_view text) {
  KeyShortcut out;
  std::optional<ui::Key> key;
  for (std::string_view word : split_shortcut_words(text)) {
    if (word == "Cmd") {
      out.command = true;
    } else if (word == "Ctrl") {
      out.ctrl = true;
    } else if (word == "Alt") {
      out.alt = true;
    } else if (word == "Shift") {
      out.shift = true;
    } else {
      key = ui::key_from_name(word);
    }
  }
  // "+" separates words, so a trailing "+-" can only mean the minus key.
  if (text == "-" || text.ends_with("+-")) key = ui::Key::Minus;
  if (!key) return std::nullopt;
  out.key = *key;
  return out;
}

std::string format_shortcut(const KeyShortcut& shortcut) {
  std::string out;
  if (shortcut.command) out += "Cmd+";
  if (shortcut.alt) out += "Alt+";
  if (shortcut.shift) out += "Shift+";
  out += ui::key_name(shortcut.key);
  return out;
}

std::string shortcut_display_text(std::string_view text) {
  std::string_view key, modifiers;
  if (text.ends_with('+')) {
    std::size_t end = text.find_last_not_of('+');
    modifiers = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    key = "+";
  } else if (std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
    modifiers = text.substr(0, plus);
    key = text.substr(plus + 1);
  } else {
    key = text;
  }
  std::vector<std::string_view> words = split_shortcut_words(modifiers);
  std::string out;
  if (shortcut_holds(words, "Ctrl")) out += "Ctrl+";
  if (shortcut_holds(words, "Alt")) out += "Alt+";
  if (shortcut_holds(words, "Shift")) out += "Shift+";
  if (shortcut_holds(words, "Cmd") && !shortcut_holds(words, "Ctrl")) out += "Ctrl+";
  // The key the active layout runs it with, where it has none of its own.
  std::optional<ui::Key> named = ui::key_from_name(key);
  std::optional<std::string> label = named ? ui::layout_key_label(*named) : std::nullopt;
  if (!label && french_interface()) {
    // The names French keyboards print on these keys.
    static constexpr std::pair<std::string_view, std::string_view> kFrenchKeys[] = {
        {"Delete", "Suppr"},       {"Backspace", "Retour arri\u00e8re"},
        {"Return", "Entr\u00e9e"}, {"Escape", "\u00c9chap"},
        {"Space", "Espace"},       {"Insert", "Inser"}};
    for (const auto& [en, fr] : kFrenchKeys)
      if (key == en) label = std::string(fr);
  }
  out += label ? std::string_view(*label) : key;
  return out;
}

std::optional<std::string> effective_shortcut(const UiApp& app, std::string_view id) {
  const auto& overrides = app.state.shortcuts;
  if (auto it = overrides.find(std::string(id)); it != overrides.end()) {
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  if (const CommandSpec* c = find_command_in(app.engine.commands, id); c != nullptr && c->shortcut)
    return std::string(*c->shortcut);
  if (const UiActionInfo* a = find_ui_action(id); a != nullptr && a->shortcut)
    return std::string(*a->shortcut);
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> shortcut_table(const UiApp& app) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const UiActionInfo& a : ui_action_table())
    if (std::optional<std::string> s = effective_shortcut(app, a.id))
      rows.emplace_back(std::string(a.id), *s);
  for (const CommandSpec& c : app.engine.commands)
    if (std::optional<std::string> s = effective_shortcut(app, c.id))
      rows.emplace_back(std::string(c.id), *s);
  return rows;
}

}  // namespace pm
