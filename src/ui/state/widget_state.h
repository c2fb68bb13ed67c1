#pragma once
// What the interface keeps between frames outside documents and "ui.json":
// typed entries in the toolkit's per-window memory under widget ids, the
// records some of them hold, the rules panels and the canvas apply to them,
// and bounded caches. Nothing here is saved; every entry starts absent when
// the window opens.
//
// Entries are keyed by (widget id, value type): one id may hold a flag and a
// text at once. Cache keys never hold an object's address: a shared record
// is named by an identity that keeps its control block alive, so a freed
// record's storage reused by a new one can never answer for it.

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "ui/lib/toolkit.h"

namespace pm::ui {

// ------------------------------------------------------------- widget ids

ImGuiID state_id(std::string_view text);
ImGuiID state_id(std::string_view text, std::uint64_t number);
ImGuiID state_id(std::string_view text, std::string_view name);
// A child of another widget's id.
ImGuiID state_id(ImGuiID parent, std::string_view text);

namespace detail {
ImGuiID typed_id(ImGuiID id, const std::type_info& type);
}

// ------------------------------------------------------------ typed entries

template <class T>
std::optional<T> state_get(ImGuiContext& ctx, ImGuiID id) {
  return memory_get_temp<T>(ctx, detail::typed_id(id, typeid(T)));
}
template <class T>
void state_put(ImGuiContext& ctx, ImGuiID id, T value) {
  memory_insert_temp(ctx, detail::typed_id(id, typeid(T)), std::move(value));
}
template <class T>
void state_remove(ImGuiContext& ctx, ImGuiID id) {
  memory_remove_temp(ctx, detail::typed_id(id, typeid(T)));
}

// ---------------------------------------------------- identities and caches

// The identity of a shared record, by ownership: equal while it names the
// very same record; it keeps the record's control block (not the record)
// alive, so no later record can take its place.
class SharedIdentity {
 public:
  SharedIdentity() = default;
  template <class T>
  explicit SharedIdentity(const std::shared_ptr<T>& p)
      : p_(std::const_pointer_cast<const void>(std::static_pointer_cast<const void>(p))) {}
  bool expired() const { return p_.expired(); }
  friend bool operator<(const SharedIdentity& a, const SharedIdentity& b) { return a.p_.owner_before(b.p_); }
  friend bool operator==(const SharedIdentity& a, const SharedIdentity& b) { return !(a < b) && !(b < a); }

 private:
  std::weak_ptr<const void> p_{};
};

// A cache of at most `capacity` entries; the least recently used entry goes
// first when a new one would pass the bound.
template <class K, class V>
class BoundedCache {
 public:
  explicit BoundedCache(std::size_t capacity = 64) : capacity_(std::max<std::size_t>(capacity, 1)) {}

