#include "engine/cmd/style/swatch_commands.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/strings.h"
#include "color/ase.h"
#include "doc/edit/doc_items.h"
#include "doc/text/outside_names.h"
#include "engine/args.h"
#include "engine/cmd/shared/open_documents.h"
#include "engine/cmd/style/color_args.h"
#include "engine/cmd/style/swatch_rename.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "platform/file_dialogs.h"

namespace pm {

namespace {

using json::Value;

Swatch* find_swatch(std::vector<Swatch>& list, std::string_view name) {
  for (Swatch& s : list)
    if (s.name == name) return &s;
  return nullptr;
}

Value one_member(std::string_view key, Value v) {
  json::Object o;
  o.insert_or_assign(std::string(key), std::move(v));
  return Value(std::move(o));
}

std::span<const std::uint8_t> byte_span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

CommandResult handle_swatch_create(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.create";
  const Value* c = args.is_object() && !args.as_object().empty() ? args.find("color") : nullptr;
  if (!c) return Err(invalid_params_error(kId, "missing color"));
  const std::optional<Color> color = arg_color(*c);
  if (!color) return Err(invalid_params_error(kId, "bad color"));
  const bool spot = arg_bool(args, "spot").value_or(false);
  const std::string wanted = color_arg_string(args, "name").value_or(unnamed_color_name(*color));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::string name = unique_swatch_name(doc, wanted);
    doc.swatches.push_back(
        Swatch{name, SwatchColor{*color, spot ? ColorType::Spot : ColorType::Process}, false, true, false});
    return one_member("name", Value(std::move(name)));
  });
}

CommandResult handle_swatch_delete(Engine& engine, json::Value args) {
  const std::string name = color_arg_string(args, "name").value_or("");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (const Swatch* s = find_swatch(doc.swatches, name); s && s->locked)
      return Err(invalid_params_error("swatch.delete", "special swatches can't be deleted"));
    std::erase_if(doc.swatches, [&](const Swatch& s) { return s.name == name; });
    for (ColorGroup& g : doc.colorGroups) std::erase(g.swatches, name);
    return Value();
  });
}

CommandResult handle_swatch_add_to_swatches(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.addToSwatches";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::string source;
  if (auto s = color_arg_string(args, "swatch")) {
    source = *s;
  } else {
    if (slot->selection.items.empty())
      return Err(invalid_params_error(kId, "select an object or give `swatch`"));
    Shared<Item> item = item_by_id(*slot->document, slot->selection.items.front());
    if (!item) return Err(invalid_params_error(kId, "no such item"));
    const bool stroke = json_get_str(args, "target") == std::optional<std::string_view>("stroke");
    source = stroke ? item->stroke.swatch : item->fill.swatch;
  }
  const std::optional<std::string> rename = color_arg_string(args, "name");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Swatch* s = find_swatch(doc.swatches, source);
    if (!s) return Err(invalid_params_error(kId, cat("no swatch `", source, "`")));
    if (s->locked) return Err(invalid_params_error(kId, "special swatches are already listed"));
    s->hidden = false;
    if (!rename || *rename == source) return one_member("name", Value(source));
    if (find_swatch(doc.swatches, *rename))
      return Err(invalid_params_error(kId, cat("a swatch named `", *rename, "` exists")));
    s->name = *rename;
    s->named = true;
    // Every use follows the new name, so nothing is left naming a swatch that
    // no longer exists.
    rename_swatch_everywhere(doc, source, *rename);
    return one_member("name", Value(*rename));
  });
}

CommandResult handle_swatch_add_unnamed(Engine& engine, json::Value) {
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::uint64_t added = 0;
    for (Swatch& s : doc.swatches)
      if (s.hidden) {
        s.hidden = false;
        ++added;
      }
    return one_member("added", Value(added));
  });
}

CommandResult handle_swatch_load(Engine& engine, json::Value args) {
  constexpr std::string_view kId = "swatch.load";
  std::string bytes;
  if (auto b64 = json_get_str(args, "base64")) {
    bytes = base64_decode(*b64);
  } else if (auto path = json_get_str(args, "path")) {
    auto read = platform::read_file_bytes(*path);
    if (!read) return Err(invalid_params_error(kId, cat(*path, ": ", read.error().message)));
    bytes = std::move(*read);
  } else {
    return Err(invalid_params_error(kId, "give `path` or `base64`"));
  }
  // The names as the file gives them, for the lookup as given.
  std::vector<std::string> given;
  auto read = read_ase_swatches(byte_span(bytes), &given);
  if (!read) return Err(invalid_params_error(kId, read.error().message));
  const bool replace = arg_bool(args, "replace").value_or(false);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    // Positions, not views of the names: the list grows as swatches are added.
    std::unordered_map<std::string, std::size_t> have;
    have.reserve(doc.swatches.size() + read->size());
    for (std::size_t i = 0; i < doc.swatches.size(); ++i) have.try_emplace(doc.swatches[i].name, i);
    // A name from the file is outside text, as the file's other text is,
    // mended only where it adds a swatch.
    const OutsideNames names =
        mend_outside_names(given, [&](std::string_view name) { return have.count(std::string(name)) > 0; });
    std::uint64_t added = 0, replaced = 0;
    for (std::size_t k = 0; k < read->size(); ++k) {
      Swatch& in = (*read)[k];
      in.name = names.names[k];
      if (auto it = have.find(in.name); it != have.end()) {
        Swatch& had = doc.swatches[it->second];
        if (!had.locked && replace) {
          had.value = in.value;
          had.hidden = false;
          ++replaced;
        }
        continue;
      }
      in.locked = false;
      in.named = true;
      in.hidden = false;
      have.emplace(in.name, doc.swatches.size());
      doc.swatches.push_back(std::move(in));
      ++added;
    }
    json::Object out;
    out.insert_or_assign("added", Value(added));
    out.insert_or_assign("replaced", Value(replaced));
    std::vector<std::string> notices;
    add_outside_text_notices(notices, names.mends);
    notices.insert(notices.end(), names.renamed.begin(), names.renamed.end());
    if (!notices.empty()) {
      json::Array warnings;
      for (std::string& notice : notices) warnings.emplace_back(std::move(notice));
      out.insert_or_assign("warnings", Value(std::move(warnings)));
    }
    return Value(std::move(out));
  });
}

CommandResult handle_swatch_save(Engine& engine, json::Value args) {
  PM_TRY(refuse_open_documents_path(engine, args));
  constexpr std::string_view kId = "swatch.save";
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<Swatch>& all = slot->document->swatches;
  std::vector<Swatch> chosen;
  if (const Value* names = json_object_get(args, "names"); names && names->is_array()) {
    const std::vector<std::string> wanted = color_arg_names(args, "names");
    for (const Swatch& s : all)
      if (std::find(wanted.begin(), wanted.end(), s.name) != wanted.end()) chosen.push_back(s);
  } else {
    chosen = all;
  }
  const std::vector<std::uint8_t> bytes = write_ase_swatches(chosen);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto path = json_get_str(args, "path")) {
    auto written = platform::write_file_bytes(*path, text);
    if (!written) return Err(invalid_params_error(kId, cat(*path, ": ", written.error().message)));
    json::Object out;
    out.insert_or_assign("path", Value(*path));
    out.insert_or_assign("bytes", Value(static_cast<std::uint64_t>(bytes.size())));
    return Value(std::move(out));
  }
  return one_member("base64", Value(base64_encode(text)));
}

}  // namespace pm
