#include "engine/cmd/color/color_settings.h"

#include <span>

#include "base/strings.h"
#include "base/utf8.h"
#include "color/cms/engine.h"
#include "color/cms/profiles.h"
#include "color/convert.h"
#include "doc/text/outside_names.h"
#include "doc/text/outside_text.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/output_files.h"

namespace pm {

namespace {

using json::Object;
using json::Value;

Value settings_json(const ColorSettings& settings) {
  Value o = json::to_value(settings);
  o.as_object().insert_or_assign("profiles", json::to_value(list_color_profiles()));
  return o;
}

// A profile name, or none when the member is absent or empty (the dialog
// sends "" for a field it did not fill).
Result<std::optional<std::string>, CommandError> profile_arg(const Value& args, std::string_view key) {
  const Value* v = json_object_get(args, key);
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string())
    return Err(invalid_params_error("color.settings", cat("`", key, "` must be a profile name")));
  if (v->as_string().empty()) return std::optional<std::string>();
  return std::optional<std::string>(v->as_string());
}

CommandResult handle_color_settings(Engine&, Value args) {
  const ColorSettings current = current_color_settings();
  ColorSettings wanted = current;
  if (auto rgb = PM_TRY(profile_arg(args, "rgb"))) wanted.rgb = std::move(*rgb);
  if (auto cmyk = PM_TRY(profile_arg(args, "cmyk"))) wanted.cmyk = std::move(*cmyk);
  if (const Value* intent = json_object_get(args, "intent"); intent && !intent->is_null()) {
    if (!intent->is_string())
      return Err(CommandError::msg(cat("unknown intent `", json::to_compact(*intent), "`")));
    if (!intent->as_string().empty()) {
      auto parsed = parse_rendering_intent(intent->as_string());
      if (!parsed) return Err(CommandError::msg(parsed.error().message));
      wanted.intent = *parsed;
    }
  }
  if (const Value* bpc = json_object_get(args, "bpc"); bpc && bpc->is_bool()) wanted.bpc = bpc->as_bool();
  if (wanted != current)
    if (auto loaded = load_color_profile(wanted); !loaded)
      return Err(CommandError::msg(loaded.error().message));
  return settings_json(current_color_settings());
}

CommandResult handle_color_load_profile(Engine&, Value args) {
  const auto path = json_get_str(args, "path");
  if (!path || path->empty()) return Err(invalid_params_error("color.loadProfile", "missing `path`"));
  const std::string bytes = PM_TRY(read_whole_file(path_from_utf8(*path)));
  auto registered = register_outside_color_profile(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!registered) return Err(CommandError::msg(cat(*path, ": ", registered.error().message)));
  Value out = json::to_value(registered->info);
  if (!registered->warnings.empty()) {
    json::Array warnings;
    for (std::string& w : registered->warnings) warnings.emplace_back(std::move(w));
    out.as_object().insert_or_assign("warnings", Value(std::move(warnings)));
  }
  return out;
}

CommandResult handle_color_convert(Engine&, Value args) {
  const Value* given = json_object_get(args, "color");
  if (!given) return Err(invalid_params_error("color.convert", "missing `color`"));
  std::optional<Color> color;
  if (given->is_string()) {
    color = parse_color_text(given->as_string());
    if (!color)
      return Err(invalid_params_error("color.convert", cat("not a colour: `", given->as_string(), "`")));
  } else {
    auto read = json::read<Color>(*given);
    if (!read) return Err(invalid_params_error("color.convert", read.error().message));
    color = *read;
  }
  const Shared<ColorEngine> engine = color_engine();
  const Rgb3 rgb = color_to_srgb(*color);
  const Cmyk4 cmyk = color_to_cmyk(*color);
  const Lab3 lab = color_to_lab(*engine, *color);
  Object o;
  o.insert_or_assign("rgb", json::to_value(Color(Rgb{rgb[0], rgb[1], rgb[2]})));
  o.insert_or_assign("cmyk", json::to_value(Color(Cmyk{cmyk[0], cmyk[1], cmyk[2], cmyk[3]})));
  o.insert_or_assign("lab", json::to_value(lab));
  o.insert_or_assign("hex", Value(color_to_hex(*color)));
  return Value(std::move(o));
}

}  // namespace

Result<RegisteredProfile> register_outside_color_profile(std::span<const std::uint8_t> icc) {
  return register_color_profile(icc, [](const std::string& given, std::vector<std::string>& warnings) {
    // A name of one file, as a reader's names are; the registry tells it
    // apart from the names other profiles took.
    OutsideNames mended = mend_outside_names(
        {given}, [](std::string_view) { return false; }, false);
    std::string name = std::move(mended.names.front());
    add_outside_text_notices(warnings, mended.mends);
    // A NUL or another control character is no part of a name a menu shows,
    // nor where it ends: replaced, so that "A\0B" and "A\0C" stay two.
    if (const std::size_t controls = replace_control_characters(name); controls > 0)
      warnings.push_back(control_characters_warning(controls));
    return name;
  });
}

std::vector<CommandSpec> register_color_settings_commands() {
  return {
      {std::nullopt,
       "color.settings",
       "Color Settings…",
       {},
       "{rgb?: profile, cmyk?: profile, intent?: perceptual|relative|saturation|absolute, bpc?: bool} — sets "
       "the working spaces → {rgb, cmyk, intent, bpc, profiles: [{name, kind, builtin}]}",
       always_available,
       handle_color_settings,
       true,
       false},
      {std::nullopt,
       "color.loadProfile",
       "Load Color Profile…",
       {},
       "{path} — registers an RGB or CMYK ICC profile under its description → {name, kind, builtin}",
       always_available,
       handle_color_load_profile,
       true,
       false},
      {std::nullopt,
       "color.convert",
       "Convert Color",
       {},
       "{color: {model, …} | \"#rrggbb\"} — through the working spaces → {rgb, cmyk, lab, hex}",
       always_available,
       handle_color_convert,
       false,
       false},
  };
}

}  // namespace pm
