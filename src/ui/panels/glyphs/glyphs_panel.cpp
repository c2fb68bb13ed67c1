#include "ui/panels/glyphs/glyphs_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/strings.h"
#include "base/utf8.h"
#include "engine/engine.h"
#include "fonts/font_lists.h"
#include "fonts/glyphs.h"
#include "fonts/style_lookup.h"
#include "render/glyph_preview.h"
#include "ui/app_state.h"
#include "ui/i18n/translate.h"
#include "ui/lib/canvas_texture.h"
#include "ui/lib/palette.h"
#include "ui/lib/text_layout.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/control_strip.h"
#include "ui/shared/decimal_text.h"
#include "ui/shared/font_family_list.h"
#include "ui/widgets/widget_core.h"

namespace pm {

namespace {

struct GlyphGridTile {
  std::uint32_t rows = 0;
  std::unique_ptr<CanvasTexture> texture;
};

struct GlyphGridImage {
  bool made = false;
  std::vector<GlyphGridTile> tiles;
};

ImU32 glyph_col(const Rgba8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

void glyph_font_row(UiApp& app, GlyphsPanelState& state) {
  const Shared<std::vector<FontFamilyEntry>> entries = font_family_entries(app);
  std::string shown = state.family;
  for (const FontFamilyEntry& e : *entries)
    if (e.family == state.family)
      shown = std::string(font_family_display_name(e, app.engine.prefs.showFontNamesInEnglish));
  ImGui::SetNextItemWidth(140);
  if (ImGui::BeginCombo("##glyph_family", shown.c_str(), ImGuiComboFlags_HeightLarge)) {
    if (std::optional<std::string> picked = font_family_list_ui(app, *entries, state.family)) {
      state.family = *picked;
      const std::vector<std::string> styles = family_styles(active_font_set(app), state.family);
      state.style = styles.empty() ? "Regular" : styles.front();
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80);
  if (ImGui::BeginCombo("##glyph_style", state.style.c_str())) {
    const VerbatimTexts verbatim;
    for (const std::string& s : family_styles(active_font_set(app), state.family))
      if (ui::selectable(s, s == state.style).clicked) state.style = s;
    ImGui::EndCombo();
  }
}

void glyph_recent_row(const UiApp& app, ImU32 heading, const std::vector<char32_t>& recent,
                      std::optional<char32_t>& picked) {
  ui::TextFormat format;
  format.size = 10.5f;
  format.color = heading;
  ui::galley_label(
      *ui::ctx_layout_text(*ImGui::GetCurrentContext(), localize_text(app.french, "Recently Used"), format),
      "glyph_recent");
  const VerbatimTexts verbatim;
  const float right = ImGui::GetContentRegionAvail().x;
  float x = 0;
  for (char32_t c : recent) {
    if (x > 0 && x + 30 <= right)
      ImGui::SameLine();
    else
      x = 0;
    x += 30;
    if (ui::small_button(cat(utf8::encode(c), "##recent", std::to_string(std::uint32_t(c)))).clicked)
      picked = c;
    ui::hover_text(glyph_code_label(c));
  }
}

void glyph_grid_cells(std::uint32_t columns, std::uint32_t rows, const GlyphGridImage& image,
                      ImU32 background, ImU32 line, ImU32 hover, const std::vector<char32_t>& chars,
                      std::optional<char32_t>& picked) {
  const ImVec2 size(float(columns) * kGlyphCell, float(rows) * kGlyphCell);
  const ui::Response r = widget::allocate(size, widget::auto_id("glyph_grid"), true);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(r.min, r.max, background);
  float top = r.min.y;
  for (const GlyphGridTile& tile : image.tiles) {
    const float bottom = top + float(tile.rows) * kGlyphCell;
    if (tile.texture) list.AddImage(tile.texture->id(), ImVec2(r.min.x, top), ImVec2(r.max.x, bottom));
    top = bottom;
  }
  for (std::uint32_t i = 1; i < columns; ++i)
    list.AddLine(ImVec2(r.min.x + float(i) * kGlyphCell, r.min.y),
                 ImVec2(r.min.x + float(i) * kGlyphCell, r.max.y), line, 1);
  for (std::uint32_t i = 1; i < rows; ++i)
    list.AddLine(ImVec2(r.min.x, r.min.y + float(i) * kGlyphCell),
                 ImVec2(r.max.x, r.min.y + float(i) * kGlyphCell), line, 1);
  if (!r.hovered) return;
  const ImVec2 p = ImGui::GetIO().MousePos;
  const std::optional<std::size_t> index = glyph_cell_at(columns, chars.size(), p.x - r.min.x, p.y - r.min.y);
  if (!index) return;
  const float cx = r.min.x + float(*index % columns) * kGlyphCell;
  const float cy = r.min.y + float(*index / columns) * kGlyphCell;
  list.AddRect(ImVec2(cx, cy), ImVec2(cx + kGlyphCell, cy + kGlyphCell), hover, 0, 0, 1.5f);
  ui::show_tooltip(glyph_code_label(chars[*index]));
  if (r.clicked) picked = chars[*index];
}

}  // namespace

std::string glyph_code_label(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::optional<char32_t> glyph_search_code(std::string_view search) {
  const std::string_view text = trim_unicode_space(search);
  if (text.size() <= 1 || !(text.starts_with("U+") || text.starts_with("u+"))) return std::nullopt;
  std::string_view hex = text.substr(2);
  if (hex.starts_with('+')) hex.remove_prefix(1);
  if (hex.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : hex) {
    int digit = -1;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + std::uint64_t(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<char32_t>(value);
}

bool glyph_matches_search(std::optional<char32_t> code, std::string_view search, char32_t c) {
  if (code && *code == c) return true;
  const std::string_view text = trim_unicode_space(search);
  if (text.find(utf8::encode(c)) != std::string_view::npos) return true;
  std::string upper(text);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return glyph_code_label(c).substr(2).find(upper) != std::string::npos;
}

std::vector<char32_t> shown_glyphs(std::vector<char32_t> characters, std::string_view search) {
  std::erase_if(characters, [](char32_t c) { return c < 32 || (c >= 127 && c <= 159); });
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  const std::string_view text = trim_unicode_space(search);
  if (!text.empty()) {
    const std::optional<char32_t> code = glyph_search_code(text);
    std::erase_if(characters, [&](char32_t c) { return !glyph_matches_search(code, text, c); });
  }
  if (characters.size() > kMaxShownGlyphs) characters.resize(kMaxShownGlyphs);
  return characters;
}

void push_recent_glyph(std::vector<char32_t>& recent, char32_t c) {
  std::erase(recent, c);
  recent.insert(recent.begin(), c);
  if (recent.size() > 12) recent.resize(12);
}

std::uint32_t glyph_columns(float width) {
  const float n = std::floor(width / kGlyphCell);
  return n >= 1 ? static_cast<std::uint32_t>(std::min(n, 10000.0f)) : 1u;
}

std::optional<std::size_t> glyph_cell_at(std::uint32_t columns, std::size_t count, float x, float y) {
  if (columns == 0) return std::nullopt;
  const std::size_t column =
      std::min<std::size_t>(std::size_t(std::max(0.0f, std::floor(x / kGlyphCell))), columns - 1);
  const std::size_t row = std::size_t(std::max(0.0f, std::floor(y / kGlyphCell)));
  const std::size_t index = row * columns + column;
  if (index >= count) return std::nullopt;
  return index;
}

std::vector<std::uint32_t> glyph_tile_rows(std::uint32_t rows, std::uint32_t cell) {
  const std::uint32_t per_tile =
      std::max<std::uint32_t>(1, kGlyphTileMaxPixels / std::max<std::uint32_t>(cell, 1));
  std::vector<std::uint32_t> tiles;
  for (std::uint32_t done = 0; done < rows; done += per_tile)
    tiles.push_back(std::min(per_tile, rows - done));
  return tiles;
}

std::vector<Pixmap> glyph_grid_tiles(const FontSet& fonts, std::string_view family, std::string_view style,
                                     const std::vector<char32_t>& shown, std::uint32_t columns,
                                     std::uint32_t cell, std::uint32_t color) {
  const std::uint32_t rows = std::uint32_t((shown.size() + columns - 1) / columns);
  std::vector<Pixmap> tiles;
  std::size_t first = 0;
  for (std::uint32_t tile_rows : glyph_tile_rows(rows, cell)) {
    const std::size_t last = std::min(shown.size(), first + std::size_t(tile_rows) * columns);
    const std::vector<char32_t> part(shown.begin() + std::ptrdiff_t(first),
                                     shown.begin() + std::ptrdiff_t(last));
    tiles.push_back(render_glyph_preview(fonts, family, style, part, columns, cell, color));
    first = last;
  }
  return tiles;
}

std::string glyphs_footer(bool french, std::size_t count) {
  std::string text(localize_text(french, "{count} glyphs \u2014 click to insert at the text cursor"));
  const std::string n = std::to_string(count);
  for (std::size_t at = text.find("{count}"); at != std::string::npos;
       at = text.find("{count}", at + n.size()))
    text.replace(at, 7, n);
  return text;
}

void show_glyphs_panel(UiApp& app) {
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  const UiPalette palette = ui::ui_palette(ctx).value_or(palette_for_theme(UiTheme::Dark));
  auto stored = ui::memory_shared<GlyphsPanelState>(ctx, ui::global_id("glyphs_panel"));
  GlyphsPanelState& state = *stored;
  if (state.family.empty()) {
    state.family = "Source Serif 4";
    state.style = "Regular";
    if (std::optional<json::Value> attrs = selection_text_attrs(app))
      if (const json::Value* chars = attrs->find("chars"); chars && chars->is_object()) {
        if (const json::Value* f = chars->find("fontFamily"); f && f->is_string())
          state.family = f->as_string();
        if (const json::Value* s = chars->find("fontStyle"); s && s->is_string())
          state.style = s->as_string();
      }
  }
  const FontSet fonts = active_font_set(app);
  glyph_font_row(app, state);
  ImGui::SetNextItemWidth(std::max(1.0f, ImGui::GetContentRegionAvail().x));
  const std::string hint(localize_text(app.french, "Search: character or U+code"));
  ImGui::InputTextWithHint("##glyph_search", hint.c_str(), &state.search);

  std::vector<char32_t> characters;
  if (FaceRef face = face_or_fallback(fonts, state.family, state.style))
    for (const auto& [c, glyph] : face_char_map(*face)) characters.push_back(c);
  const std::vector<char32_t> shown = shown_glyphs(std::move(characters), state.search);

  std::optional<char32_t> picked;
  if (!state.recent.empty()) glyph_recent_row(app, glyph_col(palette[8]), state.recent, picked);

  const std::uint32_t columns = glyph_columns(ImGui::GetContentRegionAvail().x);
  const std::uint32_t rows = std::uint32_t((shown.size() + columns - 1) / columns);
  const float scale =
      ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
  const std::uint32_t cell = std::max<std::uint32_t>(1, std::uint32_t(std::lround(kGlyphCell * scale)));
  const Rgba8 ink = palette[7];
  const std::uint32_t color = std::uint32_t(ink.r) | std::uint32_t(ink.g) << 8 | std::uint32_t(ink.b) << 16 |
                              std::uint32_t(ink.a) << 24;
  ImGuiID key = ui::global_id("glyph_grid");
  for (std::string_view part :
       {std::string_view(state.family), std::string_view(state.style), trim_unicode_space(state.search)})
    key = ui::ahash_str_seeded(key, part);
  key = ui::ahash_str_seeded(key, cat(std::to_string(columns), "/", std::to_string(cell), "/",
                                      std::to_string(color), "/", std::to_string(shown.size())));
  auto image = ui::memory_shared<GlyphGridImage>(ctx, key);
  if (!image->made) {
    const CanvasTextureFactory make = canvas_texture_factory(app);
    const std::vector<std::uint32_t> tile_rows = glyph_tile_rows(rows, cell);
    std::vector<Pixmap> pixels;
    if (make) pixels = glyph_grid_tiles(fonts, state.family, state.style, shown, columns, cell, color);
    for (std::size_t i = 0; i < tile_rows.size(); ++i) {
      GlyphGridTile tile{tile_rows[i], nullptr};
      if (i < pixels.size() && pixels[i].width && pixels[i].height)
        tile.texture = make(pixels[i].pixels.data(), pixels[i].width, pixels[i].height);
      image->tiles.push_back(std::move(tile));
    }
    image->made = true;
  }
  ImGui::BeginChild("glyph_scroll", ImVec2(0, -ImGui::GetTextLineHeightWithSpacing() - 4));
  glyph_grid_cells(columns, rows, *image, glyph_col(palette[3]), glyph_col(palette[21]),
                   glyph_col(palette[13]), shown, picked);
  ImGui::EndChild();

  if (picked) {
    json::Object args;
    args.insert_or_assign("text", json::Value(utf8::encode(*picked)));
    args.insert_or_assign("raw", json::Value(true));
    CommandResult r = run_ui_command(app, "text.insert", json::Value(std::move(args)));
    if (!r) {
      set_status_message(app, cat("Glyphs: ", r.error().message));
    } else {
      push_recent_glyph(state.recent, *picked);
      // A glyph at a character kept for marks goes in as U+FFFD, said.
      if (const std::string warnings = said_warnings(app, *r); !warnings.empty())
        set_status_message(app, warnings);
    }
  }
  ui::TextFormat footer;
  footer.size = 10.5f;
  footer.color = glyph_col(palette[8]);
  ui::galley_label(*ui::ctx_layout_text(ctx, glyphs_footer(app.french, shown.size()), footer),
                   "glyph_footer");
}

}  // namespace pm
