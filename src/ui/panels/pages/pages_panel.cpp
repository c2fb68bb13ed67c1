#include "ui/panels/pages/pages_panel.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/icons/icon_painter.h"
#include "ui/lib/toolkit.h"
#include "ui/panels/pages/page_selection.h"
#include "ui/panels/pages/page_thumbnails.h"
#include "ui/shared/json_helpers.h"
#include "ui/shared/panel_support.h"
#include "ui/widgets/widget_core.h"
#include "ui/widgets/widgets.h"

namespace pm {

namespace {

constexpr ImU32 kPageSelectedTint = IM_COL32(136, 199, 251, 255);
constexpr ImU32 kPageBorder = IM_COL32(74, 74, 74, 255);
constexpr ImU32 kPageDropOutline = IM_COL32(47, 115, 224, 255);
constexpr ImU32 kPageLabelBox = IM_COL32(47, 115, 224, 255);
constexpr float kParentRowHeight = 29;
constexpr float kSpreadRowHeight = 67;

std::string pages_replace(std::string text, std::string_view key, std::string_view value) {
  const std::size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

json::Value pages_index_list(const std::vector<std::size_t>& pages, std::size_t plus = 0) {
  json::Array a;
  for (std::size_t p : pages) a.emplace_back(static_cast<std::uint64_t>(p + plus));
  return json::Value(std::move(a));
}

json::Value pages_u64(std::size_t v) { return json::Value(static_cast<std::uint64_t>(v)); }

struct ParentRow {
  std::string label;
  std::optional<std::string> key;
  std::size_t page_count = 1;
};

std::string parent_label(const Spread& s) {
  return s.parent ? s.parent->prefix + "-" + s.parent->name : std::string();
}

void pages_separator_band() {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = widget::available_width();
  auto g = [](float v) { return std::round(v * 32.0f) / 32.0f; };
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(g(p.x - 10), g(p.y)),
                                            ImVec2(g(p.x + w + 10), g(p.y + 1.5f)),
                                            widget_color(widget_palette(), palette_slot::separator));
  ImGui::Dummy(ImVec2(0, 1.5f));
}

void show_parent_rows(UiApp& app, const Document& doc, bool editing_parents, float aspect) {
  std::vector<ParentRow> rows;
  rows.push_back({"[None]", std::nullopt, 1});
  for (const Shared<Spread>& s : doc.parents)
    rows.push_back(
        {parent_label(*s), s->parent ? std::optional(s->parent->prefix) : std::nullopt, s->pages.size()});
  const UiPalette p = widget_palette();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ParentRow& row = rows[i];
    ImGui::PushID(int(i));
    const ui::Response r = widget::allocate(ImVec2(widget::available_width(), kParentRowHeight),
                                            widget::auto_id("parent_row"), true);
    if (editing_parents && row.key)
      list.AddRectFilled(r.min, r.max, widget_color(p, 15));
    else if (r.hovered)
      list.AddRectFilled(r.min, r.max, widget_color(p, palette_slot::hover_fill));
    {
      // "[None]" is translated; parent names are the document's.
      std::optional<VerbatimTexts> verbatim;
      if (i > 0) verbatim.emplace();
      const ui::GalleyRef g =
          widget::plain_galley(row.label, 11.5f, widget_color(p, palette_slot::text_strong));
      widget::paint_galley_at(list, *g, ImVec2(r.min.x + 3, (r.min.y + r.max.y) / 2), 0, 0.5f);
    }
    const std::size_t icons = std::max<std::size_t>(row.page_count, 1);
    const float w = 24 * aspect;
    float x = r.max.x - 10 - w * float(icons);
    const float y0 = (r.min.y + r.max.y) / 2 - 12;
    for (std::size_t k = 0; k < icons; ++k, x += w) {
      list.AddRectFilled(ImVec2(x, y0), ImVec2(x + w, y0 + 24), IM_COL32_WHITE);
      list.AddRect(ImVec2(x - 0.25f, y0 - 0.25f), ImVec2(x + w + 0.25f, y0 + 24.25f), widget_color(p, 21), 0,
                   0, 0.5f);
    }
    const PageDragPayload payload =
        row.key ? PageDragPayload{PageDragParent{*row.key}} : PageDragPayload{PageDragNoParent{}};
    page_drag_source(payload, i == 0 ? std::string(localize_text(french_interface(), row.label)) : row.label);
    if (row.key && r.hovered && ImGui::IsMouseDoubleClicked(0)) {
      (void)run_ui_command(app, "layout.parents.edit", json_object_of({{"on", json::Value(true)}}));
      app.canvas_views.clear();
    }
    ImGui::PopID();
  }
}

void pages_selection_header(PageSelection& selection, const Document& doc) {
  ui::label(selected_pages_label(selection.pages.size()));
  ImGui::SameLine();
  if (ui::small_button("Tout sélectionner").clicked) select_all_pages(selection, doc);
}

void page_footer_buttons(UiApp& app, const std::vector<std::size_t>& selected, std::size_t current_page) {
  const float right = ImGui::GetCursorScreenPos().x + widget::available_width();
  const float y = ImGui::GetCursorScreenPos().y;
  ImGui::SetCursorScreenPos(ImVec2(right - 44, y));
  if (icon_button("plus", 20, false, "Insert Page").clicked)
    (void)run_ui_command(app, "layout.pages.insert",
                         json_object_of({{"after", pages_u64(current_page)}, {"count", pages_u64(1)}}));
  ImGui::SameLine(0, 4);
  if (icon_button("trash", 20, false, "Delete Page").clicked)
    (void)run_ui_command(app, "layout.pages.delete", json_object_of({{"pages", pages_index_list(selected)}}));
}

void pages_panel_footer(UiApp& app, const Document& doc, const std::vector<std::size_t>& selected,
                        std::size_t current_page) {
  const UiPalette p = widget_palette();
  const float y = ImGui::GetCursorScreenPos().y;
  {
    const VerbatimTexts verbatim;  // translated and filled in already
    const ui::GalleyRef g =
        widget::plain_galley(pages_footer_text(doc), 11, widget_color(p, palette_slot::text_muted));
    const ui::Response r = widget::allocate(ImVec2(g->size().x, 20), 0, false);
    widget::paint_galley_at(*ImGui::GetWindowDrawList(), *g, ImVec2(r.min.x, (r.min.y + r.max.y) / 2), 0,
                            0.5f);
  }
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, y));
  page_footer_buttons(app, selected, current_page);
}

