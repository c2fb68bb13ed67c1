#include "engine/cmd/script/script.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/json/writer.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "doc/text/text_unicode.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

namespace {

constexpr std::string_view kScriptRunId = "script.run";
constexpr std::size_t kScriptStepsKept = 16;

// ASCII digits with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_index(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// About the memory a value holds: each node and the bytes of its texts.
// Walks without recursion.
std::size_t script_value_bytes(const json::Value& root) {
  std::size_t bytes = 0;
  std::vector<const json::Value*> todo{&root};
  while (!todo.empty()) {
    const json::Value& v = *todo.back();
    todo.pop_back();
    bytes += sizeof(json::Value);
    if (v.is_string()) {
      bytes += v.as_string().size();
    } else if (v.is_array()) {
      for (const json::Value& e : v.as_array()) todo.push_back(&e);
    } else if (v.is_object()) {
      for (const auto& [key, e] : v.as_object()) {
        bytes += sizeof(std::string) + key.size();
        todo.push_back(&e);
      }
    }
  }
  return bytes;
}

// Compact JSON text, cut after 120 bytes (on a character start) with "…".
std::string shown(const json::Value& v) {
  std::string text = json::to_compact(v);
  if (text.size() <= 120) return text;
  text.resize(utf8::floor_char_boundary(text, 120));
  return text + "…";
}

Result<ScriptStep> step_from_line(std::string_view line) {
  if (line.front() == '{') {
    auto value = json::parse(line);
    if (!value) return Err(std::move(value).error());
    return parse_script_step(*value);
  }
  const std::size_t cut = line.find_first_of(" \t=");
  ScriptStep step{std::string(line.substr(0, cut)), json::Value(json::Object{})};
  if (cut == std::string_view::npos) return step;
  std::string_view rest = line.substr(cut);
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t="), rest.size()));
  rest = trim_unicode_white_space(rest);
  if (rest.empty()) return step;
  auto value = json::parse(rest);
  if (!value) return Err(std::move(value).error());
  step.params = std::move(*value);
  return step;
}

Result<std::string> substitute_string(const std::string& s, const std::vector<json::Value>& results,
                                      std::optional<json::Value>& whole) {
  if (s.size() >= 2 && s.front() == '$' && s.find_first_of(" {", 1) == std::string::npos) {
    auto v = find_step_ref(std::string_view(s).substr(1), results);
    if (!v) return Err(std::move(v).error());
    whole = **v;
    return std::string();
  }
  if (s.find("${") == std::string::npos) return s;
  std::string out;
  std::size_t i = 0;
  while (true) {
    const std::size_t open = s.find("${", i);
    if (open == std::string::npos) break;
    out.append(s, i, open - i);
    const std::size_t close = s.find('}', open + 2);
    if (close == std::string::npos) return Err(cat("unclosed `${` in ", s));
    auto v = find_step_ref(std::string_view(s).substr(open + 2, close - open - 2), results);
    if (!v) return Err(std::move(v).error());
    // Taken from the result where it lies: a megabyte named by many steps
    // is copied once per step, into the step's own arguments.
    if ((*v)->is_string())
      out += (*v)->as_string();
    else
      out += json::to_compact(**v);
    i = close + 1;
  }
  out.append(s, i, std::string::npos);
  return out;
}

}  // namespace

Result<ScriptStep> parse_script_step(const json::Value& value) {
  const json::Value* command = value.find("command");
  if (!command || !command->is_string()) return Err("missing `command`");
  ScriptStep step{command->as_string(), json::Value(json::Object{})};
  if (const json::Value* params = value.find("params"); params && !params->is_null()) {
    if (!params->is_object()) return Err("`params` must be an object");
    step.params = *params;
  }
  return step;
}

