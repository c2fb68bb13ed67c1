#pragma once
// The Pages panel's own selection of document pages (one per open
// document, kept in the toolkit's memory, never in the document) with its
// click rules, and the drag payloads of pages and parent rows with the
// commands a drop runs.

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/id.h"
#include "doc/document.h"

namespace pm {

struct UiApp;

// Page ids in the order they were added, and the anchor of Shift ranges.
struct PageSelection {
  std::vector<Id> pages;
  std::optional<Id> anchor;
  friend bool operator==(const PageSelection&, const PageSelection&) = default;
};

// The ids of the document spreads' pages in document order: the
// document-wide index of a page is its position here.
std::vector<Id> document_page_ids(const Document& doc);
// The document-wide index of the page, or none.
std::optional<std::size_t> document_page_index(const Document& doc, Id page);

// The selection kept for the slot, without ids of pages that are gone.
PageSelection load_page_selection(ImGuiContext& ctx, std::uint64_t slot_uid, const Document& doc);
void store_page_selection(ImGuiContext& ctx, std::uint64_t slot_uid, const PageSelection& selection);
// An empty selection becomes the current page alone, when there is one.
void default_page_selection(PageSelection& selection, const Document& doc, std::size_t current_page);

// A primary click on the page at `index`: Shift extends from the anchor (or
// the current page), Ctrl/Cmd toggles, a plain click selects it alone.
void page_selection_click(PageSelection& selection, const Document& doc, std::size_t index, bool shift,
                          bool ctrl, std::size_t current_page);
// A secondary click: an unselected page becomes the only selection.
void page_selection_secondary_click(PageSelection& selection, const Document& doc, std::size_t index);
void select_all_pages(PageSelection& selection, const Document& doc);
// Document-wide indices of the selected pages, ascending.
std::vector<std::size_t> selected_page_indices(const PageSelection& selection, const Document& doc);

// What a drag carries: a page (its document-wide index), a parent (its
// prefix) or no parent.
struct PageDragPage {
  std::size_t index = 0;
};
struct PageDragParent {
  std::string prefix;
};
struct PageDragNoParent {};
using PageDragPayload = std::variant<PageDragPage, PageDragParent, PageDragNoParent>;

// A payload released over a page in this frame.
struct PendingPageDrop {
  PageDragPayload payload;
  std::size_t target = 0;
};

// Hands the payload to the toolkit when a drag of the last item starts and
// shows the label by the pointer while it lasts.
void page_drag_source(const PageDragPayload& payload, const std::string& label);
// The payload released over the last item in this frame, if any.
std::optional<PageDragPayload> page_drop_target();
// Whether the toolkit holds one of the panel's payloads.
bool page_drag_active();
// A dragged page over the rectangle min-max (a spread's row; a thumbnail
// inside it, the smaller target, wins): `hovering` is set while it is there; answers the
// dragged page's index when it is released there.
std::optional<std::size_t> page_gap_drop_target(ImVec2 min, ImVec2 max, ImGuiID id, bool& hovering);
// The index a page moved from `from` takes when dropped before the page at
// `insertion` (the page count: after the last), in the order before the move.
std::size_t page_gap_move_target(std::size_t from, std::size_t insertion);

// Runs the drop's command: a page moved onto another, or a parent applied
// to the page dropped on.
void apply_page_drop(UiApp& app, const PendingPageDrop& drop);

// The label that follows the pointer during a drag.
void paint_page_drag_label(const std::string& text);

}  // namespace pm