std::string document_page_label(const UiApp& app, const DocSlot& slot, std::size_t index) {
  // The engine labels the active document's pages.
  (void)slot;
  return page_label(app.engine, index);
}

}  // namespace

std::string pages_footer_text(const Document& doc) {
  std::size_t pages = 0;
  for (const Shared<Spread>& s : doc.spreads) pages += s->pages.size();
  std::string text(localize_text(french_interface(), "{pages} Pages in {spreads} Spreads"));
  text = pages_replace(std::move(text), "{pages}", std::to_string(pages));
  return pages_replace(std::move(text), "{spreads}", std::to_string(doc.spreads.size()));
}

std::string selected_pages_label(std::size_t count) {
  return std::to_string(count) + " page(s) sélectionnée(s)";
}

double spread_spine(const Spread& spread) {
  if (spread.pages.empty()) return 0;
  for (const Page& p : spread.pages)
    if (p.side == PageSide::Right) return p.x;
  double lo = spread.pages.front().x, hi = spread.pages.front().x + spread.pages.front().width;
  bool all_left = true;
  for (const Page& p : spread.pages) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x + p.width);
    all_left = all_left && p.side == PageSide::Left;
  }
  return all_left ? hi : (lo + hi) / 2;
}

void show_pages_panel(UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  if (!active) {
    // As the Properties panel says: an empty body would look broken.
    ui::label_colored(localize_text(app.french, "No document open"),
                      widget_color(widget_palette(), palette_slot::text_muted));
    return;
  }
  const DocSlot& slot = app.engine.docs[*active];
  const Shared<Document> doc_ref = slot.document;
  const Document& doc = *doc_ref;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const UiPalette p = widget_palette();
  PageSelection selection = load_page_selection(ctx, slot.uid, doc);
  const bool editing_parents = slot.show_parents;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  const float aspect = float(doc.settings.pageWidth / std::max(doc.settings.pageHeight, 1.0));
  const double scale = kThumbnailHeight / std::max(doc.settings.pageHeight, 1.0);
  show_parent_rows(app, doc, editing_parents, aspect);
  ImGui::Dummy(ImVec2(0, 4));
  pages_separator_band();
  ImGui::Dummy(ImVec2(0, 12));

  // Thumbnails.
  ThumbnailCache& cache = thumbnail_cache();
  ThumbnailHost host;
  host.now = ImGui::GetTime();
  host.pixels_per_point =
      ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
  host.make_texture = canvas_texture_factory(app);
  std::function<void()> repaint = canvas_repaint(app);
  host.repaint_after = [repaint](double) {
    if (repaint) repaint();
  };
  host.start_worker = [repaint](std::shared_ptr<Channel<ThumbnailRequest>> requests,
                                std::shared_ptr<Channel<ThumbnailResult>> results) {
    return start_thumbnail_worker(std::move(requests), std::move(results), repaint);
  };
  thumbnail_upkeep(cache, host, slot, app.engine.cache);

  const std::size_t current_page = page_at_view_centre(app).value_or(0);
  default_page_selection(selection, doc, current_page);
  pages_selection_header(selection, doc);
  ui::label("Maj : plage de pages · Ctrl : ajouter ou retirer");

  // The spread holding the current page.
  std::optional<std::size_t> current_spread;
  {
    std::size_t first = 0;
    for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
      if (current_page >= first && current_page < first + doc.spreads[s]->pages.size()) current_spread = s;
      first += doc.spreads[s]->pages.size();
    }
  }
  const bool dragging = page_drag_active();
  std::optional<PendingPageDrop> drop;
  std::optional<std::size_t> menu_page, menu_spread;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  std::size_t first_index = 0;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const Spread& spread = *doc.spreads[s];
    const std::size_t spread_first = first_index;
    first_index += spread.pages.size();
    ImGui::PushID(int(s));
    const ui::Response row = widget::allocate(ImVec2(widget::available_width(), kSpreadRowHeight), 0, false);
    ImGui::PopID();
    if (row.max.y < window->ClipRect.Min.y || row.min.y > window->ClipRect.Max.y) continue;
    const float centre = (row.min.x + row.max.x) / 2;
    if (current_spread == s && !editing_parents)
      list.AddTriangleFilled(ImVec2(centre - 5, row.min.y + 0.5f), ImVec2(centre + 5, row.min.y + 0.5f),
                             ImVec2(centre, row.min.y + 6.5f), widget_color(p, palette_slot::icon));
    const double spine = spread_spine(spread);
    const ImVec2 after_row = ImGui::GetCursorScreenPos();
    std::vector<float> page_centres, page_edges;  // edges: left of the first, then each right
    for (std::size_t k = 0; k < spread.pages.size(); ++k) {
      const Page& page = spread.pages[k];
      const std::size_t index = spread_first + k;
      const ImVec2 min(centre + float((page.x - spine) * scale), row.min.y + 8);
      const ImVec2 max(min.x + float(page.width * scale), min.y + float(page.height * scale));
      page_centres.push_back((min.x + max.x) / 2);
      if (page_edges.empty()) page_edges.push_back(min.x);
      page_edges.push_back(max.x);
      const std::string id = "page" + std::to_string(index);
      const ui::Response r = widget::interact(ImRect(min, max), widget::auto_id(id), true);
      props::note_control(id);
      const bool selected = !editing_parents && std::find(selection.pages.begin(), selection.pages.end(),
                                                          page.id) != selection.pages.end();
      if (CanvasTexture* t = page_thumbnail_texture(cache, host, slot, app.engine.cache, page, index))
        list.AddImage(t->id(), min, max, ImVec2(0, 0), ImVec2(1, 1),
                      selected ? kPageSelectedTint : IM_COL32_WHITE);
      else
        list.AddRectFilled(min, max, selected ? kPageSelectedTint : IM_COL32_WHITE);
      list.AddRect(ImVec2(min.x - 0.25f, min.y - 0.25f), ImVec2(max.x + 0.25f, max.y + 0.25f), kPageBorder, 0,
                   0, 0.5f);
      if (page.parent) {
        for (const Shared<Spread>& parent : doc.parents) {
          if (parent->id != *page.parent) continue;
          const std::string prefix = parent->parent ? parent->parent->prefix : std::string();
          const VerbatimTexts verbatim;
          const ui::GalleyRef g = widget::label_galley(prefix, 9.5f, "semibold", IM_COL32_BLACK);
          const float bw = g->size().x + 2;
          const float bx = page.side == PageSide::Left ? min.x : max.x - bw;
          list.AddRectFilled(ImVec2(bx, min.y), ImVec2(bx + bw, min.y + 10), IM_COL32_WHITE);
          if (!prefix.empty()) widget::paint_galley_at(list, *g, ImVec2(bx + 1, min.y - 0.5f), 0, 0);
          break;
        }
      }
      const std::string label = document_page_label(app, slot, index);
      page_drag_source(PageDragPayload{PageDragPage{index}}, label);
      if (r.hovered && dragging)
        list.AddRect(ImVec2(min.x - 2.5f, min.y - 2.5f), ImVec2(max.x + 2.5f, max.y + 2.5f), kPageDropOutline,
                     0, 0, 2);
      if (std::optional<PageDragPayload> payload = page_drop_target())
        drop = PendingPageDrop{*payload, index};
      if (r.clicked) {
        const ImGuiIO& io = ImGui::GetIO();
        page_selection_click(selection, doc, index, io.KeyShift, io.KeyCtrl || io.KeySuper, current_page);
        if (editing_parents) {
          (void)run_ui_command(app, "layout.parents.edit", json_object_of({{"on", json::Value(false)}}));
          app.canvas_views.clear();
        }
        go_to_page(app, index);
      }
      if (r.hovered && ImGui::IsMouseClicked(1)) {
        page_selection_secondary_click(selection, doc, index);
        ImGui::OpenPopup("page_menu");
        ui::memory_insert_temp(ctx, ui::global_id("page_menu_target"), std::make_pair(index, s));
      }
      {
        const VerbatimTexts verbatim;
        const ui::GalleyRef g = widget::label_galley(label, 11, "semibold", IM_COL32_WHITE);
        const ImVec2 c((min.x + max.x) / 2, max.y + 11);
        if (selected) {
          const float hw = (std::max(g->size().x, 7.0f) + 7) / 2;
          list.AddRectFilled(ImVec2(c.x - hw, c.y - 6.25f), ImVec2(c.x + hw, c.y + 6.25f), kPageLabelBox);
        }
        widget::paint_galley_at(list, *g, c, 0.5f, 0.5f);
      }
    }
    // A page dropped beside the thumbnails goes between the pages there: the
    // insertion mark shows where.
    if (dragging && !editing_parents) {
      bool hovering = false;
      const std::optional<std::size_t> from =
          page_gap_drop_target(row.min, row.max, ImGui::GetID(("gap" + std::to_string(s)).c_str()), hovering);
      const float x = ImGui::GetIO().MousePos.x;
      std::size_t before = 0;
      while (before < page_centres.size() && page_centres[before] < x) ++before;
      if (hovering) {
        const float mark = page_edges.empty() ? x : page_edges[std::min(before, page_edges.size() - 1)];
        list.AddLine(ImVec2(mark, row.min.y + 6), ImVec2(mark, row.max.y - 14), kPageDropOutline, 2);
      }
      if (from)
        drop = PendingPageDrop{PageDragPage{*from}, page_gap_move_target(*from, spread_first + before)};
    }
    ImGui::SetCursorScreenPos(after_row);
  }
  ui::push_menu_style();
  if (ImGui::BeginPopup("page_menu")) {
    ui::keep_popup_inside_window();
    if (auto target =
            ui::memory_get_temp<std::pair<std::size_t, std::size_t>>(ctx, ui::global_id("page_menu_target")))
      page_context_menu(app, doc, target->first, target->second, selected_page_indices(selection, doc));
    ImGui::EndPopup();
  }
  ui::pop_menu_style();
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PopStyleVar();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
  pages_panel_footer(app, doc, selected_page_indices(selection, doc), current_page);
  ImGui::PopStyleVar();
  store_page_selection(ctx, slot.uid, selection);
  if (drop) apply_page_drop(app, *drop);
}

}  // namespace pm
