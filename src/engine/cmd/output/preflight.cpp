#include "engine/cmd/output/preflight.h"

#include <cmath>

#include "engine/args.h"
#include "engine/engine.h"

namespace pm {

namespace {

using json::Object;
using json::Value;

}  // namespace

std::vector<PreflightIssue> run_preflight_checks(const Engine& engine, double min_ppi) {
  const DocSlot* slot = engine.active_slot();
  if (!slot || !engine.cache) return {};
  return preflight_document(*slot->document, *engine.cache, min_ppi);
}

json::Value preflight_issue_json(const PreflightIssue& issue) {
  Object o;
  o.insert_or_assign("severity", Value(issue.severity));
  o.insert_or_assign("kind", Value(issue.kind));
  o.insert_or_assign("message", Value(issue.message));
  if (issue.item) o.insert_or_assign("item", Value(*issue.item));
  if (issue.page) o.insert_or_assign("page", Value(static_cast<std::uint64_t>(*issue.page)));
  return Value(std::move(o));
}

CommandResult handle_preflight_run(Engine& engine, json::Value args) {
  if (!engine.active_slot()) return Err(CommandError::no_active_document());
  double min_ppi = 150;
  if (const Value* v = json_object_get(args, "minPpi"); v && v->is_number() && std::isfinite(v->as_f64()))
    min_ppi = v->as_f64();
  json::Array issues;
  for (const PreflightIssue& i : run_preflight_checks(engine, min_ppi))
    issues.push_back(preflight_issue_json(i));
  return Value(std::move(issues));
}

}  // namespace pm
