#include "engine/cmd/buttons/buttons.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "base/json/mapping.h"
#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/item_census.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

namespace {

using json::Value;

constexpr std::string_view kInteractiveMenu[] = {"Object", "Interactive"};

// What "button.set" does to each target: an action, or none to remove it.
using ButtonChange = std::optional<ButtonAction>;

Result<ButtonChange, CommandError> read_button_change(const Value& args) {
  const std::string_view action = json_get_str(args, "action").value_or("nextPage");
  if (action == "page") {
    const auto page = arg_u64(args, "page");
    if (!page) return Err(invalid_params_error("button.set", "`page` (0-based) required"));
    return ButtonChange(GoToPage{*page});
  }
  if (action == "firstPage") return ButtonChange(GoToFirstPage{});
  if (action == "lastPage") return ButtonChange(GoToLastPage{});
  if (action == "nextPage") return ButtonChange(GoToNextPage{});
  if (action == "previousPage") return ButtonChange(GoToPreviousPage{});
  if (action == "url") {
    const auto url = json_get_str(args, "url");
    if (!url) return Err(invalid_params_error("button.set", "`url` required"));
    return ButtonChange(GoToUrl{std::string(*url)});
  }
  if (action == "none") return ButtonChange(std::nullopt);
  return Err(invalid_params_error("button.set", cat("unknown action `", action, "`")));
}

// A kind word, or a one-key object {word: null} (the form an enumeration
// takes when written as a tagged value).
std::optional<FieldKind> read_field_kind(const Value& args) {
  const Value* kind = json_object_get(args, "kind");
  if (!kind) return FieldKind::TextField;
  if (kind->is_string()) return json::from_wire<FieldKind>(kind->as_string());
  if (kind->is_object() && kind->as_object().size() == 1) {
    const auto& [word, value] = *kind->as_object().begin();
    if (value.is_null()) return json::from_wire<FieldKind>(word);
  }
  return std::nullopt;
}

std::string_view field_name_prefix(FieldKind kind) {
  switch (kind) {
    case FieldKind::TextField:
      return "Text Field";
    case FieldKind::CheckBox:
      return "Check Box";
    case FieldKind::ComboBox:
      return "Combo Box";
    case FieldKind::ListBox:
      return "List Box";
    case FieldKind::Signature:
      return "Signature";
  }
  return "Text Field";
}

// The ids of every item of the document spreads, in stacking order, each
// item followed by its group members depth first.
std::vector<Id> document_spread_item_ids(const Document& doc) {
  std::vector<Id> ids;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items) collect_item_ids(*item, ids);
  return ids;
}

struct FormFieldArgs {
  FieldKind kind = FieldKind::TextField;
  std::optional<std::string> name;
  std::optional<std::string> value;
  std::optional<std::vector<std::string>> options;
  std::optional<bool> multiline;
  std::optional<bool> required;
  std::optional<double> fontSize;
};

std::optional<std::string> form_string_arg(const Value& args, std::string_view key) {
  if (auto s = json_get_str(args, key)) return std::string(*s);
  return std::nullopt;
}

std::optional<std::vector<std::string>> field_options_arg(const Value& args) {
  const Value* options = json_object_get(args, "options");
  if (!options || !options->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const Value& v : options->as_array())
    if (v.is_string()) out.emplace_back(v.as_string());
  return out;
}

}  // namespace

std::vector<std::string> collect_form_field_names(const Document& doc) {
  std::vector<std::string> names;
  // Depth first over the spreads' items, without a look-up per id.
  std::vector<const Item*> todo;
  for (auto spread = doc.spreads.rbegin(); spread != doc.spreads.rend(); ++spread)
    for (auto it = (*spread)->items.rbegin(); it != (*spread)->items.rend(); ++it) todo.push_back(it->get());
  while (!todo.empty()) {
    const Item& item = *todo.back();
    todo.pop_back();
    if (item.formField) names.push_back(item.formField->name);
    if (const auto* group = std::get_if<Group>(&item.content))
      for (auto it = group->items.rbegin(); it != group->items.rend(); ++it) todo.push_back(it->get());
  }
  return names;
}

CommandResult handle_button_set(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  auto change = read_button_change(args);
  if (!change) return Err(change.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) item->button = *change;
    return count_result("buttons", ids->size());
  });
}

CommandResult handle_button_clear(Engine& engine, Value args) {
  // The handler alone, not a second run of the runner: the outer command
  // records the one undo step and journal entry, so a replayed journal
  // clears once.
  return run_handler(engine, "button.set", json_object_with(args, "action", Value("none")));
}

