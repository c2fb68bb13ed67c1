#include "engine/cmd/style/export_tag_commands.h"

#include <algorithm>

#include "base/strings.h"
#include "doc/edit/style_ops.h"
#include "engine/cmd/style/color_args.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

CommandResult handle_style_export_tag(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "style.exportTag";
  const std::optional<std::string> style = color_arg_string(args, "style");
  if (!style) return Err(invalid_params_error(kId, "`style` required"));
  const bool character = arg_bool(args, "character").value_or(false);
  const std::optional<std::string> tag = color_arg_string(args, "tag");
  const std::optional<std::string> class_ = color_arg_string(args, "class");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const Styles& styles = *doc.styles;
    const bool exists = character ? std::any_of(styles.character.begin(), styles.character.end(),
                                                [&](const CharacterStyle& s) { return s.name == *style; })
                                  : std::any_of(styles.paragraph.begin(), styles.paragraph.end(),
                                                [&](const ParagraphStyle& s) { return s.name == *style; });
    if (!exists) return Err(invalid_params_error(kId, cat("no style `", *style, "`")));
    auto& tags = styles_mut(doc).exportTags;
    const std::string key = cat(character ? "c:" : "p:", *style);
    ExportTag& entry = tags[key];
    if (tag) entry.tag = *tag;
    if (class_) entry.class_ = *class_;
    json::Object out;
    out.insert_or_assign("tag", json::Value(entry.tag));
    out.insert_or_assign("class", json::Value(entry.class_));
    // An entry that asks for nothing is the same as no entry.
    if (entry.tag.empty() && entry.class_.empty()) tags.erase(key);
    return json::Value(std::move(out));
  });
}

}  // namespace pm
