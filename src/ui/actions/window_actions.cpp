// The Window menu's actions: panels in the dock, the flyout and their own
// windows; the bars; split and second-window views; document tabs; the
// interface's scale and theme; saved workspaces. Also the entries that only
// open an interface panel (Quick Apply, the table panel, the story editor).

#include <algorithm>
#include <utility>

#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "ui/actions/action_support.h"
#include "ui/app_state.h"
#include "ui/shared/generated_submenus.h"

namespace pm::actions {

namespace {

// The docked panels and those of the flyout beside the dock's icon column
// (each of which can float) are the panel tables of the Panels submenu.
bool listed(std::span<const PanelInfo> table, std::string_view id) {
  return std::any_of(table.begin(), table.end(), [&](const PanelInfo& p) { return p.id == id; });
}

// White space at either end, ASCII or Unicode (no-break and ideographic
// spaces included), as names typed in a field often carry.
std::string_view trim_unicode_space(std::string_view s) {
  static constexpr std::string_view kSpaces[] = {
      " ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u0085", "\u00a0", "\u1680",
      "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
      "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  for (bool again = true; again;) {
    again = false;
    for (std::string_view sp : kSpaces) {
      if (s.starts_with(sp)) s.remove_prefix(sp.size()), again = true;
      if (s.ends_with(sp)) s.remove_suffix(sp.size()), again = true;
    }
  }
  return s;
}

bool floats(const UiState& s, std::string_view panel) {
  return std::any_of(s.floating.begin(), s.floating.end(),
                     [&](const FloatingPanel& f) { return f.panel == panel; });
}

void remove_floating(UiState& s, std::string_view panel) {
  std::erase_if(s.floating, [&](const FloatingPanel& f) { return f.panel == panel; });
}

void toggle_flyout(UiState& s, std::string_view panel) {
  if (s.openPanel == panel)
    s.openPanel.reset();
  else
    s.openPanel = std::string(panel);
}

json::Value floating_ids(const UiState& s) {
  json::Array ids;
  for (const FloatingPanel& f : s.floating) ids.push_back(json::Value(f.panel));
  return object(std::pair{"floating", std::move(ids)});
}

CommandResult panel(UiApp& app, const json::Value& args) {
  UiState& s = app.state;
  std::string id = arg_text(args, "panel").value_or("properties");
  app.requested_panel = id;  // the dock brings it forward
  if (listed(main_panels(), id)) {
    s.dockTab = id;
    s.dockExpanded = true;
    s.openPanel.reset();
  } else if (!floats(s, id)) {
    toggle_flyout(s, id);
  }
  return null_answer();
}

CommandResult float_or_dock(UiApp& app, std::string_view action, const json::Value& args) {
  UiState& s = app.state;
  std::string id = arg_text(args, "panel").value_or("");
  if (!listed(further_panels(), id)) return fail(cat(action, ": unknown panel `", id, "`"));
  remove_floating(s, id);
  if (action == "window.floatPanel") {
    if (s.openPanel == id) s.openPanel.reset();
    FloatingPanel entry;
    entry.panel = id;
    entry.x = static_cast<float>(arg_number(args, "x").value_or(400));
    entry.y = static_cast<float>(arg_number(args, "y").value_or(160));
    s.floating.push_back(std::move(entry));
  }
  return floating_ids(s);
}

std::optional<Id> story_for_editor(const UiApp& app) {
  std::optional<std::size_t> index = active_document_index(app);
  if (!index) return std::nullopt;
  const DocSlot& slot = app.engine.docs[*index];
  if (slot.selection.text) return slot.selection.text->ref.story;
  for (Id id : slot.selection.items) {
    Shared<Item> item = item_by_id(*slot.document, id);
    if (const TextFrame* frame = item ? std::get_if<TextFrame>(&item->content) : nullptr) return frame->story;
  }
  return std::nullopt;
}

CommandResult story_editor(UiApp& app, const json::Value& args) {
  std::optional<Id> story;
  if (const json::Value* given = member(args, "story"); given != nullptr && given->kind() == json::Kind::U64)
    story = given->as_u64();
  else
    story = story_for_editor(app);
  if (!story) return fail("select a text frame or place the cursor in text");
  bool same = app.story_editor_open && app.story_editor_story == *story;
  app.story_editor_open = !same;
  app.story_editor_story = *story;
  return null_answer();
}

CommandResult split(UiApp& app, const json::Value& args) {
  app.split_view = arg_bool(args, "on").value_or(!app.split_view);
  if (app.split_view) {
    app.second_window = false;
  } else {
    switch_canvas_pane(app, 0);
    app.active_pane = 0;
  }
  return json::Value(app.split_view);
}

CommandResult new_window(UiApp& app, const json::Value& args) {
  if (arg_bool(args, "on").value_or(true)) {
    app.second_window = true;
    app.split_view = false;
  } else {
    app.second_window = false;
    app.split_view = false;
    switch_canvas_pane(app, 0);
    app.active_pane = 0;
  }
  return json::Value(app.second_window);
}

CommandResult cycle_documents(UiApp& app, bool forward) {
  Engine& engine = app.engine;
  const std::size_t n = engine.docs.size();
  std::optional<std::size_t> active = active_document_index(app);
  if (n >= 2) {
    std::size_t next = active ? (forward ? (*active + 1) % n : (*active + n - 1) % n) : (forward ? 1 : n - 1);
    set_active_document(engine, next);
  }
  active = active_document_index(app);
  return active ? json::Value(static_cast<std::uint64_t>(*active)) : json::Value();
}

std::uint8_t brightness_index(std::string_view name) {
  struct Theme {
    std::string_view name;
    std::uint8_t index;
  };
  static constexpr Theme kThemes[] = {{"dark", 0},         {"mediumDark", 1},   {"medium dark", 1},
                                      {"mediumLight", 2},  {"medium light", 2}, {"light", 3},
                                      {"highContrast", 4}, {"high contrast", 4}};
  for (const Theme& t : kThemes)
    if (equals_ascii_ci(t.name, name)) return t.index;
  return 0;
}

CommandResult workspace(UiApp& app, std::string name) {
  UiState& s = app.state;
  auto saved = std::find_if(s.customWorkspaces.begin(), s.customWorkspaces.end(),
                            [&](const SavedWorkspace& w) { return w.name == name; });
  if (saved != s.customWorkspaces.end()) {
    s.controlBar = saved->controlBar;
    s.taskBar = saved->taskBar;
    s.toolsDoubleColumn = saved->toolsDoubleColumn;
    s.dockTab = saved->dockTab;
    s.dockExpanded = saved->dockExpanded;
    s.openPanel = saved->openPanel;
    s.floating = saved->floating;
  } else {
    // Any other name lays out as "Essentials".
    s.controlBar =
        name == "Advanced" || name == "Book" || name == "Printing and Proofing" || name == "Typography";
    if (name == "Typography") {
      s.dockTab = "properties";
      s.openPanel = "paragraphStyles";
    } else if (name == "Printing and Proofing") {
      s.openPanel = "swatches";
    } else {
      s.openPanel.reset();
    }
  }
  s.workspace = std::move(name);
  s.showFullMenus = false;
  return null_answer();
}

CommandResult new_workspace(UiApp& app, const json::Value& args) {
  UiState& s = app.state;
  std::string name(trim_unicode_space(arg_text(args, "name").value_or("")));
  if (name.empty()) {
    open_ui_dialog(app, "newWorkspace", object(std::pair{"name", ""}));
    return null_answer();
  }
  std::erase_if(s.customWorkspaces, [&](const SavedWorkspace& w) { return w.name == name; });
  SavedWorkspace w;
  w.name = name;
  w.controlBar = s.controlBar;
  w.taskBar = s.taskBar;
  w.toolsDoubleColumn = s.toolsDoubleColumn;
  w.dockTab = s.dockTab;
  w.dockExpanded = s.dockExpanded;
  w.openPanel = s.openPanel;
  w.floating = s.floating;
  s.customWorkspaces.push_back(std::move(w));
  s.workspace = std::move(name);
  return null_answer();
}

CommandResult delete_workspace(UiApp& app, const json::Value& args) {
  UiState& s = app.state;
  std::string name = arg_text(args, "name").value_or("");
  std::size_t removed =
      std::erase_if(s.customWorkspaces, [&](const SavedWorkspace& w) { return w.name == name; });
  if (removed == 0) return fail(cat("no saved workspace `", name, "`"));
  if (s.workspace == name) s.workspace = "Essentials";
  return null_answer();
}

}  // namespace

Answer run_window_action(UiApp& app, std::string_view id, const json::Value& args) {
  UiState& s = app.state;
  if (id == "window.panel") return panel(app, args);
  if (id == "window.floatPanel" || id == "window.dockPanel") return float_or_dock(app, id, args);
  if (id == "app.tablePanel") {
    toggle_flyout(s, "table");
    return null_answer();
  }
  if (id == "app.palette") {
    app.palette_query = std::string();
    return null_answer();
  }
  if (id == "app.storyEditor") return story_editor(app, args);
  if (id == "window.controlBar") return json::Value(s.controlBar = !s.controlBar);
  if (id == "window.taskBar") return json::Value(s.taskBar = !s.taskBar);
  if (id == "window.toolsDoubleColumn") return json::Value(s.toolsDoubleColumn = !s.toolsDoubleColumn);
  if (id == "window.hidePanels" || id == "window.hidePanelsExceptTools") {
    const std::uint8_t mode = id == "window.hidePanels" ? 1 : 2;
    s.hiddenPanels = s.hiddenPanels == mode ? 0 : mode;
    return json::Value(static_cast<std::uint64_t>(s.hiddenPanels));
  }
  if (id == "window.split") return split(app, args);
  if (id == "window.newWindow") return new_window(app, args);
  if (id == "window.nextDocument") return cycle_documents(app, true);
  if (id == "window.previousDocument") return cycle_documents(app, false);
  if (id == "window.uiScale") {
    double scale = arg_number(args, "scale").value_or(1);
    s.uiScale = std::clamp(static_cast<float>(scale), 0.5f, 3.0f);
    return object(std::pair{"scale", json::Value(s.uiScale)});
  }
  if (id == "window.richBlack") {
    s.richBlack = arg_bool(args, "on").value_or(!s.richBlack);
    invalidate_canvas_render(app);
    return object(std::pair{"on", s.richBlack});
  }
  if (id == "window.brightness") {
    s.brightness = static_cast<Brightness>(brightness_index(arg_text(args, "brightness").value_or("")));
    app.style_dirty = true;
    return null_answer();
  }
  if (id == "window.workspace") return workspace(app, arg_text(args, "name").value_or("Essentials"));
  if (id == "window.newWorkspace") return new_workspace(app, args);
  if (id == "window.deleteWorkspace") return delete_workspace(app, args);
  if (id == "window.resetWorkspace")
    return run_ui_action(app, "window.workspace", object(std::pair{"name", s.workspace}));
  return std::nullopt;
}

}  // namespace pm::actions
