#pragma once
// What the interactive and notes panels share: the hint colour and labels,
// lenient readers of query results, the current page of the canvas, a list
// query cached per document revision and number fields that send their
// command once an edit ends.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace pm {

struct UiApp;
struct DocSlot;
struct Document;

namespace interactive {

// The palette's muted text colour, or a fixed grey when the toolkit's memory
// holds no palette.
ImU32 hint_color();
// The palette's strong text colour.
ImU32 strong_color();
// A translated label in the hint colour at the size (points), wrapped at
// the panel's edge.
void hint_label(std::string_view text, float size);
// A label in the palette's strong text colour, shown as given.
void strong_label_verbatim(std::string_view text);

// The active document's slot; none without one.
const DocSlot* active_doc_slot(const UiApp& app);
// A document is active and its selection holds at least one item id.
bool has_selected_items(const UiApp& app);

// The query's array result, or an empty array when it is refused, fails or
// answers anything else. Runs on the engine, so a refusal never reaches the
// status line.
json::Array query_array(UiApp& app, std::string_view id);

// A query's answer kept for one document revision: asked again only when the
// active document, its revision or its snapshot changes.
struct CachedList {
  std::uint64_t uid = 0, revision = 0;
  const void* snapshot = nullptr;
  bool ok = false;  // the query succeeded (whatever it answered)
  json::Array items;
};
// The cached answer of the array query `id` under the memory key `key`; null
// without an active document.
std::shared_ptr<const CachedList> cached_query_array(UiApp& app, std::string_view id, std::string_view key);

// An argument object from its members.
json::Value panel_args(std::initializer_list<std::pair<std::string_view, json::Value>> members);

// Moves the next item onto the current row so that small buttons with the
// texts (translated), side by side, end at the right edge of the area.
void same_line_right_for_small_buttons(std::initializer_list<std::string_view> texts);

// A member of an object (null for anything else or a missing member).
json::Value member_or_null(const json::Value& v, std::string_view key);
// A string member; empty for any other value.
std::string string_member(const json::Value& v, std::string_view key);
// A non-negative whole-number member.
std::optional<std::uint64_t> index_member(const json::Value& v, std::string_view key);

// Where a page (global index, counted from 0 through all spreads) lies.
struct PageSpot {
  std::size_t page = 0;
  std::size_t spread = 0;     // 0-based position of the spread holding it
  std::size_t in_spread = 0;  // 0-based position inside that spread
};
std::optional<PageSpot> locate_page(const Document& doc, std::size_t page);

// A drag field whose value is sent once: the edit in progress is kept in the
// toolkit's memory under the field's id, and the edited value is answered
// only on the frame the drag ends or the field loses focus after a change.
std::optional<float> drag_float_committed(const char* label, float stored, float speed, float min, float max,
                                          const char* format);
std::optional<int> drag_int_committed(const char* label, int stored, float speed, int min, int max,
                                      const char* format);

}  // namespace interactive
}  // namespace pm
