#include "engine/cmd/interactive/hyperlinks.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_pages.h"
#include "doc/edit/xref_ops.h"
#include "doc/text/text_unicode.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kHyperlinkMenu[] = {"Type", "Hyperlinks & Cross-References"};

// A 1-based page number as a 0-based index; 0 counts like 1.
std::uint64_t hyperlink_page_index(std::uint64_t page) { return page == 0 ? 0 : page - 1; }

// The first of `url`, `email` and `page` that has the right type.
std::optional<HyperlinkDest> read_hyperlink_dest(const Value& args) {
  if (auto url = json_get_str(args, "url")) return HyperlinkDest(DestUrl{std::string(*url)});
  if (auto email = json_get_str(args, "email")) return HyperlinkDest(DestEmail{std::string(*email)});
  if (auto page = arg_u64(args, "page"))
    return HyperlinkDest(DestPage{PageIndex{hyperlink_page_index(*page)}});
  return std::nullopt;
}

// An address a reader would run as code or open among its own files is
// refused; an empty one leads nowhere and stays allowed.
Result<void, CommandError> check_hyperlink_address(std::string_view command, const HyperlinkDest& dest) {
  std::string buffer;
  const auto address = outside_address(dest, buffer);
  if (!address || link_address(*address)) return {};
  return Err(invalid_params_error(
      command,
      cat("`", utf8::sanitize(*address), "`: a link leads to an http, https or mailto address, or a page")));
}

std::optional<std::string> read_hyperlink_name(const Value& args) {
  if (auto name = json_get_str(args, "name")) return std::string(*name);
  return std::nullopt;
}

std::string default_hyperlink_name(const HyperlinkDest& dest) {
  if (const auto* url = std::get_if<DestUrl>(&dest)) return url->value;
  if (const auto* email = std::get_if<DestEmail>(&dest)) return email->value;
  return cat("Page ", std::get<DestPage>(dest).value.index + 1);
}

Result<Id, CommandError> hyperlink_id_arg(std::string_view command, const Value& args) {
  if (auto id = arg_u64(args, "id")) return *id;
  return Err(invalid_params_error(command, "missing id"));
}

Result<std::uint64_t, CommandError> bookmark_index_arg(std::string_view command, const Value& args) {
  if (auto index = arg_u64(args, "index")) return *index;
  return Err(invalid_params_error(command, "missing index"));
}

}  // namespace

CommandResult handle_hyperlink_create(Engine& engine, Value args) {
  const std::optional<HyperlinkDest> dest = read_hyperlink_dest(args);
  if (!dest) return Err(invalid_params_error("hyperlink.create", "give `url`, `email` or `page`"));
  PM_TRY(check_hyperlink_address("hyperlink.create", *dest));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());

  std::vector<HyperlinkSource> sources;
  const Value* ids = json_object_get(args, "ids");
  if (ids && ids->is_array()) {
    for (Id id : json_array_u64s(*ids)) sources.emplace_back(HyperlinkSourceItem{id});
  } else if (const auto& text = slot->selection.text; text && !text->is_caret()) {
    sources.emplace_back(HyperlinkSourceText{text->ref.story, text->start(), text->end()});
  } else {
    for (Id id : slot->selection.items) sources.emplace_back(HyperlinkSourceItem{id});
  }
  if (sources.empty()) return Err(invalid_params_error("hyperlink.create", "select text or frames first"));

  const std::string name = read_hyperlink_name(args).value_or(default_hyperlink_name(*dest));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (auto ok = require_ids(doc, sources.size()); !ok) return Err(command_error_from_doc_error(ok.error()));
    std::vector<Id> made;
    for (const HyperlinkSource& source : sources) {
      const Id id = issue_id(doc);
      doc.hyperlinks.push_back(Hyperlink{id, name, source, *dest});
      made.push_back(id);
    }
    return ids_result(made);
  });
}

CommandResult handle_hyperlink_delete(Engine& engine, Value args) {
  const auto id = hyperlink_id_arg("hyperlink.delete", args);
  if (!id) return Err(id.error());
  // An id that names nothing still makes an edit, so that the call always
  // leaves an undo step.
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::erase_if(doc.hyperlinks, [&](const Hyperlink& h) { return h.id == *id; });
    return Value();
  });
}

CommandResult handle_hyperlink_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const Hyperlink& link : slot->document->hyperlinks) out.push_back(json::to_value(link));
  return Value(std::move(out));
}

CommandResult handle_hyperlink_edit(Engine& engine, Value args) {
  const auto id = hyperlink_id_arg("hyperlink.edit", args);
  if (!id) return Err(id.error());
  const std::optional<HyperlinkDest> dest = read_hyperlink_dest(args);
  const std::optional<std::string> name = read_hyperlink_name(args);
  if (dest) PM_TRY(check_hyperlink_address("hyperlink.edit", *dest));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    auto it = std::find_if(doc.hyperlinks.begin(), doc.hyperlinks.end(),
                           [&](const Hyperlink& h) { return h.id == *id; });
    if (it == doc.hyperlinks.end())
      return Err(invalid_params_error("hyperlink.edit", cat("no hyperlink ", *id)));
    if (name) it->name = *name;
    if (dest) it->dest = *dest;
    return Value();
  });
}

