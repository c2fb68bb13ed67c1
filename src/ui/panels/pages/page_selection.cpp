#include "ui/panels/pages/page_selection.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/json_helpers.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr const char* kPageDragType = "PM_PAGE_DRAG";

ImGuiID page_selection_key(std::string_view what, std::uint64_t slot_uid) {
  return ui::ahash_str_seeded(ui::global_id(what), std::to_string(slot_uid));
}

bool page_in(const std::vector<Id>& ids, Id id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The payload as bytes: a kind letter, then the index or the prefix.
std::string encode_page_payload(const PageDragPayload& payload) {
  if (const auto* page = std::get_if<PageDragPage>(&payload)) return "p" + std::to_string(page->index);
  if (const auto* parent = std::get_if<PageDragParent>(&payload)) return "a" + parent->prefix;
  return "n";
}

std::optional<PageDragPayload> decode_page_payload(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::string_view rest = bytes.substr(1);
  switch (bytes.front()) {
    case 'p': {
      std::size_t index = 0;
      for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + std::size_t(c - '0');
      }
      return PageDragPayload{PageDragPage{index}};
    }
    case 'a':
      return PageDragPayload{PageDragParent{std::string(rest)}};
    case 'n':
      return PageDragPayload{PageDragNoParent{}};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<Id> document_page_ids(const Document& doc) {
  std::vector<Id> out;
  for (const Shared<Spread>& s : doc.spreads)
    for (const Page& p : s->pages) out.push_back(p.id);
  return out;
}

std::optional<std::size_t> document_page_index(const Document& doc, Id page) {
  std::size_t i = 0;
  for (const Shared<Spread>& s : doc.spreads)
    for (const Page& p : s->pages) {
      if (p.id == page) return i;
      ++i;
    }
  return std::nullopt;
}

PageSelection load_page_selection(ImGuiContext& ctx, std::uint64_t slot_uid, const Document& doc) {
  PageSelection s;
  s.pages = ui::memory_get_temp<std::vector<Id>>(ctx, page_selection_key("selected_document_pages", slot_uid))
                .value_or(std::vector<Id>{});
  s.anchor = ui::memory_get_temp<Id>(ctx, page_selection_key("selected_document_pages_anchor", slot_uid));
  const std::vector<Id> live = document_page_ids(doc);
  std::erase_if(s.pages, [&](Id id) { return !page_in(live, id); });
  return s;
}

void store_page_selection(ImGuiContext& ctx, std::uint64_t slot_uid, const PageSelection& selection) {
  ui::memory_insert_temp(ctx, page_selection_key("selected_document_pages", slot_uid), selection.pages);
  if (selection.anchor)
    ui::memory_insert_temp(ctx, page_selection_key("selected_document_pages_anchor", slot_uid),
                           *selection.anchor);
}

void default_page_selection(PageSelection& selection, const Document& doc, std::size_t current_page) {
  if (!selection.pages.empty()) return;
  const std::vector<Id> ids = document_page_ids(doc);
  if (current_page < ids.size()) selection.pages = {ids[current_page]};
}

void page_selection_click(PageSelection& selection, const Document& doc, std::size_t index, bool shift,
                          bool ctrl, std::size_t current_page) {
  const std::vector<Id> ids = document_page_ids(doc);
  if (index >= ids.size()) return;
  const Id page = ids[index];
  if (shift) {
    std::size_t start = current_page;
    if (selection.anchor)
      if (std::optional<std::size_t> a = document_page_index(doc, *selection.anchor)) start = *a;
    if (!ctrl) selection.pages.clear();
    const std::size_t lo = std::min(start, index), hi = std::min(std::max(start, index), ids.size() - 1);
    for (std::size_t i = lo; i <= hi; ++i)
      if (!page_in(selection.pages, ids[i])) selection.pages.push_back(ids[i]);
    return;
  }
  if (ctrl) {
    if (page_in(selection.pages, page))
      std::erase(selection.pages, page);
    else
      selection.pages.push_back(page);
    selection.anchor = page;
    return;
  }
  selection.pages = {page};
  selection.anchor = page;
}

void page_selection_secondary_click(PageSelection& selection, const Document& doc, std::size_t index) {
  const std::vector<Id> ids = document_page_ids(doc);
  if (index >= ids.size() || page_in(selection.pages, ids[index])) return;
  selection.pages = {ids[index]};
  selection.anchor = ids[index];
}

void select_all_pages(PageSelection& selection, const Document& doc) {
  selection.pages = document_page_ids(doc);
}

std::vector<std::size_t> selected_page_indices(const PageSelection& selection, const Document& doc) {
  std::vector<std::size_t> out;
  for (Id id : selection.pages)
    if (std::optional<std::size_t> i = document_page_index(doc, id)) out.push_back(*i);
  std::sort(out.begin(), out.end());
  return out;
}

void page_drag_source(const PageDragPayload& payload, const std::string& label) {
  if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) return;
  const std::string bytes = encode_page_payload(payload);
  ImGui::SetDragDropPayload(kPageDragType, bytes.data(), bytes.size(), ImGuiCond_Once);
  paint_page_drag_label(label);
  ImGui::EndDragDropSource();
}

std::optional<PageDragPayload> page_drop_target() {
  if (!ImGui::BeginDragDropTarget()) return std::nullopt;
  std::optional<PageDragPayload> out;
  if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPageDragType))
    out = decode_page_payload(std::string_view(static_cast<const char*>(p->Data), std::size_t(p->DataSize)));
  ImGui::EndDragDropTarget();
  return out;
}