  std::optional<V> get(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }
  void put(K key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    while (order_.size() >= capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(key, std::move(value));
    index_.emplace(std::move(key), order_.begin());
  }
  // Drops every entry the predicate names (for example, keys whose shared
  // record is gone).
  template <class Pred>
  void remove_if(Pred pred) {
    for (auto it = order_.begin(); it != order_.end();) {
      if (pred(it->first)) {
        index_.erase(it->first);
        it = order_.erase(it);
      } else {
        ++it;
      }
    }
  }
  void clear() {
    order_.clear();
    index_.clear();
  }
  std::size_t size() const { return order_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_{};
  std::list<std::pair<K, V>> order_{};  // most recently used first
  std::map<K, typename std::list<std::pair<K, V>>::iterator> index_{};
};

// The cache kept under an id in the window's memory, made with `capacity`
// the first time.
template <class K, class V>
std::shared_ptr<BoundedCache<K, V>> state_cache(ImGuiContext& ctx, ImGuiID id, std::size_t capacity) {
  ImGuiID key = detail::typed_id(id, typeid(BoundedCache<K, V>));
  if (auto existing = memory_get_temp<std::shared_ptr<BoundedCache<K, V>>>(ctx, key)) return *existing;
  auto made = std::make_shared<BoundedCache<K, V>>(capacity);
  memory_insert_temp(ctx, key, made);
  return made;
}

// Bounds of the interface's caches.
inline constexpr std::size_t kSpellCacheEntries = 256;    // ("dyn_spell", story text, setting)
inline constexpr std::size_t kFontPreviewEntries = 512;   // ("font_preview", family, …)
inline constexpr std::size_t kGlyphGridEntries = 8;       // ("glyph_grid", face, …)
inline constexpr std::size_t kTemplateThumbEntries = 64;  // ("kv-template-thumb", key)
inline constexpr std::size_t kBrandImageEntries = 16;     // ("kv-brand", image name)

// The spelling cache's key: the story's shared text and the canvas setting.
struct SpellCacheKey {
  SharedIdentity text{};
  std::uint64_t setting = 0;
  friend bool operator<(const SpellCacheKey& a, const SpellCacheKey& b) {
    if (a.text < b.text) return true;
    if (b.text < a.text) return false;
    return a.setting < b.setting;
  }
};

// ------------------------------------------------------------ entry records

struct FontMenuState {
  std::string search{};
  bool favourites_only = false;
  friend bool operator==(const FontMenuState&, const FontMenuState&) = default;
};

struct GradientStopDrag {
  std::size_t stop = 0;
  double location = 0;  // 0 to 1
  bool remove_on_release = false;
  friend bool operator==(const GradientStopDrag&, const GradientStopDrag&) = default;
};

struct FormEditBuffer {
  std::string name{};
  std::string value{};
  std::string options{};
  friend bool operator==(const FormEditBuffer&, const FormEditBuffer&) = default;
};

struct AlternateLayoutForm {
  std::string name = "Tablet H";
  double width = 1024;
  double height = 768;
  friend bool operator==(const AlternateLayoutForm&, const AlternateLayoutForm&) = default;
};

struct GlyphsPanelState {
  std::string family{};
  std::string style{};
  std::string search{};
  std::vector<char32_t> recent{};  // most recent first
  friend bool operator==(const GlyphsPanelState&, const GlyphsPanelState&) = default;
};
inline constexpr std::size_t kRecentGlyphs = 12;
// After a glyph was inserted: it moves to the front, once, and the list
// keeps at most 12.
void note_recent_glyph(GlyphsPanelState& state, char32_t glyph);

struct CanvasClick {
  double time = 0;  // the toolkit's input clock, seconds
  float x = 0, y = 0;
};
struct CanvasPress {
  float x = 0, y = 0;
  bool double_click = false;
};
// A press is a double click when it follows a kept click within the delay
// and the distance.
bool is_double_click(const std::optional<CanvasClick>& last, double now, float x, float y, double max_delay,
                     float max_distance);

struct CanvasHold {
  double start = 0;
  bool fired = false;
};
inline constexpr double kLongPressSeconds = 0.5;
inline constexpr float kLongPressSlop = 3;  // points
// Whether a held press fires its long-press action now.
bool long_press_fires(const CanvasHold& hold, double now, bool button_down, float distance_from_start);

struct LinksListCache {
  std::uint64_t slot = 0;
  std::uint64_t revision = 0;
  double time = 0;
  json::Value list = json::Value(json::Array{});
};
// The cached list serves while the document and its revision are the same
// and less than half a second has passed.
bool links_cache_fresh(const LinksListCache& cache, std::uint64_t slot, std::uint64_t revision, double now);

// The linked files are checked at most once a second.
bool watch_links_due(std::optional<double> last_check, double now);

// "grad_sel" read back: clamped to the last stop (0 without stops).
std::size_t clamp_gradient_selection(std::size_t stored, std::size_t stop_count);

// --------------------------------------------------------- area rectangles

// The rectangle an area occupied in the last frame, recorded by its drawer.
void record_area_rect(ImGuiContext& ctx, std::string_view area, ImVec2 min, ImVec2 max);
std::optional<float> area_width(ImGuiContext& ctx, std::string_view area);
inline constexpr float kDockWidthFallback = 280;
inline constexpr float kTaskBarWidthFallback = 420;
float dock_width(ImGuiContext& ctx);
float task_bar_width(ImGuiContext& ctx);

}  // namespace pm::ui
