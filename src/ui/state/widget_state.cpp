#include "ui/state/widget_state.h"

#include <cmath>
#include <cstdio>

namespace pm::ui {

ImGuiID state_id(std::string_view text) { return global_id(text); }

ImGuiID state_id(std::string_view text, std::uint64_t number) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "#%llu", static_cast<unsigned long long>(number));
  return ahash_str_seeded(global_id(text), std::string_view(buf, static_cast<std::size_t>(n)));
}

ImGuiID state_id(std::string_view text, std::string_view name) {
  // A separator no text of ours holds keeps ("ab", "c") apart from ("a", "bc").
  return ahash_str_seeded(ahash_str_seeded(global_id(text), "\x1f"), name);
}

ImGuiID state_id(ImGuiID parent, std::string_view text) { return ahash_str_seeded(parent, text); }

ImGuiID detail::typed_id(ImGuiID id, const std::type_info& type) { return ahash_str_seeded(id, type.name()); }

void note_recent_glyph(GlyphsPanelState& state, char32_t glyph) {
  std::erase(state.recent, glyph);
  state.recent.insert(state.recent.begin(), glyph);
  if (state.recent.size() > kRecentGlyphs) state.recent.resize(kRecentGlyphs);
}

bool is_double_click(const std::optional<CanvasClick>& last, double now, float x, float y, double max_delay,
                     float max_distance) {
  if (!last) return false;
  if (now - last->time > max_delay) return false;
  return std::hypot(x - last->x, y - last->y) <= max_distance;
}

bool long_press_fires(const CanvasHold& hold, double now, bool button_down, float distance_from_start) {
  return button_down && distance_from_start < kLongPressSlop && !hold.fired &&
         now - hold.start >= kLongPressSeconds;
}

bool links_cache_fresh(const LinksListCache& cache, std::uint64_t slot, std::uint64_t revision, double now) {
  return cache.slot == slot && cache.revision == revision && now - cache.time < 0.5;
}

bool watch_links_due(std::optional<double> last_check, double now) {
  return !last_check || now - *last_check >= 1.0;
}

std::size_t clamp_gradient_selection(std::size_t stored, std::size_t stop_count) {
  return stop_count == 0 ? 0 : std::min(stored, stop_count - 1);
}

namespace {

struct AreaRect {
  ImVec2 min, max;
};

}  // namespace

void record_area_rect(ImGuiContext& ctx, std::string_view area, ImVec2 min, ImVec2 max) {
  state_put(ctx, state_id("pm.area", area), AreaRect{min, max});
}

std::optional<float> area_width(ImGuiContext& ctx, std::string_view area) {
  std::optional<AreaRect> r = state_get<AreaRect>(ctx, state_id("pm.area", area));
  if (!r) return std::nullopt;
  return r->max.x - r->min.x;
}

float dock_width(ImGuiContext& ctx) { return area_width(ctx, "dock").value_or(kDockWidthFallback); }
float task_bar_width(ImGuiContext& ctx) {
  return area_width(ctx, "task_bar").value_or(kTaskBarWidthFallback);
}

}  // namespace pm::ui
