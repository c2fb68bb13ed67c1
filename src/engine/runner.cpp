#include "engine/runner.h"

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/guard.h"
#include "engine/kestrova/edition_refresh.h"
#include "engine/live_captions.h"
#include "engine/outside_args.h"
#include "engine/recovery.h"
#include "engine/registry.h"
#include "engine/smart_reflow.h"

namespace pm {

namespace {

constexpr std::array<std::string_view, 5> kTransformIds{
    "transform.rotate", "transform.scale", "transform.shear", "transform.move", "transform.flip"};

bool is_transform(std::string_view id) {
  for (std::string_view t : kTransformIds)
    if (t == id) return true;
  return false;
}

// What the runner keeps of the active slot before anything happens, to put
// back if the handler panics.
struct GuardRecord {
  Selection selection;
  Shared<Document> document;
  std::uint64_t uid = 0;
  std::uint64_t revision = 0;
};

void keep_active_layer_valid(DocSlot& slot) {
  const auto& layers = slot.document->layers;
  if (layers.empty()) {
    slot.active_layer = 0;
    return;
  }
  for (const Layer& layer : layers)
    if (layer.id == slot.active_layer) return;
  slot.active_layer = layers.front().id;
}

void remember_transform(Engine& engine, std::string_view id, const json::Value& args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || !is_transform(id)) return;
  TransformMemory& memory = engine.transform_memory;
  json::Value entry_args = args;
  if (entry_args.is_object()) {
    auto& obj = entry_args.as_object();
    if (auto it = obj.find("ids"); it != obj.end()) obj.erase(it);
    if (auto it = obj.find("id"); it != obj.end()) obj.erase(it);
  }
  const bool gesture = slot->gesture.has_value();
  if (slot->selection.items != memory.items) {
    memory.sequence.clear();
    memory.items = slot->selection.items;
  } else if (gesture && memory.coalesce && !memory.sequence.empty() && memory.sequence.back().id == id) {
    memory.sequence.pop_back();
  }
  memory.sequence.push_back({std::string(id), std::move(entry_args)});
  memory.coalesce = gesture;
}

CommandError recover_from_panic(Engine& engine, std::string_view id, std::optional<GuardRecord>& guard,
                                std::exception_ptr payload) {
  const std::string message = panic_message(payload);
  DocSlot* slot = engine.active_slot();
  if (guard && slot && slot->uid == guard->uid) {
    slot->document = std::move(guard->document);
    slot->selection = std::move(guard->selection);
    slot->gesture.reset();
    const std::uint64_t top = std::max(slot->revision, guard->revision);
    slot->revision = top == UINT64_MAX ? top : top + 1;
  }
  guard.reset();
  if (engine.recovery_dir) {
    auto saved = save_recovery_entries(engine, *engine.recovery_dir);
    if (!saved)
      log::error(kGuardTarget,
                 cat("crash recovery save after `", id, "` failed: ", fmt_command_error(saved.error())));
  }
  log::error(kGuardTarget, cat("command `", id, "` panicked: ", message));
  return CommandError::internal(id, message);
}

// Counts one level of nesting for as long as it lives.
class NestingLevel {
 public:
  explicit NestingLevel(std::uint32_t& depth) : depth_(depth) { ++depth_; }
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  std::uint32_t& depth_;
};

// Where in the arguments the first number that is not finite stands
// ("offset", "points[2][0]", "style.size"); none when every number is.
std::optional<std::string> non_finite_argument(const json::Value& v, const std::string& where) {
  switch (v.kind()) {
    case json::Kind::F64:
      if (!std::isfinite(v.as_f64())) return where.empty() ? std::string("the arguments") : where;
      return std::nullopt;
    case json::Kind::Array: {
      const json::Array& items = v.as_array();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (auto found = non_finite_argument(items[i], cat(where, "[", i, "]"))) return found;
      return std::nullopt;
    }
    case json::Kind::Object:
      for (const auto& [key, member] : v.as_object())
        if (auto found = non_finite_argument(member, where.empty() ? key : cat(where, ".", key)))
          return found;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// JSON text cannot hold NaN or an infinity, but a caller in the program can:
// such a number would end in a document that can no longer be saved.
std::optional<CommandError> refused_arguments(std::string_view id, const json::Value& args) {
  const auto where = non_finite_argument(args, {});
  if (!where) return std::nullopt;
  return CommandError::invalid_params(id, cat("`", *where, "` is not a finite number"));
}

std::optional<CommandError> too_deep(const Engine& engine, std::string_view id) {
  if (engine.command_depth < kMaxCommandDepth) return std::nullopt;
  return CommandError::msg(cat("`", id, "` was not run: commands run inside one another more than ",
                               static_cast<std::uint64_t>(kMaxCommandDepth), " deep"));
}

// Members of an answer that are the document's own text, UTF-8 throughout
// (the door and every reader mend what they bring in): a long story is not
// scanned again on its way out. The JSON writer refuses invalid UTF-8 still.
struct OwnTextAnswer {
  std::string_view command, member;
};
constexpr OwnTextAnswer kOwnTextAnswers[] = {{"story.get", "text"}};

// Whether a short text is ASCII (most keys and names of an answer): it
// needs no scan.
bool short_ascii(std::string_view text) {
  if (text.size() > 32) return false;
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Invalid UTF-8 in every string of `v`, keys included: an answer quotes
// what it read (a file's bytes in a reader's fault) and a JSON client can
// read only UTF-8.
void mend_answer(json::Value& v) {
  switch (v.kind()) {
    case json::Kind::String:
      if (!short_ascii(v.as_string())) mend_invalid_utf8(v.as_string());
      return;
    case json::Kind::Array:
      for (json::Value& item : v.as_array()) mend_answer(item);
      return;
    case json::Kind::Object: {
      json::Object& members = v.as_object();
      bool bad_key = false;
      for (auto& [key, member] : members) {
        mend_answer(member);
        bad_key = bad_key || (!short_ascii(key) && !is_valid_utf8(key));
      }
      if (!bad_key) return;
      std::vector<json::Object::value_type> rebuilt;
      for (auto& [key, member] : members) {
        std::string mended = key;
        mend_invalid_utf8(mended);
        rebuilt.emplace_back(std::move(mended), std::move(member));
      }
      members = json::Object::from_members(std::move(rebuilt));
      return;
    }
    default:
      return;
  }
}

CommandResult run_command_at_door(Engine& engine, std::string_view id, json::Value args);

// The answer of a command as it leaves the runner, less its own text.
void mend_command_answer(std::string_view id, json::Value& answer) {
  std::string_view own;
  for (const OwnTextAnswer& row : kOwnTextAnswers)
    if (row.command == id) own = row.member;
  if (own.empty() || !answer.is_object()) return mend_answer(answer);
  json::Object& members = answer.as_object();
  bool bad_key = false;
  for (auto& [key, member] : members) {
    if (key != own) mend_answer(member);
    bad_key = bad_key || (!short_ascii(key) && !is_valid_utf8(key));
  }
  if (bad_key) mend_answer(answer);
}

}  // namespace

CommandResult run_command(Engine& engine, std::string_view id, json::Value args) {
  CommandResult result = run_command_at_door(engine, id, std::move(args));
  if (result) {
    // A command another runs (a script's step) is mended with the answer
    // it goes into, once.
    if (engine.command_depth == 0) mend_command_answer(id, *result);
  } else {
    mend_invalid_utf8(result.error().id);
    mend_invalid_utf8(result.error().message);
  }
  return result;
}

namespace {

CommandResult run_command_at_door(Engine& engine, std::string_view id, json::Value args) {
  if (auto refused = too_deep(engine, id)) return Err(std::move(*refused));
  if (engine.command_depth == 0) engine.reflow_warning.clear();
  const NestingLevel level(engine.command_depth);
  // 1. What to put back after a panic.
  std::optional<GuardRecord> guard;
  if (const DocSlot* slot = engine.active_slot())
    guard = GuardRecord{clone_selection(slot->selection), slot->document, slot->uid, slot->revision};

  // 2. Look-up.
  const CommandSpec* spec = find_command_in(engine.commands, id);
  if (!spec) return Err(CommandError::unknown_command(id));
  if (auto refused = refused_arguments(id, args)) return Err(std::move(*refused));
  const DocSlot* door_slot = engine.active_slot();
  const OutsideTextMends mends =
      mend_command_arguments(door_slot ? door_slot->document.get() : nullptr, id, args);

  // 3. Availability; explicit targets that all exist stand in for an empty
  // selection.
  if (auto available = spec->available(engine); !available) {
    const std::string& reason = available.error().message;
    std::optional<std::vector<Id>> ids;
    if (reason == "nothing selected") ids = explicit_target_ids(*spec, args);
    if (!ids) return Err(CommandError::not_available(id, reason));
    const DocSlot* slot = engine.active_slot();
    if (!slot) return Err(CommandError::no_active_document());
    for (Id target : *ids)
      if (!item_by_id(*slot->document, target))
        return Err(CommandError::not_available(id, cat("no object with id ", target)));
  }

  // 4. A data-merge preview ends before anything that changes state.
  if (id != "data.preview" && (spec->edits_document || spec->changes_state))
    if (DocSlot* slot = engine.active_slot()) end_data_merge_preview(*slot);

  // 5. The state the undo step will hold.
  Shared<Document> before;
  std::uint64_t before_uid = 0;
  if (const DocSlot* slot = engine.active_slot()) {
    before = slot->document;
    before_uid = slot->uid;
  }

  // 6. The handler, guarded.
  const bool keep_args = spec->changes_state || is_transform(id);
  std::optional<CommandResult> result;
  try {
    result.emplace(spec->run(engine, keep_args ? args : std::move(args)));
  } catch (...) {
    return Err(recover_from_panic(engine, id, guard, std::current_exception()));
  }
  guard.reset();

  // 7. A failed handler leaves everything as it left it.
  if (!*result) return std::move(*result);
  add_outside_text_warnings(**result, mends);

  // 9. The active layer follows the document's layers.
  DocSlot* slot = engine.active_slot();
  if (slot) keep_active_layer_valid(*slot);
  // 10. What "transform.again" repeats.
  remember_transform(engine, id, args);
  // 11. Pages follow the primary story, inside this command's undo step.
  slot = engine.active_slot();
  if (engine.prefs.smartTextReflow && spec->edits_document && slot && !slot->gesture)
    if (std::optional<std::string> warning = smart_text_reflow(engine)) {
      if ((*result)->is_null()) **result = json::Value(json::Object{});
      if ((*result)->is_object()) {
        json::Value& list = (*result)->as_object()["warnings"];
        if (!list.is_array()) list = json::Array{};
        list.as_array().push_back(json::Value(*warning));
      }
      engine.reflow_warning = std::move(*warning);
    }
  // 12. Live captions follow their sources, inside this command's undo step
  // and without a revision of their own.
  slot = engine.active_slot();
  if (spec->edits_document && slot && !slot->gesture && document_has_live_captions(*slot->document)) {
    Document copy = clone_document(*slot->document);
    if (!slot->live_captions) slot->live_captions = std::make_shared<LiveCaptionMemo>();
    if (refresh_live_captions(copy, slot->live_captions.get())) slot->document = share(std::move(copy));
  }
  // The edition's image table and bleed backgrounds follow the pages, in
  // the same undo step.
  slot = engine.active_slot();
  if (spec->edits_document && before && slot && slot->uid == before_uid && !slot->gesture &&
      !same(slot->document, before))
    refresh_edition_after_edit(*before, slot->document);
  // 13. One undo step for a document edit, unless a gesture will make one.
  slot = engine.active_slot();
  if (before && slot && slot->uid == before_uid && !same(slot->document, before) && !slot->gesture &&
      spec->edits_document) {
    push_history(*slot,
                 HistoryEntry{clone_selection(slot->selection), std::string(spec->title), std::move(before)});
  }
  before.reset();
  // 15. The journal.
  if (spec->changes_state) engine.journal.push_back({std::string(id), std::move(args)});
  return std::move(*result);
}

}  // namespace

CommandResult run_handler(Engine& engine, std::string_view id, json::Value args) {
  const CommandSpec* spec = find_command_in(engine.commands, id);
  if (!spec) return Err(CommandError::unknown_command(id));
  if (auto refused = too_deep(engine, id)) return Err(std::move(*refused));
  if (auto refused = refused_arguments(id, args)) return Err(std::move(*refused));
  const NestingLevel level(engine.command_depth);
  return spec->run(engine, std::move(args));
}

}  // namespace pm
