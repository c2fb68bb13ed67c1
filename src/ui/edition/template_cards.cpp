#include "ui/edition/template_cards.h"

#include <imgui.h>

#include <algorithm>
#include <memory>

#include "engine/engine.h"
#include "render/page_renderer.h"
#include "ui/app_state.h"
#include "ui/edition/edition_fields.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/palette.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

std::uint64_t g_thumbnails_rendered = 0;

// One template's thumbnail in one language; `made` once it rendered (the
// texture stays empty without a texture maker, as in tests).
struct TemplateThumb {
  bool made = false;
  std::uint32_t width = 0, height = 0;
  std::unique_ptr<CanvasTexture> texture;
};

const TemplateThumb* template_thumbnail(UiApp& app, const PrintableTemplate& t) {
  const std::string lang = app.state.language;
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const ImGuiID id = ui::ahash_str_seeded(ui::ahash_str_seeded(ui::global_id("kv-template-thumb"), t.key),
                                          lang.empty() ? "-" : lang);
  std::shared_ptr<TemplateThumb> thumb = ui::memory_shared<TemplateThumb>(ctx, id);
  if (thumb->made) return thumb.get();
  TemplateOverrides overrides;
  overrides.lang = lang;
  overrides.layout = true;
  Result<Document> doc = build_template_document(t.key, overrides);
  if (!doc) return nullptr;
  double w = 1, h = 1;
  if (!doc->spreads.empty() && !doc->spreads.front()->pages.empty()) {
    const Page& page = doc->spreads.front()->pages.front();
    w = std::max(1.0, page.width);
    h = std::max(1.0, page.height);
  }
  PageRenderer renderer = page_renderer_new();
  if (!app.engine.cache) return nullptr;
  std::optional<Pixmap> image = render_page_pixmap(renderer, *doc, *app.engine.cache, 0,
                                                   220.0 / std::max(w, h), false, RenderOptions{});
  if (!image || image->pixels.size() != std::size_t(image->width) * image->height * 4) return nullptr;
  ++g_thumbnails_rendered;
  unpremultiply_pixels(image->pixels.data(), std::size_t(image->width) * image->height);
  if (CanvasTextureFactory make = canvas_texture_factory(app))
    thumb->texture = make(image->pixels.data(), image->width, image->height);
  thumb->width = image->width;
  thumb->height = image->height;
  thumb->made = true;
  return thumb.get();
}

ImU32 card_color(std::uint32_t rgb) {
  return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255);
}

}  // namespace

std::string template_card_details(const PrintableTemplate& t, bool french) {
  const std::string_view word = t.pages == 1 ? "page" : "pages";
  return format_display_number(t.width, french) + " \u00d7 " + format_display_number(t.height, french) +
         " mm \u00b7 " + std::to_string(t.pages) + " " + std::string(localize_text(french, word));
}

std::uint64_t template_thumbnails_rendered() { return g_thumbnails_rendered; }

TemplateCardClicks template_card(UiApp& app, const PrintableTemplate& t, bool selected, float width,
                                 float height) {
  const ui::Response r = widget::allocate(ImVec2(width, height), widget::auto_id(t.key), true);
  // The layout's allocation senses single clicks only.
  TemplateCardClicks clicks{r.clicked, r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)};
  if (!ImGui::IsItemVisible()) return clicks;
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 accent = card_color(0xFF00BA);
  const ImU32 fill = selected    ? card_color(0x6B0A52)
                     : r.hovered ? card_color(0x252D31)
                                 : card_color(0x12171A);
  ui::painter_add_rect(list, r.min, r.max, 6, fill);
  if (selected) ui::painter_add_rect(list, r.min, r.max, 6, 0, accent, 1.5f);

  if (const TemplateThumb* thumb = template_thumbnail(app, t); thumb && thumb->width && thumb->height) {
    const ImVec2 a(r.min.x + 10, r.min.y + 10), b(r.max.x - 10, r.max.y - 42);
    const float scale = std::min((b.x - a.x) / float(thumb->width), (b.y - a.y) / float(thumb->height));
    const float w = float(thumb->width) * scale, h = float(thumb->height) * scale;
    const ImVec2 lo(a.x + ((b.x - a.x) - w) / 2, a.y + ((b.y - a.y) - h) / 2), hi(lo.x + w, lo.y + h);
    ui::painter_add_rect(list, ImVec2(lo.x + 2, lo.y + 3), ImVec2(hi.x + 2, hi.y + 3), 0,
                         IM_COL32(0, 0, 0, 90));
    if (thumb->texture)
      list.AddImage(thumb->texture->id(), lo, hi);
    else
      ui::painter_add_rect(list, lo, hi, 0, IM_COL32(255, 255, 255, 255));
    ui::painter_add_rect(list, lo, hi, 0, 0, IM_COL32(0, 0, 0, 60), 0.5f);
  }

  const float cx = (r.min.x + r.max.x) / 2;
  const std::string_view name = localize_text(app.french, t.name);
  ui::TextFormat name_format;
  name_format.family = "semibold";
  name_format.size = 12.5f;
  name_format.color = IM_COL32(255, 255, 255, 255);
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  widget::paint_galley_at(list, *ui::ctx_layout_text(ctx, name, name_format), ImVec2(cx, r.max.y - 28), 0.5f,
                          0.5f);
  ui::TextFormat detail_format;
  detail_format.size = 10.5f;
  detail_format.color = card_color(0x9AA3A5);
  widget::paint_galley_at(list,
                          *ui::ctx_layout_text(ctx, template_card_details(t, app.french), detail_format),
                          ImVec2(cx, r.max.y - 12), 0.5f, 0.5f);
  return clicks;
}

}  // namespace pm
