#pragma once
// The layout and document-settings commands: pages and spreads, parents and
// their overrides, margins and columns, document setup, page sizes,
// sections, layers, guides, liquid layout, alternate layouts and the
// application and document preferences.

#include <span>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// Pages and spreads.
CommandResult handle_layout_pages_insert(Engine& engine, json::Value args);
CommandResult handle_layout_rotate_spread_view(Engine& engine, json::Value args);
CommandResult handle_layout_pages_delete(Engine& engine, json::Value args);
CommandResult handle_layout_pages_move(Engine& engine, json::Value args);
CommandResult handle_layout_pages_duplicate_spread(Engine& engine, json::Value args);
CommandResult handle_layout_pages_apply_parent(Engine& engine, json::Value args);
CommandResult handle_layout_pages_to_spread(Engine& engine, json::Value args);
CommandResult handle_layout_spread_shuffle(Engine& engine, json::Value args);

// Parents and overrides.
CommandResult handle_layout_parents_new(Engine& engine, json::Value args);
CommandResult handle_layout_parents_edit(Engine& engine, json::Value args);
CommandResult handle_layout_override_parent_items(Engine& engine, json::Value args);
CommandResult handle_layout_remove_overrides(Engine& engine, json::Value args);
CommandResult handle_layout_detach_all(Engine& engine, json::Value args);

// Page geometry and numbering.
CommandResult handle_layout_margins_and_columns(Engine& engine, json::Value args);
CommandResult handle_layout_document_setup(Engine& engine, json::Value args);
CommandResult handle_layout_page_size(Engine& engine, json::Value args);
CommandResult handle_layout_section(Engine& engine, json::Value args);

// Layers.
CommandResult handle_layer_move(Engine& engine, json::Value args);
CommandResult handle_layer_select_items(Engine& engine, json::Value args);
CommandResult handle_layer_new(Engine& engine, json::Value args);
CommandResult handle_layer_set(Engine& engine, json::Value args);
CommandResult handle_layer_delete(Engine& engine, json::Value args);
CommandResult handle_layer_merge(Engine& engine, json::Value args);
CommandResult handle_layer_delete_unused(Engine& engine, json::Value args);
CommandResult handle_layer_others(Engine& engine, json::Value args);
CommandResult handle_layer_activate(Engine& engine, json::Value args);

// Guides.
CommandResult handle_guide_add(Engine& engine, json::Value args);
CommandResult handle_guide_move(Engine& engine, json::Value args);
CommandResult handle_guide_delete(Engine& engine, json::Value args);
CommandResult handle_guide_delete_all(Engine& engine, json::Value args);
CommandResult handle_guide_list(Engine& engine, json::Value args);
CommandResult handle_layout_create_guides(Engine& engine, json::Value args);

// Liquid layout and alternate layouts.
CommandResult handle_liquid_page_rule(Engine& engine, json::Value args);
CommandResult handle_liquid_object(Engine& engine, json::Value args);
CommandResult handle_guide_liquid(Engine& engine, json::Value args);
CommandResult handle_layout_create_alternate(Engine& engine, json::Value args);

// Preferences.
CommandResult handle_edit_transparency_blend_space(Engine& engine, json::Value args);
CommandResult handle_prefs_set(Engine& engine, json::Value args);
CommandResult handle_document_preferences(Engine& engine, json::Value args);

// Merges the members of `changes` (an object) into `current` (an object),
// one level deep into object members; "unknown preference {name}" for a
// name `current` lacks or `allowed` (when given) does not list. Values that
// are not objects leave `current` as it is.
Result<json::Value, CommandError> merge_settings_json(std::string_view id, json::Value current,
                                                      const json::Value& changes,
                                                      std::span<const std::string_view> allowed = {});

// The registry rows, in registry order.
std::vector<CommandSpec> register_liquid_commands();
std::vector<CommandSpec> register_layout_commands();
// The three parent-override rows the registry places right after the layout rows.
std::vector<CommandSpec> parent_override_commands();
std::vector<CommandSpec> register_prefs_commands();
std::vector<CommandSpec> register_guides_commands();

}  // namespace pm
