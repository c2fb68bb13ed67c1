#pragma once
// Character and paragraph formatting of the text targets: attribute objects
// applied as one edit, the fixed one-line formats, point-size steps,
// OpenType and CJK switches, case change, breaking the style link and the
// story direction.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "doc/story.h"
#include "doc/text_attrs.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// The keys whose value is null, in ascending order.
std::vector<std::string> null_attr_keys(const json::Value& attrs);

// Lays `set` over the runs of [start, end) and clears the listed keys.
void story_set_char_attrs(Story& story, std::size_t start, std::size_t end, const CharAttrs& set,
                          const std::vector<std::string>& clear);
// The same for the paragraphs the range touches (a caret: its paragraph).
void story_set_para_attrs(Story& story, std::size_t start, std::size_t end, const ParaAttrs& set,
                          const std::vector<std::string>& clear);

// Parse the attribute object (refusals under "type.char" / "type.para"),
// then apply it to every text target as one edit. Null.
CommandResult apply_char_attrs(Engine& engine, const json::Value& attrs);
CommandResult apply_para_attrs(Engine& engine, const json::Value& attrs);

// The style name `style` takes when Bold (or Italic) is added: the weight
// of one and the slant of the other, so that Italic on "Bold" gives "Bold
// Italic" and Bold on "Light Italic" gives "Bold Italic".
std::string font_style_with(std::string_view style, bool bold);

// One string per character: its upper, lower, title or sentence case form.
std::vector<std::string> convert_case(std::string_view text, std::string_view case_name);

CommandResult step_point_size(Engine& engine, double step);

CommandResult handle_type_char(Engine& engine, json::Value args);
CommandResult handle_type_para(Engine& engine, json::Value args);
CommandResult handle_type_align(Engine& engine, json::Value args);
CommandResult handle_type_align_left(Engine& engine, json::Value args);
CommandResult handle_type_align_center(Engine& engine, json::Value args);
CommandResult handle_type_align_right(Engine& engine, json::Value args);
CommandResult handle_type_justify(Engine& engine, json::Value args);
CommandResult handle_type_bold(Engine& engine, json::Value args);
CommandResult handle_type_italic(Engine& engine, json::Value args);
CommandResult handle_type_underline(Engine& engine, json::Value args);
CommandResult handle_type_all_caps(Engine& engine, json::Value args);
CommandResult handle_type_tate_chu_yoko(Engine& engine, json::Value args);
CommandResult handle_type_ruby(Engine& engine, json::Value args);
CommandResult handle_type_kenten(Engine& engine, json::Value args);
CommandResult handle_type_story_direction(Engine& engine, json::Value args);
CommandResult handle_type_size_up(Engine& engine, json::Value args);
CommandResult handle_type_size_down(Engine& engine, json::Value args);
CommandResult handle_type_change_case(Engine& engine, json::Value args);
CommandResult handle_type_open_type(Engine& engine, json::Value args);
CommandResult handle_style_break_link(Engine& engine, json::Value args);

}  // namespace pm
