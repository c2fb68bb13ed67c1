#include "ui/shared/font_family_list.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "fonts/face.h"
#include "fonts/folder_fonts.h"
#include "fonts/text.h"
#include "render/glyph_preview.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/palette.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/panel_lists.h"
#include "ui/widgets/font_search_row.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

// A whole number of pixels from a scaled size: negative gives 0, beyond the
// 32-bit range its largest value.
std::uint32_t family_menu_whole_pixels(double v) {
  if (!(v > 0)) return 0;
  if (v >= double(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

float family_menu_pixel_scale() {
  const float s = ImGui::GetIO().DisplayFramebufferScale.x;
  return s > 0 ? s : 1;
}

// The favourite mark: ten vertices alternating the outer radius and 0.42 of
// it, the first straight above the centre, clockwise.
void family_menu_star(ImDrawList& list, ImVec2 centre, float radius, bool filled, ImU32 color) {
  std::array<ImVec2, 10> v;
  for (int i = 0; i < 10; ++i) {
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const float r = i % 2 == 0 ? radius : radius * 0.42f;
    v[std::size_t(i)] = ImVec2(centre.x + r * float(std::cos(a)), centre.y + r * float(std::sin(a)));
  }
  if (!filled) {
    if ((color & IM_COL32_A_MASK) != 0) list.AddPolyline(v.data(), 10, color, ImDrawFlags_Closed, 1);
    return;
  }
  const std::array<ImVec2, 5> inner{v[1], v[3], v[5], v[7], v[9]};
  list.AddConvexPolyFilled(inner.data(), 5, color);
  for (std::size_t i = 0; i < 10; i += 2) list.AddTriangleFilled(v[(i + 9) % 10], v[i], v[i + 1], color);
}

// A texture the menu made, kept in the toolkit's memory under its key.
struct FamilyPreviewSlot {
  std::unique_ptr<CanvasTexture> texture;
  bool tried = false;  // rendered once already (even when no texture came of it)
};

ImGuiID family_preview_key(const FontFamilyEntry& entry, std::uint32_t font_set, std::uint32_t scale,
                           ImU32 color) {
  std::string key = "font_preview";
  key += '\x1f';
  key += entry.family;
  key += '\x1f';
  key += entry.localized_family.value_or("");
  key += '\x1f';
  key += std::to_string(entry.script_class);
  key += '\x1f';
  key += std::to_string(font_set);
  key += '\x1f';
  key += std::to_string(scale);
  key += '\x1f';
  key += std::to_string(color);
  return ui::global_id(key);
}

// The palette row of the current-item fill (#6B0A52 in the dark colours).
constexpr std::size_t kFamilyMenuCurrentSlot = 15;

ImU32 family_menu_palette_color(const std::optional<UiPalette>& p, std::size_t slot, ImU32 fallback) {
  return p ? ui::palette_color(*p, slot) : fallback;
}

// A style name's width: below 0 narrower than normal, above 0 wider.
int style_width_class(std::string_view style) {
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"ultracondensed", -3}, {"extracondensed", -2},
      {"semicondensed", -1},  {"condensed", -2},
      {"compressed", -2},     {"narrow", -2},
      {"semiexpanded", 1},    {"expanded", 2},
      {"extended", 2},        {"wide", 2}};
  const std::string key = style_key(style);
  for (auto [word, width] : kWords)
    if (key.find(word) != std::string::npos) return width;
  return 0;
}

}  // namespace

FontSet active_font_set(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  const Document* doc = active ? app.engine.docs[*active].document.get() : nullptr;
  return font_set_for_id(font_catalogue(), doc ? doc->font_set_id : 0);
}

Shared<std::vector<FontFamilyEntry>> font_family_entries(const UiApp& app) {
  return sorted_font_menu_entries(active_font_set(app), app.engine.prefs.showFontNamesInEnglish);
}

std::string style_for_family_change(std::span<const std::string> styles, std::string_view current) {
  const auto has = [&](std::string_view style) {
    return !style.empty() && std::find(styles.begin(), styles.end(), style) != styles.end();
  };
  if (has(current)) return std::string(current);
  // "Bold Italic" in a family without it: its weight, else its slant.
  for (std::string_view slant : {" Italic", " Oblique"})
    if (current.ends_with(slant)) {
      const std::string_view weight = current.substr(0, current.size() - slant.size());
      if (has(weight)) return std::string(weight);
      if (has(slant.substr(1))) return std::string(slant.substr(1));
    }
  // Else Regular when the family has it; only a family without one gets
  // the style nearest in slope, width and weight ("Regular" finds "Book"),
  // never simply the family's lightest.
  if (has("Regular")) return "Regular";
  const bool italic = style_is_italic(current);
  const int width = style_width_class(current);
  const float weight = style_weight(current);
  const std::string* best = nullptr;
  float best_score = 0;
  for (const std::string& style : styles) {
    const float score = (style_is_italic(style) != italic ? 10000.0f : 0.0f) +
                        1000.0f * float(std::abs(style_width_class(style) - width)) +
                        std::fabs(style_weight(style) - weight);
    if (!best || score < best_score) {
      best = &style;
      best_score = score;
    }
  }
  return best ? *best : std::string();
}

std::string starting_style_of_family(const FontSet& set, std::string_view family, std::string_view current) {
  return style_for_family_change(family_styles(set, family), current);
}

std::string_view font_family_display_name(const FontFamilyEntry& entry, bool show_english) {
  return show_english || !entry.localized_family ? std::string_view(entry.family)
                                                 : std::string_view(*entry.localized_family);
}