Result<std::vector<ScriptStep>> split_script(std::string_view text) {
  text = trim_unicode_white_space(text);
  std::vector<ScriptStep> steps;
  if (!text.empty() && text.front() == '[') {
    auto value = json::parse(text);
    if (!value) return Err(cat("script: ", value.error().message));
    if (!value->is_array()) return Err("script: expected an array");
    const auto& elements = value->as_array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      auto step = parse_script_step(elements[i]);
      if (!step) return Err(cat("step ", static_cast<std::uint64_t>(i), ": ", step.error().message));
      steps.push_back(std::move(*step));
    }
    return steps;
  }
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = next;
    ++number;
    line = trim_unicode_white_space(line);
    if (line.empty() || line.starts_with("#") || line.starts_with("//")) continue;
    auto step = step_from_line(line);
    if (!step) return Err(cat("line ", static_cast<std::uint64_t>(number), ": ", step.error().message));
    steps.push_back(std::move(*step));
  }
  return steps;
}

Result<json::Value> resolve_step_ref(std::string_view reference, const std::vector<json::Value>& results) {
  auto found = find_step_ref(reference, results);
  if (!found) return Err(std::move(found).error());
  return **found;
}

Result<const json::Value*> find_step_ref(std::string_view reference,
                                         const std::vector<json::Value>& results) {
  const std::size_t dot = reference.find('.');
  const std::string_view step_part = reference.substr(0, dot);
  std::uint64_t index = 0;
  if (step_part == "last") {
    if (results.empty()) return Err("`$last` before any step");
    index = results.size() - 1;
  } else if (auto n = parse_index(step_part)) {
    index = *n;
  } else {
    return Err(cat("bad reference `$", reference, "`"));
  }
  if (index >= results.size())
    return Err(cat("`$", reference, "`: step ", index, " hasn't run (only ",
                   static_cast<std::uint64_t>(results.size()), " have)"));
  const json::Value* current = &results[index];
  std::string_view rest = dot == std::string_view::npos ? std::string_view() : reference.substr(dot + 1);
  bool more = dot != std::string_view::npos;
  while (more) {
    const std::size_t next = rest.find('.');
    const std::string_view piece = rest.substr(0, next);
    more = next != std::string_view::npos;
    if (more) rest = rest.substr(next + 1);
    const json::Value* found = nullptr;
    if (current->is_object()) {
      found = current->find(piece);
    } else if (current->is_array()) {
      if (auto i = parse_index(piece); i && *i < current->as_array().size()) found = &current->as_array()[*i];
    }
    if (!found) return Err(cat("`$", reference, "`: no `", piece, "` in ", shown(*current)));
    current = found;
  }
  return current;
}

Result<json::Value> substitute_step_refs(const json::Value& params, const std::vector<json::Value>& results) {
  switch (params.kind()) {
    case json::Kind::String: {
      std::optional<json::Value> whole;
      auto text = substitute_string(params.as_string(), results, whole);
      if (!text) return Err(std::move(text).error());
      if (whole) return std::move(*whole);
      return json::Value(std::move(*text));
    }
    case json::Kind::Array: {
      json::Array out;
      for (const json::Value& e : params.as_array()) out.push_back(PM_TRY(substitute_step_refs(e, results)));
      return json::Value(std::move(out));
    }
    case json::Kind::Object: {
      json::Object out;
      for (const auto& [key, v] : params.as_object())
        out.insert_or_assign(key, PM_TRY(substitute_step_refs(v, results)));
      return json::Value(std::move(out));
    }
    default:
      return params;
  }
}

ScriptOutcome run_script_steps(Engine& engine, const std::vector<ScriptStep>& steps,
                               const std::function<void()>& after_step, std::size_t results_limit) {
  ScriptOutcome outcome;
  std::size_t results_bytes = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto params = substitute_step_refs(steps[i].params, outcome.results);
    if (!params) {
      outcome.failure = ScriptFailure{i, steps[i].command, params.error().message};
      return outcome;
    }
    auto result = run_command(engine, steps[i].command, std::move(*params));
    if (!result) {
      outcome.failure = ScriptFailure{i, steps[i].command, fmt_command_error(result.error())};
      return outcome;
    }
    // Every result is kept (a later step may name any of them) and all are
    // answered: past the bound the script stops rather than take the
    // machine's memory.
    results_bytes += script_value_bytes(*result);
    if (results_bytes > results_limit) {
      outcome.failure = ScriptFailure{i, steps[i].command,
                                      cat("the results of the steps so far take more than ",
                                          static_cast<std::uint64_t>(results_limit >> 20), " MiB")};
      return outcome;
    }
    outcome.results.push_back(std::move(*result));
    if (after_step) after_step();
  }
  return outcome;
}

