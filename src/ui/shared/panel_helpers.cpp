#include "ui/shared/panel_helpers.h"

#include <cmath>
#include <mutex>

#include "base/json/mapping.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/engine.h"
#include "engine/runner.h"
#include "ui/app_state.h"

namespace pm {

namespace {

const DocSlot* active_slot_of(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  return active ? &app.engine.docs[*active] : nullptr;
}

}  // namespace

bool PreflightSchedule::stands(std::uint64_t uid, const Shared<Document>& doc, double now,
                               const std::function<void(double)>& repaint_after) {
  if (checked && same(checked, doc)) return true;
  if (!seen || !same(seen, doc)) {
    seen = doc;
    seen_at = now;
  }
  const double waited = now - seen_at;
  if (!checked || slot != uid || !(waited >= 0 && waited < kPreflightQuiet)) return false;
  if (repaint_after) repaint_after(kPreflightQuiet - waited);
  return true;
}

std::uint64_t preflight_error_count(UiApp& app, double now,
                                    const std::function<void(double)>& repaint_after) {
  const DocSlot* slot = active_slot_of(app);
  if (!slot) return 0;
  struct PreflightCountCache {
    std::mutex mutex;
    PreflightSchedule schedule;
    std::uint64_t count = 0;
  };
  static PreflightCountCache* cache = new PreflightCountCache();
  {
    std::lock_guard lock(cache->mutex);
    if (cache->schedule.stands(slot->uid, slot->document, now, repaint_after)) return cache->count;
  }
  // Counted without the lock held: the checks compose stories.
  const Shared<Document> counted = slot->document;
  json::Value args = json::Object{};
  args["minPpi"] = 150;
  std::uint64_t errors = 0;
  if (CommandResult r = run_command(app.engine, "preflight.run", std::move(args)); r && r->is_array())
    for (const json::Value& issue : r->as_array())
      if (const json::Value* s = issue.is_object() ? issue.find("severity") : nullptr;
          s && s->is_string() && s->as_string() == "error")
        ++errors;
  std::lock_guard lock(cache->mutex);
  cache->schedule.checked_now(slot->uid, counted);
  cache->count = errors;
  return errors;
}

std::array<ImVec2, 10> star_vertices(float cx, float cy, float r) {
  std::array<ImVec2, 10> v{};
  for (int i = 0; i < 10; ++i) {
    const double angle = i * 36.0 * 3.14159265358979323846 / 180.0;
    const float radius = i % 2 == 0 ? r : 0.42f * r;
    // Screen y grows downwards: clockwise from the top.
    v[std::size_t(i)] = ImVec2(cx + radius * float(std::sin(angle)), cy - radius * float(std::cos(angle)));
  }
  return v;
}

void paint_star(ImDrawList& painter, float cx, float cy, float r, bool filled, ImU32 color) {
  const std::array<ImVec2, 10> v = star_vertices(cx, cy, r);
  if (!filled) {
    if (color == 0) return;
    painter.AddPolyline(v.data(), int(v.size()), color, ImDrawFlags_Closed, 1.0f);
    return;
  }
  const std::array<ImVec2, 5> inner{v[1], v[3], v[5], v[7], v[9]};
  painter.AddConvexPolyFilled(inner.data(), int(inner.size()), color);
  for (std::size_t tip = 0; tip < 10; tip += 2)
    painter.AddTriangleFilled(v[(tip + 9) % 10], v[tip], v[tip + 1], color);
}

Unit active_horizontal_unit(const UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  return slot ? slot->document->settings.horizontalUnits : Unit::Picas;
}

}  // namespace pm