std::optional<std::string> font_family_list_ui(const UiApp& app, std::span<const FontFamilyEntry> entries,
                                               std::string_view current) {
  const bool english = app.engine.prefs.showFontNamesInEnglish;
  const VerbatimTexts verbatim;  // font names are the fonts' own
  std::optional<std::string> clicked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FontFamilyEntry& e = entries[i];
    if (i > 0 && e.script_class != entries[i - 1].script_class) ImGui::Separator();
    const std::string_view shown = font_family_display_name(e, english);
    ImGui::PushID(static_cast<int>(i));
    const ui::Response r = ui::selectable(shown, e.family == current);
    ImGui::PopID();
    if (shown != e.family) ui::hover_text(e.family);
    if (r.clicked) clicked = e.family;
  }
  return clicked;
}

void pick_font_family(const UiApp& app, const FontFamilyListState& state, std::optional<std::string>& slot) {
  if (std::optional<std::string> family = font_family_list_ui(app, *state.entries, state.current)) {
    slot = std::move(family);
    ImGui::CloseCurrentPopup();
  }
}

FontFamilyMenuColors font_family_menu_colors() {
  const std::optional<UiPalette> p = ui::ui_palette(*ImGui::GetCurrentContext());
  FontFamilyMenuColors c;
  c.text = family_menu_palette_color(p, palette_slot::text, c.text);
  c.star = family_menu_palette_color(p, palette_slot::text_muted, c.star);
  c.star_favourite = family_menu_palette_color(p, palette_slot::accent, c.star_favourite);
  c.hover = family_menu_palette_color(p, palette_slot::hover_fill, c.hover);
  c.current = family_menu_palette_color(p, kFamilyMenuCurrentSlot, c.current);
  return c;
}

CanvasTexture* font_family_preview(const FontFamilyMenu& menu, const FontFamilyEntry& entry) {
  if (!menu.make_texture) return nullptr;
  const double s = family_menu_pixel_scale();
  const ImGuiID key =
      family_preview_key(entry, menu.font_set_number, family_menu_whole_pixels(100 * s), menu.colors.text);
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const std::shared_ptr<FamilyPreviewSlot> slot = ui::memory_shared<FamilyPreviewSlot>(ctx, key);
  if (!slot->tried) {
    slot->tried = true;
    // ImU32 is ABGR, the sample's colour red in the low byte: the same order.
    const Pixmap image = render_font_sample(menu.fonts, entry.family, "Regular", "Sample",
                                            family_menu_whole_pixels(18 * s), menu.colors.text);
    if (image.width > 0 && image.height > 0)
      slot->texture = menu.make_texture(image.pixels.data(), image.width, image.height);
  }
  return slot->texture.get();
}

void font_family_menu_list(const FontFamilyMenu& menu) {
  ImGui::Dummy(ImVec2(300, 0));
  font_menu_search_row(menu.search, menu.favourites_only, french_interface() ? "fr" : "");

  const std::string needle = fonttext::lower(menu.search);
  const std::vector<std::reference_wrapper<const FontFamilyEntry>> shown =
      filter_font_families(menu.entries, needle, menu.favourites_only, menu.favourites);
  const float s = family_menu_pixel_scale();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const VerbatimTexts verbatim;  // font names are the fonts' own
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const FontFamilyEntry& e = shown[i].get();
    if (i > 0 && e.script_class != shown[i - 1].get().script_class) ImGui::Separator();
    const std::string_view name = font_family_display_name(e, menu.show_english);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect row(pos, ImVec2(pos.x + widget::available_width(), pos.y + 24));
    ImGui::ItemSize(row.GetSize());
    // Rows scrolled away take their space and nothing else, so their
    // previews are not rendered.
    if (!ImGui::IsRectVisible(row.Min, row.Max)) continue;

    ImGui::PushID(e.family.c_str());
    // The star first, so that it takes its own clicks before the row does.
    const ImRect star_area(ImVec2(row.Min.x + 2, row.Min.y + 4), ImVec2(row.Min.x + 18, row.Min.y + 20));
    const ui::Response star = widget::interact(star_area, widget::auto_id("fav"), true);
    const ui::Response r = widget::interact(row, widget::auto_id("row"), true);
    ImGui::PopID();
    if (name != e.family && r.hovered) ui::show_tooltip(e.family);

    if (e.family == menu.current)
      list.AddRectFilled(row.Min, row.Max, menu.colors.current);
    else if (ImGui::IsMouseHoveringRect(row.Min, row.Max) && ImGui::IsWindowHovered())
      list.AddRectFilled(row.Min, row.Max, menu.colors.hover);

    const auto fav = std::find(menu.favourites.begin(), menu.favourites.end(), e.family);
    const bool favourite = fav != menu.favourites.end();
    family_menu_star(list, star_area.GetCenter(), 6.5f, favourite,
                     favourite ? menu.colors.star_favourite : menu.colors.star);
    if (star.clicked) {
      if (favourite)
        std::erase(menu.favourites, e.family);
      else
        menu.favourites.push_back(e.family);
      menu.favourites_changed = true;
    }

    ui::GalleyRef label = widget::plain_galley(name, 12, menu.colors.text);
    widget::paint_galley_at(list, *label, ImVec2(row.Min.x + 22, row.Min.y + 12), 0, 0.5f);

    if (CanvasTexture* preview = font_family_preview(menu, e)) {
      const ImVec2 size(float(preview->width()) / s, float(preview->height()) / s);
      const ImVec2 min(row.Max.x - 4 - size.x, row.Min.y + 12 - size.y / 2);
      list.AddImage(preview->id(), min, ImVec2(min.x + size.x, min.y + size.y));
    }

    if (r.clicked) {
      menu.result = e.family;
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace pm
