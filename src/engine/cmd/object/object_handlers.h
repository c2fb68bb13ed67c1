#pragma once
// The handlers of the object, path and effect commands, one group of files
// per family; registered together by object_registry.cpp.

#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "engine/command.h"

namespace pm {

// Creation of frames, shapes, lines and paths.
CommandResult handle_frame_create(Engine& engine, json::Value args);
CommandResult handle_line_create(Engine& engine, json::Value args);
CommandResult handle_frame_grid(Engine& engine, json::Value args);
CommandResult handle_tool_polygon_settings(Engine& engine, json::Value args);
CommandResult handle_object_content(Engine& engine, json::Value args);
CommandResult handle_path_create(Engine& engine, json::Value args);
CommandResult handle_path_append_anchor(Engine& engine, json::Value args);
CommandResult handle_path_close(Engine& engine, json::Value args);

// Transforms.
CommandResult handle_transform_move(Engine& engine, json::Value args);
CommandResult handle_transform_resize(Engine& engine, json::Value args);
CommandResult handle_transform_rotate(Engine& engine, json::Value args);
CommandResult handle_transform_scale(Engine& engine, json::Value args);
CommandResult handle_transform_again(Engine& engine, json::Value args);
CommandResult handle_transform_clear(Engine& engine, json::Value args);
CommandResult handle_transform_shear(Engine& engine, json::Value args);
CommandResult handle_transform_flip(Engine& engine, json::Value args);
CommandResult handle_transform_set(Engine& engine, json::Value args);
CommandResult handle_transform_info(Engine& engine, json::Value args);

// Duplication, stacking, grouping, flags, names and layers.
CommandResult handle_edit_step_and_repeat(Engine& engine, json::Value args);
CommandResult handle_object_arrange(Engine& engine, json::Value args);
CommandResult handle_object_bring_to_front(Engine& engine, json::Value args);
CommandResult handle_object_bring_forward(Engine& engine, json::Value args);
CommandResult handle_object_send_backward(Engine& engine, json::Value args);
CommandResult handle_object_send_to_back(Engine& engine, json::Value args);
CommandResult handle_object_group(Engine& engine, json::Value args);
CommandResult handle_object_ungroup(Engine& engine, json::Value args);
CommandResult handle_object_lock(Engine& engine, json::Value args);
CommandResult handle_object_unlock_all(Engine& engine, json::Value args);
CommandResult handle_object_hide(Engine& engine, json::Value args);
CommandResult handle_object_show_all(Engine& engine, json::Value args);
CommandResult handle_object_set_flags(Engine& engine, json::Value args);
CommandResult handle_object_rename(Engine& engine, json::Value args);
CommandResult handle_object_label(Engine& engine, json::Value args);
CommandResult handle_object_find_by_label(Engine& engine, json::Value args);
CommandResult handle_object_set_layer(Engine& engine, json::Value args);

// Align, distribute and gap.
CommandResult handle_object_align(Engine& engine, json::Value args);
CommandResult handle_object_distribute(Engine& engine, json::Value args);
CommandResult handle_gap_move(Engine& engine, json::Value args);

// Paint.
CommandResult handle_object_fill(Engine& engine, json::Value args);
CommandResult handle_object_stroke(Engine& engine, json::Value args);
CommandResult handle_object_match_attributes(Engine& engine, json::Value args);

// A stroke type argument: {kind, pattern | bands | name} or [kind, data];
// none for anything else.
std::optional<StrokeType> stroke_type_from_arg(const json::Value& v);

// Output attributes, export options and the primary story.
CommandResult handle_object_attributes(Engine& engine, json::Value args);
CommandResult handle_object_export_options(Engine& engine, json::Value args);
CommandResult handle_object_alt_text(Engine& engine, json::Value args);
CommandResult handle_object_primary_text_frame(Engine& engine, json::Value args);

// Opacity, blending, global light and effects.
CommandResult handle_object_opacity(Engine& engine, json::Value args);
CommandResult handle_object_transparency_group(Engine& engine, json::Value args);
CommandResult handle_object_global_light(Engine& engine, json::Value args);
CommandResult handle_object_drop_shadow(Engine& engine, json::Value args);
CommandResult handle_object_inner_shadow(Engine& engine, json::Value args);
CommandResult handle_object_outer_glow(Engine& engine, json::Value args);
CommandResult handle_object_inner_glow(Engine& engine, json::Value args);
CommandResult handle_object_bevel(Engine& engine, json::Value args);
CommandResult handle_object_satin(Engine& engine, json::Value args);
CommandResult handle_object_directional_feather(Engine& engine, json::Value args);
CommandResult handle_object_feather(Engine& engine, json::Value args);
CommandResult handle_object_gradient_feather(Engine& engine, json::Value args);

// Text frame options, text wrap and corners; their enumeration readers
// (a name, or {"name": null}), which other families share.
CommandResult handle_object_text_frame_options(Engine& engine, json::Value args);
CommandResult handle_object_text_wrap(Engine& engine, json::Value args);
CommandResult handle_object_corner_options(Engine& engine, json::Value args);
Result<VerticalJustification> vertical_justification_from_json_value(const json::Value& v);
Result<FirstBaseline> first_baseline_from_json_value(const json::Value& v);
Result<AutoSize> auto_size_from_json_value(const json::Value& v);
Result<ColumnsKind> columns_kind_from_json_value(const json::Value& v);
Result<WrapMode> wrap_mode_from_json_value(const json::Value& v);
Result<CornerShape> corner_shape_from_json_value(const json::Value& v);

// Fitting and clipping paths.
CommandResult handle_object_fit(Engine& engine, json::Value args);
CommandResult handle_object_fitting_options(Engine& engine, json::Value args);
CommandResult handle_object_clipping_path(Engine& engine, json::Value args);

// Stroke styles; the stroke-type writer the table commands share.
CommandResult handle_stroke_style_list(Engine& engine, json::Value args);
CommandResult handle_stroke_style_new(Engine& engine, json::Value args);
CommandResult handle_stroke_style_delete(Engine& engine, json::Value args);
json::Value stroke_type_to_json(const StrokeType& type);

// Anchor points, the scissors, erase and smooth.
CommandResult handle_path_add_anchor(Engine& engine, json::Value args);
CommandResult handle_path_delete_anchor(Engine& engine, json::Value args);
CommandResult handle_path_convert_anchor(Engine& engine, json::Value args);
CommandResult handle_path_move_anchors(Engine& engine, json::Value args);
CommandResult handle_path_erase(Engine& engine, json::Value args);
CommandResult handle_path_smooth(Engine& engine, json::Value args);
CommandResult handle_path_split(Engine& engine, json::Value args);

// Create outlines.
CommandResult handle_type_create_outlines(Engine& engine, json::Value args);

// Type on a path.
CommandResult handle_type_on_path(Engine& engine, json::Value args);
CommandResult handle_type_path_options(Engine& engine, json::Value args);

// Pathfinder and compound paths.
CommandResult handle_object_pathfinder(Engine& engine, json::Value args);
CommandResult handle_object_make_compound_path(Engine& engine, json::Value args);
CommandResult handle_object_release_compound_path(Engine& engine, json::Value args);
// Outer outlines run with positive signed area, the ones nested inside them
// (holes) with negative, at every depth: a subpath inside an odd number of
// others is reversed unless its area is not positive, and so on.
void orient_subpaths_for_holes(PathData& path);

// QR codes.
CommandResult handle_object_qr_code(Engine& engine, json::Value args);

// For each id naming a story whose direction differs, makes it unique and
// sets `vertical` (its revision raised).
void set_stories_vertical(Document& doc, const std::vector<Id>& stories, bool vertical);

}  // namespace pm
