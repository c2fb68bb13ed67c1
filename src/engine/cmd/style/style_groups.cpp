// Style groups: a style's group is the path before the last "/" of its
// name, so moving styles between groups is renaming them everywhere.

#include <string>
#include <vector>

#include "base/strings.h"
#include "doc/edit/style_ops.h"
#include "engine/args.h"
#include "engine/cmd/style/style_handlers.h"
#include "engine/cmd/style/style_rename.h"
#include "engine/edit.h"

namespace pm {

namespace {

std::string_view leaf_of(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string_view trim_slashes(std::string_view group) {
  while (!group.empty() && group.front() == '/') group.remove_prefix(1);
  while (!group.empty() && group.back() == '/') group.remove_suffix(1);
  return group;
}

bool style_exists(const Styles& styles, StyleNameKind kind, std::string_view name) {
  if (kind == StyleNameKind::Paragraph) {
    for (const ParagraphStyle& s : styles.paragraph)
      if (s.name == name) return true;
  } else {
    for (const CharacterStyle& s : styles.character)
      if (s.name == name) return true;
  }
  return false;
}

}  // namespace

CommandResult handle_style_group(Engine& engine, json::Value args) {
  constexpr std::string_view id = "style.group";
  StyleNameKind kind = StyleNameKind::Paragraph;
  if (auto k = json_get_str(args, "kind")) {
    if (*k == "character")
      kind = StyleNameKind::Character;
    else if (*k != "paragraph")
      return Err(invalid_params_error(id, cat("unknown kind `", *k, "`")));
  }
  std::vector<std::string> names;
  if (const json::Value* list = json_object_get(args, "names"); list && list->is_array())
    for (const json::Value& v : list->as_array())
      if (v.is_string()) names.push_back(v.as_string());
  const std::string group(trim_slashes(json_get_str(args, "group").value_or("")));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    json::Object renamed;
    for (const std::string& name : names) {
      if (!name.empty() && name.front() == '[')
        return Err(invalid_params_error(id, cat("`", name, "` is built in")));
      if (!style_exists(*doc.styles, kind, name))
        return Err(invalid_params_error(id, cat("no style `", name, "`")));
      const std::string_view leaf = leaf_of(name);
      const std::string wanted = group.empty() ? std::string(leaf) : cat(group, '/', leaf);
      if (wanted == name) continue;
      std::string free = unique_style_name(doc, kind, wanted);
      rename_style_everywhere(doc, kind, name, free);
      renamed.insert_or_assign(name, json::Value(std::move(free)));
    }
    json::Object o;
    o.insert_or_assign("renamed", json::Value(std::move(renamed)));
    return json::Value(std::move(o));
  });
}

}  // namespace pm