CommandResult handle_form_set(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  FormFieldArgs given;
  const auto kind = read_field_kind(args);
  if (!kind)
    return Err(invalid_params_error("form.set", "`kind`: textField|checkBox|comboBox|listBox|signature"));
  given.kind = *kind;
  given.name = form_string_arg(args, "name");
  given.value = form_string_arg(args, "value");
  given.options = field_options_arg(args);
  given.multiline = arg_bool(args, "multiline");
  given.required = arg_bool(args, "required");
  given.fontSize = arg_f64(args, "fontSize");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::unordered_map<Id, FormField> fields;
    const std::size_t count = ids->size();
    {
      // The names in use come from the census kept with the document; those
      // given in this call are added beside them.
      const ItemCensus in_use(doc);
      std::unordered_set<std::string> given_here;
      auto used = [&](const std::string& name) {
        return given_here.contains(name) || in_use.form_field_name_used(name);
      };
      // Names are only ever added, so each prefix's search goes on from
      // where it stopped instead of from 1.
      std::map<std::string_view, std::uint64_t> next_number;
      for (std::size_t position = 1; position <= count; ++position) {
        const Id id = (*ids)[position - 1];
        auto earlier = fields.find(id);
        Shared<Item> target;
        if (earlier == fields.end()) {
          target = item_by_id(doc, id);
          if (!target) continue;
        }
        FormField field = earlier != fields.end() ? earlier->second : target->formField.value_or(FormField{});
        field.kind = given.kind;
        if (given.name) field.name = count <= 1 ? *given.name : cat(*given.name, position);
        if (field.name.empty()) {
          const std::string_view prefix = field_name_prefix(field.kind);
          std::uint64_t& n = next_number.try_emplace(prefix, 1).first->second;
          for (;; ++n) {
            n = in_use.first_free_form_field_number(prefix, n);
            std::string candidate = cat(prefix, " ", n);
            if (!used(candidate)) {
              field.name = std::move(candidate);
              break;
            }
          }
        }
        given_here.insert(field.name);
        if (given.value) field.value = *given.value;
        if (given.options) field.options = *given.options;
        if (given.multiline) field.multiline = *given.multiline;
        if (given.required) field.required = *given.required;
        if (given.fontSize) field.fontSize = *given.fontSize > 0 ? *given.fontSize : 0.0;
        fields.insert_or_assign(id, std::move(field));
      }
    }
    // Each target through the item index: a walk of every item would make
    // one command per field cost the whole document.
    for (auto& [id, field] : fields)
      if (Item* item = item_by_id_mut(doc, id)) item->formField = std::move(field);
    return count_result("fields", count);
  });
}

CommandResult handle_form_clear(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (Id id : *ids)
      if (Item* item = item_by_id_mut(doc, id)) item->formField.reset();
    return Value();
  });
}

CommandResult handle_form_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array out;
  for (Id id : document_spread_item_ids(doc)) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item || !item->formField) continue;
    const FormField& field = *item->formField;
    json::Object o;
    o.insert_or_assign("id", Value(id));
    o.insert_or_assign("kind", Value(json::wire_name(field.kind)));
    o.insert_or_assign("name", Value(field.name));
    o.insert_or_assign("value", Value(field.value));
    json::Array options;
    for (const std::string& option : field.options) options.push_back(Value(option));
    o.insert_or_assign("options", Value(std::move(options)));
    out.push_back(Value(std::move(o)));
  }
  return Value(std::move(out));
}

CommandResult handle_button_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  json::Array out;
  for (Id id : document_spread_item_ids(doc)) {
    Shared<Item> item = item_by_id(doc, id);
    if (!item || !item->button) continue;
    json::Object o;
    o.insert_or_assign("action", json::to_value(*item->button));
    o.insert_or_assign("id", Value(id));
    o.insert_or_assign("name", Value(item->name));
    out.push_back(Value(std::move(o)));
  }
  return Value(std::move(out));
}

std::vector<CommandSpec> register_button_commands() {
  return {
      {std::nullopt, "button.set", "Convert to Button", kInteractiveMenu,
       "{ids?, action: page|firstPage|lastPage|nextPage|previousPage|url|none, page?, url?} \u2014 the "
       "selected "
       "objects act on release in interactive PDF",
       require_selection, handle_button_set, true, true},
      {std::nullopt, "button.clear", "Convert to Object", kInteractiveMenu, "{ids?}", require_selection,
       handle_button_clear, true, true},
      {std::nullopt, "form.set", "Convert to Form Field", kInteractiveMenu,
       "{ids?, kind: textField|checkBox|comboBox|listBox|signature, name?, value?, options?: [string], "
       "multiline?, "
       "required?, fontSize?} \u2014 interactive PDF form fields",
       require_selection, handle_form_set, true, true},
      {std::nullopt,
       "form.clear",
       "Convert to Object",
       {},
       "{ids?} \u2014 no longer a form field",
       require_selection,
       handle_form_clear,
       true,
       true},
      {std::nullopt,
       "form.list",
       "Form Fields",
       {},
       "{} \u2192 [{id, kind, name, value, options}]",
       require_document,
       handle_form_list,
       false,
       false},
      {std::nullopt,
       "button.list",
       "Buttons",
       {},
       "{} \u2192 [{id, name, action}]",
       require_document,
       handle_button_list,
       false,
       false},
  };
}

}  // namespace pm
