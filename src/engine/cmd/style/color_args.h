#pragma once
// Colour arguments, the names of unnamed colours, free swatch names and the
// two commands that put a colour or a gradient straight onto page items.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "color/color.h"
#include "color/gradient.h"
#include "doc/document.h"
#include "engine/args.h"
#include "engine/command_error.h"

namespace pm {

struct Engine;

// "#rrggbb" and the colour names, [r, g, b] (a number above 1 is out of 255)
// or {c, m, y, k} (a number above 1 is a percentage); none otherwise.
std::optional<Color> arg_color(const json::Value& value);

// "C=0 M=100 Y=100 K=0" for CMYK, "R=255 G=0 B=0" (display sRGB) otherwise.
std::string unnamed_color_name(const Color& color);

// The base name when no swatch bears it, else the first free "{base} {n}",
// n = 2, 3, ...
std::string unique_swatch_name(const Document& doc, std::string_view base);
// The document's swatch of that name; null when there is none.
const Swatch* find_swatch(const Document& doc, std::string_view name);

// {swatch, kind, stops: [{location, color, opacity, midpoint}]}.
json::Value gradient_result_json(std::string_view swatch, const Gradient& gradient);

// Small readers shared by the colour commands: a string member and the
// string elements of an array member.
std::optional<std::string> color_arg_string(const json::Value& args, std::string_view key);
std::vector<std::string> color_arg_names(const json::Value& args, std::string_view key);

// The text without the Unicode White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

CommandResult handle_object_color(Engine& engine, json::Value args);
CommandResult handle_object_gradient(Engine& engine, json::Value args);

}  // namespace pm
