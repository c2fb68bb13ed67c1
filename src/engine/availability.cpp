#include "engine/availability.h"

#include <string_view>

#include "engine/command.h"
#include "engine/engine.h"

namespace pm {

namespace {
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether "ids" stands in the text as a whole word (a maximal run of ASCII
// letters and digits).
bool has_word_ids(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!ascii_alnum(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && ascii_alnum(text[j])) ++j;
    if (text.substr(i, j - i) == "ids") return true;
    i = j;
  }
  return false;
}

const json::Value* ids_array(const json::Value& args) {
  const json::Value* ids = args.find("ids");
  return ids && ids->is_array() ? ids : nullptr;
}

std::optional<Id> single_id(const json::Value& args) {
  const json::Value* id = args.find("id");
  if (id && id->kind() == json::Kind::U64) return id->as_u64();
  return std::nullopt;
}
}  // namespace

Result<void> require_document(const Engine& engine) {
  if (!engine.active_slot()) return Err("no document open");
  return {};
}

Result<void> require_selection(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (slot->selection.items.empty()) return Err("nothing selected");
  return {};
}

Result<void> require_text_caret(const Engine& engine) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err("no document open");
  if (!slot->selection.text) return Err("no text insertion point");
  return {};
}

Result<void> always_available(const Engine&) { return {}; }

std::vector<Id> json_array_u64s(const json::Value& array) {
  std::vector<Id> out;
  if (!array.is_array()) return out;
  for (const json::Value& v : array.as_array())
    if (v.kind() == json::Kind::U64) out.push_back(v.as_u64());
  return out;
}

Result<std::vector<Id>, CommandError> target_ids(const Engine& engine, const json::Value& args) {
  if (const json::Value* ids = ids_array(args)) return json_array_u64s(*ids);
  if (auto id = single_id(args)) return std::vector<Id>{*id};
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  return slot->selection.items;
}

std::optional<std::vector<Id>> explicit_target_ids(const CommandSpec& spec, const json::Value& args) {
  if (!has_word_ids(spec.help)) return std::nullopt;
  if (const json::Value* ids = ids_array(args)) {
    auto list = json_array_u64s(*ids);
    if (list.empty()) return std::nullopt;
    return list;
  }
  if (auto id = single_id(args)) return std::vector<Id>{*id};
  return std::nullopt;
}

}  // namespace pm