CommandResult handle_hyperlink_go_to_source(Engine& engine, Value args) {
  const auto id = hyperlink_id_arg("hyperlink.goToSource", args);
  if (!id) return Err(id.error());
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  auto it = std::find_if(doc.hyperlinks.begin(), doc.hyperlinks.end(),
                         [&](const Hyperlink& h) { return h.id == *id; });
  if (it == doc.hyperlinks.end())
    return Err(invalid_params_error("hyperlink.goToSource", cat("no hyperlink ", *id)));

  Selection selection;
  if (const auto* item = std::get_if<HyperlinkSourceItem>(&it->source)) {
    selection.items = {item->id};
  } else {
    const auto& text = std::get<HyperlinkSourceText>(it->source);
    // The offsets were recorded when the link was made; the story may have
    // shrunk since, or an edit may have put them inside a character. The
    // selection must always lie within the text on character starts.
    const Shared<Story> story = story_by_id(doc, text.story);
    const std::string_view chars = story ? std::string_view(story->text) : std::string_view();
    auto bring_back = [&](std::uint64_t offset) {
      return utf8::floor_char_boundary(
          chars, static_cast<std::size_t>(std::min<std::uint64_t>(offset, chars.size())));
    };
    std::optional<Id> frame;
    if (story && !story->frames.empty()) frame = story->frames.front();
    selection.text =
        TextSelection{frame, text_ref_story(text.story), bring_back(text.start), bring_back(text.end)};
  }
  slot->selection = std::move(selection);
  bump_revision(*slot);
  return Value();
}

CommandResult handle_bookmark_rename(Engine& engine, Value args) {
  const auto index = bookmark_index_arg("bookmark.rename", args);
  if (!index) return Err(index.error());
  const auto given = json_get_str(args, "name");
  const std::string name(given ? trim_unicode_white_space(*given) : std::string_view());
  if (name.empty()) return Err(invalid_params_error("bookmark.rename", "missing name"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (*index >= doc.bookmarks.size())
      return Err(invalid_params_error("bookmark.rename", cat("no bookmark ", *index)));
    doc.bookmarks[*index].name = name;
    return Value();
  });
}

CommandResult handle_bookmark_add(Engine& engine, Value args) {
  const std::uint64_t page = hyperlink_page_index(arg_u64(args, "page").value_or(1));
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  if (page >= document_page_count(*slot->document))
    return Err(invalid_params_error("bookmark.add", cat("no page ", page + 1)));
  const std::optional<std::string> name = read_hyperlink_name(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::size_t index = doc.bookmarks.size();
    doc.bookmarks.push_back(Bookmark{name.value_or(cat("Bookmark ", index + 1)), page, {}});
    return count_result("index", index);
  });
}

CommandResult handle_bookmark_delete(Engine& engine, Value args) {
  const auto index = bookmark_index_arg("bookmark.delete", args);
  if (!index) return Err(index.error());
  // Out of range removes nothing but still counts as an edit.
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (*index < doc.bookmarks.size())
      doc.bookmarks.erase(doc.bookmarks.begin() + static_cast<std::ptrdiff_t>(*index));
    return Value();
  });
}

CommandResult handle_bookmark_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const Bookmark& bookmark : slot->document->bookmarks) out.push_back(json::to_value(bookmark));
  return Value(std::move(out));
}

std::vector<CommandSpec> register_hyperlink_commands() {
  return {
      {std::nullopt, "hyperlink.create", "New Hyperlink\u2026", kHyperlinkMenu,
       "{url? | email? | page? (1-based), name?, ids?} \u2014 from the selected text, or the selected frames",
       require_document, handle_hyperlink_create, true, true},
      {std::nullopt,
       "hyperlink.delete",
       "Delete Hyperlink",
       {},
       "{id}",
       require_document,
       handle_hyperlink_delete,
       true,
       true},
      {std::nullopt,
       "hyperlink.list",
       "Hyperlinks",
       {},
       "{}",
       require_document,
       handle_hyperlink_list,
       false,
       false},
      {std::nullopt,
       "hyperlink.edit",
       "Hyperlink Options\u2026",
       {},
       "{id, name?, url? | email? | page? (1-based)}",
       require_document,
       handle_hyperlink_edit,
       true,
       true},
      {std::nullopt,
       "hyperlink.goToSource",
       "Go To Source",
       {},
       "{id} \u2014 selects the hyperlink's text or frame",
       require_document,
       handle_hyperlink_go_to_source,
       true,
       false},
      {std::nullopt,
       "bookmark.rename",
       "Rename Bookmark",
       {},
       "{index, name}",
       require_document,
       handle_bookmark_rename,
       true,
       true},
      {std::nullopt,
       "bookmark.add",
       "New Bookmark",
       {},
       "{name?, page? (1-based; default: current selection's page or 1)}",
       require_document,
       handle_bookmark_add,
       true,
       true},
      {std::nullopt,
       "bookmark.delete",
       "Delete Bookmark",
       {},
       "{index}",
       require_document,
       handle_bookmark_delete,
       true,
       true},
      {std::nullopt,
       "bookmark.list",
       "Bookmarks",
       {},
       "{}",
       require_document,
       handle_bookmark_list,
       false,
       false},
  };
}

}  // namespace pm
