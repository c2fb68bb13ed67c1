// Interface settings (language, flattener preset, dynamic spelling), the
// user's shortcut overrides, hidden menu items and the Help menu.

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "engine/app_links.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"
#include "ui/dialogs/place/indesign_guide.h"
#include "ui/input/shortcuts.h"
#include "ui/shared/panel_pieces.h"
#include "ui/state/action_table.h"

namespace pm::actions {

namespace {

CommandResult language(UiApp& app, const json::Value& args) {
  std::string lang = arg_text(args, "lang").value_or("");
  if (lang != "fr" && !lang.empty()) return fail(cat("unknown language `", lang, "`"));
  app.state.language = lang;
  sync_interface_language(app);
  return json::Value(std::move(lang));
}

CommandResult flattener(UiApp& app, const json::Value& args) {
  std::string preset = arg_text(args, "preset").value_or("");
  if (!preset.empty() && preset != "low" && preset != "medium" && preset != "high")
    return fail(cat("unknown preset `", preset, "`"));
  app.state.flattener = preset;
  return json::Value(std::move(preset));
}

CommandResult set_shortcut(UiApp& app, const json::Value& args) {
  std::optional<std::string> id = arg_text(args, "id");
  if (!id) return fail("missing id");
  if (find_command_in(app.engine.commands, *id) == nullptr && find_ui_action(*id) == nullptr)
    return fail(cat("unknown command `", *id, "`"));
  const json::Value* shortcut = member(args, "shortcut");
  auto& overrides = app.state.shortcuts;
  if (shortcut == nullptr || shortcut->is_null()) {
    overrides.erase(*id);
  } else if (shortcut->is_string()) {
    const std::string& text = shortcut->as_string();
    if (!text.empty() && !parse_shortcut(text)) return fail(cat("can't read shortcut `", text, "`"));
    overrides.insert_or_assign(*id, text);
  } else {
    return fail("shortcut: a string or null");
  }
  std::optional<std::string> now = effective_shortcut(app, *id);
  json::Array conflicts;
  for (std::string& other : shortcut_conflicts(*id, now, shortcut_table(app)))
    conflicts.push_back(json::Value(std::move(other)));
  return object(std::pair{"shortcut", now ? json::Value(*now) : json::Value()},
                std::pair{"conflicts", std::move(conflicts)});
}

CommandResult hide_menu_item(UiApp& app, const json::Value& args) {
  std::optional<std::string> item = arg_text(args, "item");
  if (!item) return fail("missing item");
  auto& hidden = app.state.hiddenMenuItems;
  std::erase(hidden, *item);
  if (arg_bool(args, "hidden") != false) hidden.push_back(*item);
  app.state.showFullMenus = false;
  return null_answer();
}

CommandResult queue_url(UiApp& app, std::string url) {
  app.state.pendingUrls.push_back(url);
  return object(std::pair{"url", std::move(url)});
}

CommandResult help_app(UiApp& app, const json::Value& args) {
  std::string name = arg_text(args, "app").value_or("");
  bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
  if (!valid) return fail("help.app: give `app` (e.g. \"tindra\")");
  return queue_url(app, cat(kCourseWebsite, "/apps/", name));
}

CommandResult help_about(UiApp& app, const json::Value& args) {
  if (std::optional<std::string> tab = arg_text(args, "tab")) {
    static constexpr std::string_view kTabs[] = {"About", "Contributors", "Models"};
    auto found = std::find_if(std::begin(kTabs), std::end(kTabs),
                              [&](std::string_view t) { return equals_ascii_ci(t, *tab); });
    if (found == std::end(kTabs))
      return fail(cat("help.about: unknown tab `", *tab, "` (about, contributors, models)"));
    app.about_tab = static_cast<std::uint8_t>(found - std::begin(kTabs));
  }
  app.state.about = arg_bool(args, "open").value_or(true);
  return json::Value(app.state.about);
}

}  // namespace

Answer run_setting_action(UiApp& app, std::string_view id, const json::Value& args) {
  if (id == "app.language") return language(app, args);
  if (id == "app.flattener") return flattener(app, args);
  if (id == "edit.dynamicSpelling")
    return json::Value(app.state.dynamicSpelling = !app.state.dynamicSpelling);
  if (id == "window.setShortcut") return set_shortcut(app, args);
  if (id == "window.resetShortcuts") {
    app.state.shortcuts.clear();
    return null_answer();
  }
  if (id == "window.hideMenuItem") return hide_menu_item(app, args);
  if (id == "help.website") return queue_url(app, std::string(kCourseWebsite));
  if (id == "help.appPage") return queue_url(app, std::string(kTindraPage));
  if (id == "help.github") return queue_url(app, std::string(kSourceRepository));
  if (id == "help.app") return help_app(app, args);
  if (id == "help.about") return help_about(app, args);
  if (id == "help.indesign") {
    open_idml_guide(app, arg_text(args, "notice"));
    return json::Value(true);
  }
  return std::nullopt;
}

}  // namespace pm::actions
