#pragma once
// The small panels the flyout and floating panel hosts show by panel id:
// stroke, effects, attributes, pathfinder, align, text wrap, links,
// preflight, the style lists, character, paragraph, and the fallback (Info)
// panel for every id without a panel of its own. Each is drawn afresh every
// frame and changes documents only through run_ui_command.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace pm {

struct UiApp;

// One finding of the preflight checks, as the engine's `preflight.run`
// reports it.
struct PreflightRow {
  std::string severity;  // "error" or "warning"
  std::string message;
  std::optional<std::uint64_t> item;
  std::optional<std::size_t> page;  // 0-based
};
// The findings of the active document (none without one), the lowest
// acceptable resolution of placed graphics being 150 ppi, as the status
// line's count last found them (`now` in seconds, see preflight_findings);
// nothing while the document has not been checked yet.
std::optional<std::vector<PreflightRow>> preflight_rows(UiApp& app, double now);

// Draws the panel of that id when it is one of these; false otherwise.
bool show_small_panel_if_known(UiApp& app, std::string_view id);

void show_stroke_panel(UiApp& app);
void show_effects_panel(UiApp& app);
void show_attributes_panel(UiApp& app);
void show_pathfinder_panel(UiApp& app);
void show_align_panel(UiApp& app);
void show_text_wrap_panel(UiApp& app);
void show_links_panel(UiApp& app);
void show_preflight_panel(UiApp& app);
void show_fallback_panel(UiApp& app);
void show_style_list(UiApp& app, bool paragraph);
void show_character_panel(UiApp& app);
void show_paragraph_panel(UiApp& app);

// "No errors", or "{errors} errors, {warnings} warnings" in the language.
std::string preflight_summary_text(bool french, std::span<const PreflightRow> issues);
// "{pages} pages · {stories} stories · {items} items" of the active document.
std::string document_counts_text(const UiApp& app);
// The Info panel's lines for a selection: position, size, fill and stroke.
std::vector<std::string> selection_info_lines(const UiApp& app);

// The Links panel's texts of one `links.list` row: the status text and
// whether it is the missing red or the warning amber; the page and
// resolution text and whether it is amber.
struct LinkRowTexts {
  std::string status;
  enum class Tone { Muted, Amber, Red } status_tone = Tone::Muted;
  std::string page;
  bool page_amber = false;
  // The open found the file outside the document's folder (its path is in
  // `outside`, the slot's outside_links).
  bool outside = false;
};
LinkRowTexts link_row_texts(const json::Value& row, const std::vector<std::string>& outside = {});
// "Story 41 ← story 7" of a `story.links` row.
std::string linked_story_label(const json::Value& row);
// The folder of a picked file: the path without its last component; none
// when the path has none.
std::optional<std::string> folder_of_path(std::string_view path);

}  // namespace pm

namespace pm {
// The OpenType menu's body: feature switches, figure styles and the
// stylistic sets.
void opentype_features_menu(UiApp& app, const std::vector<std::string>& features);
}  // namespace pm
