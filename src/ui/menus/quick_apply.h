#pragma once
// Quick Apply: a keyboard palette that finds a style of the active document,
// an engine command or an interface action by a few letters of its name and
// runs it.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct CommandSpec;
struct Styles;
struct UiActionInfo;
struct UiApp;

// One row of the palette.
struct QuickApplyEntry {
  std::string title;                    // a style name, a command title or an action's label
  std::string id;                       // "style.paragraph.apply", or the command's own id
  std::optional<std::string> shortcut;  // stored form, "Cmd+Shift+S"
  json::Value args;                     // {"name": style} for a style, else {}
  std::string kind;                     // "Paragraph Style", …; empty for commands
};

// What the user picked: the command to run once the palette has closed.
struct QuickApplyChoice {
  std::string command_id;
  json::Value arguments;
};

inline constexpr std::size_t kQuickApplyMaxRows = 14;

// Where the palette looks.
struct QuickApplySources {
  const Styles* styles = nullptr;  // the active document's; none without one
  std::span<const CommandSpec> commands;
  std::span<const UiActionInfo> actions;
};

// The first 14 entries whose text holds the query, ignoring case: the
// document's paragraph, character and object styles (not the built-in
// "[…]" ones, and none for an empty query), then the commands that have a
// shortcut or a menu place (by title or id), then the interface actions (by
// label or id).
std::vector<QuickApplyEntry> quick_apply_matches(const QuickApplySources& sources, std::string_view query);
// The same over the active document, the command registry and the action
// table.
std::vector<QuickApplyEntry> quick_apply_matches(const UiApp& app, std::string_view query);
// The list the Quick Apply window shows for its query.
inline std::vector<QuickApplyEntry> quick_apply_search(const UiApp& app, std::string_view query) {
  return quick_apply_matches(app, query);
}

// How a stored shortcut ("Cmd+Shift+S") is shown; none: as stored.
using ShortcutDisplay = std::function<std::string(std::string_view)>;

// One 460 × 22 button per entry: the label at the left, the shortcut (or the
// kind) at the right. A click, or Enter for the first row, replaces `chosen`
// (a later pick in the frame wins).
void show_quick_apply_rows(std::span<const QuickApplyEntry> entries, std::optional<QuickApplyChoice>& chosen,
                           bool enter_pressed, const ShortcutDisplay& shortcut_display = {});

// The rows as the Quick Apply window shows them: Enter pressed in this
// frame picks the first entry.
void show_quick_apply_results(std::span<const QuickApplyEntry> entries, std::optional<QuickApplyChoice>& pick,
                              const ShortcutDisplay& shortcut_display = {});

// The palette's body, 480 points wide: the search field (always focused),
// then the matching rows. Escape sets `close`.
void show_quick_apply_body(std::string& query, const UiApp& app, bool french,
                           std::optional<QuickApplyChoice>& chosen, bool& close,
                           const ShortcutDisplay& shortcut_display = {});

// The palette's owner, every frame: nothing while the query is absent;
// otherwise the floating area "palette" with the body. A pick or Escape
// closes the palette (the query is dropped); a picked entry then runs
// through run_ui_command.
void show_quick_apply(UiApp& app, const ShortcutDisplay& shortcut_display = {});

}  // namespace pm
