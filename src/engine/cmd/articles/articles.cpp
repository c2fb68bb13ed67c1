#include "engine/cmd/articles/articles.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kArticlesMenu[] = {"Window", "Articles"};

// "name" as given, "" for anything but a string.
std::string article_name_arg(const Value& args) {
  return std::string(json_get_str(args, "name").value_or(""));
}

// The `ids` array's ids, else the selected items; none without a document.
std::vector<Id> article_ids_arg(const Engine& engine, const Value& args) {
  if (const Value* ids = json_object_get(args, "ids"); ids && ids->is_array()) return json_array_u64s(*ids);
  if (const DocSlot* slot = engine.active_slot()) return slot->selection.items;
  return {};
}

std::vector<Id> existing_article_items(const Document& doc, const std::vector<Id>& ids) {
  std::vector<Id> out;
  for (Id id : ids)
    if (item_by_id(doc, id)) out.push_back(id);
  return out;
}

Article* article_named(Document& doc, std::string_view name) {
  auto it = std::find_if(doc.articles.begin(), doc.articles.end(),
                         [&](const Article& a) { return a.name == name; });
  return it == doc.articles.end() ? nullptr : &*it;
}

CommandError no_article_error(std::string_view command, std::string_view name) {
  return invalid_params_error(command, cat("no article `", name, "`"));
}

}  // namespace

CommandResult handle_article_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  json::Array out;
  for (const Article& article : slot->document->articles) out.push_back(json::to_value(article));
  return Value(std::move(out));
}

CommandResult handle_article_new(Engine& engine, Value args) {
  const std::vector<Id> ids = article_ids_arg(engine, args);
  const std::optional<std::string_view> given = json_get_str(args, "name");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::string name;
    if (given) {
      if (article_named(doc, *given))
        return Err(invalid_params_error("article.new", cat("an article named `", *given, "` exists")));
      name = std::string(*given);
    } else {
      // N articles leave at least one of N + 1 numbers free.
      for (std::size_t n = 1; n <= doc.articles.size() + 1; ++n) {
        std::string candidate = cat("Article ", n);
        if (!article_named(doc, candidate)) {
          name = std::move(candidate);
          break;
        }
      }
    }
    doc.articles.push_back(Article{name, existing_article_items(doc, ids), true});
    json::Object out;
    out.insert_or_assign("name", Value(name));
    return Value(std::move(out));
  });
}

CommandResult handle_article_add(Engine& engine, Value args) {
  const std::vector<Id> ids = article_ids_arg(engine, args);
  const std::string name = article_name_arg(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const std::vector<Id> found = existing_article_items(doc, ids);
    Article* article = article_named(doc, name);
    if (!article) return Err(no_article_error("article.add", name));
    for (Id id : found)
      if (std::find(article->items.begin(), article->items.end(), id) == article->items.end())
        article->items.push_back(id);
    return Value();
  });
}

CommandResult handle_article_remove(Engine& engine, Value args) {
  const std::vector<Id> ids = article_ids_arg(engine, args);
  const std::string name = article_name_arg(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Article* article = article_named(doc, name);
    if (!article) return Err(no_article_error("article.remove", name));
    std::erase_if(article->items, [&](Id id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
    return Value();
  });
}

CommandResult handle_article_options(Engine& engine, Value args) {
  const std::string name = article_name_arg(args);
  const std::optional<std::string_view> to = json_get_str(args, "to");
  const std::optional<bool> export_flag = arg_bool(args, "export");
  std::optional<std::vector<Id>> order;
  if (const Value* given = json_object_get(args, "order"); given && given->is_array())
    order = json_array_u64s(*given);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    Article* article = article_named(doc, name);
    if (!article) return Err(no_article_error("article.options", name));
    if (export_flag) article->export_ = *export_flag;
    if (order) {
      std::vector<Id> items;
      for (Id id : *order)
        if (std::find(article->items.begin(), article->items.end(), id) != article->items.end() &&
            std::find(items.begin(), items.end(), id) == items.end())
          items.push_back(id);
      for (Id id : article->items)
        if (std::find(items.begin(), items.end(), id) == items.end()) items.push_back(id);
      article->items = std::move(items);
    }
    if (to) article->name = std::string(*to);
    return Value();
  });
}

CommandResult handle_article_delete(Engine& engine, Value args) {
  const std::string name = article_name_arg(args);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    if (std::erase_if(doc.articles, [&](const Article& a) { return a.name == name; }) == 0)
      return Err(no_article_error("article.delete", name));
    return Value();
  });
}

std::vector<CommandSpec> register_article_commands() {
  return {
      {std::nullopt,
       "article.list",
       "Articles",
       {},
       "{} \u2192 [{name, items, export}]",
       require_document,
       handle_article_list,
       false,
       false},
      {std::nullopt, "article.new", "New Article", kArticlesMenu,
       "{name?, ids? (default: the selection)} \u2192 {name}", require_document, handle_article_new, true,
       true},
      {std::nullopt,
       "article.add",
       "Add Selection to Article",
       {},
       "{name, ids? (default: the selection)} \u2014 appended in order",
       require_document,
       handle_article_add,
       true,
       true},
      {std::nullopt,
       "article.remove",
       "Remove from Article",
       {},
       "{name, ids}",
       require_document,
       handle_article_remove,
       true,
       true},
      {std::nullopt,
       "article.options",
       "Article Options",
       {},
       "{name, to?: new name, export?: bool, order?: [ids] (reorder)}",
       require_document,
       handle_article_options,
       true,
       true},
      {std::nullopt,
       "article.delete",
       "Delete Article",
       {},
       "{name}",
       require_document,
       handle_article_delete,
       true,
       true},
  };
}

}  // namespace pm