bool page_drag_active() {
  const ImGuiPayload* p = ImGui::GetDragDropPayload();
  return p && p->IsDataType(kPageDragType);
}

std::optional<std::size_t> page_gap_drop_target(ImVec2 min, ImVec2 max, ImGuiID id, bool& hovering) {
  hovering = false;
  if (!ImGui::BeginDragDropTargetCustom(ImRect(min, max), id)) return std::nullopt;
  std::optional<std::size_t> out;
  if (const ImGuiPayload* p =
          ImGui::AcceptDragDropPayload(kPageDragType, ImGuiDragDropFlags_AcceptBeforeDelivery |
                                                          ImGuiDragDropFlags_AcceptNoDrawDefaultRect)) {
    const std::optional<PageDragPayload> payload =
        decode_page_payload(std::string_view(static_cast<const char*>(p->Data), std::size_t(p->DataSize)));
    if (const auto* page = payload ? std::get_if<PageDragPage>(&*payload) : nullptr) {
      hovering = true;
      if (p->IsDelivery()) out = page->index;
    }
  }
  ImGui::EndDragDropTarget();
  return out;
}

std::size_t page_gap_move_target(std::size_t from, std::size_t insertion) {
  return from < insertion ? insertion - 1 : insertion;
}

void apply_page_drop(UiApp& app, const PendingPageDrop& drop) {
  const json::Value target(static_cast<std::uint64_t>(drop.target));
  if (const auto* page = std::get_if<PageDragPage>(&drop.payload)) {
    if (page->index == drop.target) return;
    (void)run_ui_command(
        app, "layout.pages.move",
        json_object_of({{"from", json::Value(static_cast<std::uint64_t>(page->index))}, {"to", target}}));
    return;
  }
  json::Value parent;
  if (const auto* p = std::get_if<PageDragParent>(&drop.payload)) parent = p->prefix;
  (void)run_ui_command(app, "layout.pages.applyParent",
                       json_object_of({{"pages", json::Value(json::Array{target})}, {"parent", parent}}));
}

void paint_page_drag_label(const std::string& text) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsMousePosValid(&io.MousePos)) return;
  const UiPalette p = widget_palette();
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  const VerbatimTexts verbatim;  // page and parent names are the document's
  const ui::GalleyRef g = widget::plain_galley(text, 11, widget_color(p, palette_slot::text_strong));
  const ImVec2 min(io.MousePos.x + 10, io.MousePos.y + 8);
  const ImVec2 max(min.x + g->size().x + 10, min.y + g->size().y + 6);
  list.AddRectFilled(min, max, widget_color(p, 2), 2);
  list.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f),
               widget_color(p, palette_slot::border), 2);
  widget::paint_galley_at(list, *g, ImVec2(min.x + 5, min.y + 3), 0, 0);
}

}  // namespace pm
