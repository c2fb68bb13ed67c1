#include "engine/cmd/transitions/transitions.h"

#include <algorithm>
#include <cmath>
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

// The spread positions of 1-based page numbers; 0 and numbers past the
// last page name nothing, and a run of one spread counts once.
std::vector<std::size_t> transition_spreads_of_pages(const Document& doc, const std::vector<Id>& pages) {
  std::vector<std::size_t> out;
  for (std::uint64_t page : pages) {
    if (page == 0) continue;
    std::uint64_t seen = 0;
    for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
      seen += doc.spreads[s]->pages.size();
      if (seen > page - 1) {
        if (out.empty() || out.back() != s) out.push_back(s);
        break;
      }
    }
  }
  return out;
}

}  // namespace

CommandResult handle_page_transition(Engine& engine, Value args) {
  const std::string_view kind_name = json_get_str(args, "kind").value_or("none");
  std::optional<PageTransition> transition;
  if (kind_name != "none") {
    const auto kind = json::from_wire<TransitionKind>(kind_name);
    if (!kind) return Err(invalid_params_error("page.transition", cat("unknown kind `", kind_name, "`")));
    PageTransition t;
    t.kind = *kind;
    t.duration = std::clamp(arg_f64(args, "duration").value_or(1.0), 0.0, 60.0);
    t.horizontal = arg_bool(args, "horizontal").value_or(false);
    transition = t;
  }
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::vector<std::size_t> targets;
  const Value* pages = json_object_get(args, "pages");
  if (arg_bool(args, "all") == true) {
    for (std::size_t s = 0; s < slot->document->spreads.size(); ++s) targets.push_back(s);
  } else if (auto spread = arg_u64(args, "spread")) {
    targets.push_back(static_cast<std::size_t>(*spread));
  } else if (pages && pages->is_array() && !json_array_u64s(*pages).empty()) {
    targets = transition_spreads_of_pages(*slot->document, json_array_u64s(*pages));
  } else {
    return Err(invalid_params_error("page.transition", "give `pages` (1-based), `spread` or `all`"));
  }
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (std::size_t position : targets) {
      if (position >= doc.spreads.size())
        return Err(invalid_params_error("page.transition", cat("no spread ", position)));
      Spread& spread = spread_make_mut(doc.spreads[position]);
      if (!spread.pages.empty()) spread.pages.front().transition = transition;
    }
    return count_result("spreads", targets.size());
  });
}

CommandResult handle_page_transitions(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const auto& spreads = slot->document->spreads;
  json::Array out;
  for (std::size_t s = 0; s < spreads.size(); ++s) {
    if (spreads[s]->pages.empty() || !spreads[s]->pages.front().transition) continue;
    const PageTransition& t = *spreads[s]->pages.front().transition;
    json::Object o;
    o.insert_or_assign("duration", std::isfinite(t.duration) ? Value(t.duration) : Value());
    o.insert_or_assign("horizontal", Value(t.horizontal));
    o.insert_or_assign("kind", Value(json::wire_name(t.kind)));
    o.insert_or_assign("spread", Value(static_cast<std::uint64_t>(s)));
    out.push_back(Value(std::move(o)));
  }
  return Value(std::move(out));
}

std::vector<CommandSpec> transition_registry_entries() {
  return {
      {std::nullopt,
       "page.transition",
       "Page Transition",
       {},
       "{pages?: [1-based] | spread? | all?: bool, kind: "
       "blinds|box|comb|cover|dissolve|fade|push|split|uncover|wipe|zoomIn|zoomOut|none, duration?: seconds "
       "(1), "
       "horizontal?: bool} \u2014 for interactive PDF",
       require_document,
       handle_page_transition,
       true,
       true},
      {std::nullopt,
       "page.transitions",
       "Page Transitions",
       {},
       "{} \u2192 [{spread, kind, duration, horizontal}]",
       require_document,
       handle_page_transitions,
       false,
       false},
  };
}

}  // namespace pm
