#include "engine/cmd/style/ink_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/edit/style_ops.h"
#include "engine/args.h"
#include "engine/cmd/style/color_args.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

ColorGroup* find_group(Document& doc, std::string_view name) {
  for (ColorGroup& g : doc.colorGroups)
    if (g.name == name) return &g;
  return nullptr;
}

bool is_spot_ink(const Swatch* s) {
  const SwatchColor* c = s ? std::get_if<SwatchColor>(&s->value) : nullptr;
  return c && c->color_type == ColorType::Spot;
}

void leave_groups(Document& doc, const std::vector<std::string>& names) {
  for (ColorGroup& g : doc.colorGroups)
    std::erase_if(g.swatches, [&](const std::string& n) {
      return std::find(names.begin(), names.end(), n) != names.end();
    });
}

}  // namespace

CommandResult handle_swatch_new_color_group(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.newColorGroup";
  const std::optional<std::string> wanted = color_arg_string(args, "name");
  const std::vector<std::string> names = color_arg_names(args, "swatches");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (const std::string& n : names)
      if (const Swatch* s = find_swatch(doc, n); !s || s->locked)
        return Err(invalid_params_error(kId, cat("`", n, "` can't go in a group")));
    std::string name;
    if (wanted) {
      if (find_group(doc, *wanted))
        return Err(invalid_params_error(kId, cat("a group named `", *wanted, "` exists")));
      name = *wanted;
    } else {
      for (std::size_t j = 1; j <= doc.colorGroups.size() + 1; ++j) {
        name = cat("Color Group ", j);
        if (!find_group(doc, name)) break;
      }
    }
    leave_groups(doc, names);
    doc.colorGroups.push_back(ColorGroup{name, names});
    json::Object out;
    out.insert_or_assign("name", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_swatch_move_to_group(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.moveToGroup";
  const std::vector<std::string> names = color_arg_names(args, "swatches");
  const std::optional<std::string> group = color_arg_string(args, "group");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (group && !find_group(doc, *group))
      return Err(invalid_params_error(kId, cat("no color group `", *group, "`")));
    leave_groups(doc, names);
    if (group) {
      ColorGroup* target = find_group(doc, *group);
      for (const std::string& n : names)
        if (const Swatch* s = find_swatch(doc, n); s && !s->locked) target->swatches.push_back(n);
    }
    return Value();
  });
}

CommandResult handle_swatch_ungroup_color_group(Engine& engine, json::Value args) {
  const std::string name = color_arg_string(args, "name").value_or("");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (std::erase_if(doc.colorGroups, [&](const ColorGroup& g) { return g.name == name; }) == 0)
      return Err(invalid_params_error("swatch.ungroupColorGroup", cat("no color group `", name, "`")));
    return Value();
  });
}

CommandResult handle_swatch_rename_color_group(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.renameColorGroup";
  const std::string name = color_arg_string(args, "name").value_or("");
  const std::string to(trim_white_space(color_arg_string(args, "to").value_or("")));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (to.empty() || find_group(doc, to))
      return Err(invalid_params_error(kId, cat("can't rename to `", to, "`")));
    ColorGroup* g = find_group(doc, name);
    if (!g) return Err(invalid_params_error(kId, cat("no color group `", name, "`")));
    g->name = to;
    return Value();
  });
}

CommandResult handle_ink_list(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array inks;
  for (const Swatch& s : doc.swatches) {
    if (!is_spot_ink(&s)) continue;
    Value alias;
    for (const auto& [ink, to] : doc.inks.aliases)
      if (ink == s.name) {
        alias = Value(to);
        break;
      }
    json::Object entry;
    entry.insert_or_assign("name", Value(s.name));
    entry.insert_or_assign("process", Value(resolve_ink_alias(doc.inks, s.name).second));
    entry.insert_or_assign("alias", std::move(alias));
    inks.push_back(Value(std::move(entry)));
  }
  json::Object out;
  out.insert_or_assign("allToProcess", Value(doc.inks.allToProcess));
  out.insert_or_assign("inks", Value(std::move(inks)));
  return Value(std::move(out));
}

CommandResult handle_ink_options(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "ink.options";
  const std::optional<bool> all = arg_bool(args, "allToProcess");
  const std::optional<std::string> ink = color_arg_string(args, "ink");
  const std::optional<bool> to_process = arg_bool(args, "toProcess");
  const Value* alias = json_object_get(args, "alias");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (all) doc.inks.allToProcess = *all;
    if (!ink) return Value();
    if (!is_spot_ink(find_swatch(doc, *ink)))
      return Err(invalid_params_error(kId, cat("`", *ink, "` isn't a spot ink")));
    if (alias && alias->is_string() &&
        (!is_spot_ink(find_swatch(doc, alias->as_string())) || alias->as_string() == *ink))
      return Err(invalid_params_error(kId, cat("can't alias to `", alias->as_string(), "`")));
    if (to_process) {
      std::erase(doc.inks.toProcess, *ink);
      if (*to_process) doc.inks.toProcess.push_back(*ink);
    }
    if (alias && (alias->is_null() || alias->is_string())) {
      std::erase_if(doc.inks.aliases, [&](const auto& pair) { return pair.first == *ink; });
      if (alias->is_string()) doc.inks.aliases.emplace_back(*ink, alias->as_string());
    }
    return Value();
  });
}

}  // namespace pm