CommandResult handle_script_run(Engine& engine, json::Value args) {
  const json::Value* text = args.find("text");
  if (!text || !text->is_string()) return Err(invalid_params_error(kScriptRunId, "`text` required"));
  auto steps = split_script(text->as_string());
  if (!steps) return Err(invalid_params_error(kScriptRunId, steps.error().message));

  // The steps' own undo steps are cut back afterwards so that the script is
  // one step. The limit is lifted meanwhile: at the limit, pushes would drop
  // older steps instead of growing the stack, and the cut would miss them.
  struct Noted {
    std::uint64_t uid;
    std::size_t undo;
    std::size_t limit;
    Shared<Document> before;
  };
  std::optional<Noted> noted;
  if (DocSlot* slot = engine.active_slot()) {
    noted = Noted{slot->uid, slot->undo.size(), slot->history_limit, slot->document};
    slot->history_limit = std::numeric_limits<std::size_t>::max();
  }
  // The journal keeps "script.run" alone, whose replay runs the steps
  // again: the steps' own entries go as each step ends, so a long script
  // does not hold a copy of every step's substituted arguments (a result of
  // a megabyte named by 2,000 steps took 2 GB).
  const std::size_t journalled = engine.journal.size();
  const auto drop_step_entries = [&engine, journalled] {
    if (engine.journal.size() > journalled)
      engine.journal.erase(engine.journal.begin() + static_cast<std::ptrdiff_t>(journalled),
                           engine.journal.end());
  };
  // The steps' own undo entries all go at the end; meanwhile only the latest
  // kScriptStepsKept are kept (what an `edit.undo` step can reach), so a
  // long script does not hold a document for every step it ran.
  const auto keep_recent_steps = [&engine, &noted, &drop_step_entries] {
    drop_step_entries();
    if (!noted) return;
    DocSlot* slot = engine.active_slot();
    if (!slot || slot->uid != noted->uid) return;
    const std::size_t base = std::min(noted->undo, slot->undo.size());
    if (slot->undo.size() > base + kScriptStepsKept)
      erase_undo_steps(*slot, base, slot->undo.size() - kScriptStepsKept);
  };
  ScriptOutcome outcome = run_script_steps(engine, *steps, keep_recent_steps);
  drop_step_entries();
  // The runner journals only a command that succeeded; the steps that ran
  // before a failure keep their changes, so the script is journalled here,
  // and its replay stops at the same step.
  if (outcome.failure && outcome.failure->index > 0)
    engine.journal.push_back({std::string(kScriptRunId), args});
  if (noted) {
    DocSlot* slot = engine.active_slot();
    const bool same_slot = slot && slot->uid == noted->uid;
    if (same_slot) truncate_undo(*slot, noted->undo);
    for (DocSlot& s : engine.docs)
      if (s.uid == noted->uid) {
        s.history_limit = noted->limit;
        while (s.undo.size() > std::max<std::size_t>(s.history_limit, 1)) s.undo.pop_front();
      }
    // A failed script's changes stay; one entry lets them be undone (the
    // runner records only successful commands).
    if (same_slot && outcome.failure && !same(slot->document, noted->before))
      push_history(*slot, HistoryEntry{clone_selection(slot->selection), "Run Script", noted->before});
  }
  if (outcome.failure) {
    const ScriptFailure& f = *outcome.failure;
    return Err(invalid_params_error(
        kScriptRunId, cat("step ", static_cast<std::uint64_t>(f.index), " (", f.command, "): ", f.message)));
  }
  json::Array results(std::make_move_iterator(outcome.results.begin()),
                      std::make_move_iterator(outcome.results.end()));
  json::Object result;
  result.insert_or_assign("results", json::Value(std::move(results)));
  result.insert_or_assign("steps", json::Value(static_cast<std::uint64_t>(steps->size())));
  return json::Value(std::move(result));
}

}  // namespace pm
