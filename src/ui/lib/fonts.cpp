#include "ui/lib/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/catalogue.h"
#include "fonts/face.h"
#include "fonts/shape.h"
#include "platform/regular_file.h"

namespace pm::ui {

// A face shaped with HarfBuzz (through the font library's shaper) and drawn
// from FreeType bitmaps.
class ShapedFace {
 public:
  FaceRef face;
  FT_Face ft = nullptr;
  std::string name;
};

namespace {

// Pixels per font unit at a text size. As in ImGui's atlas, a size is the
// height from the face's descender to its ascender, not its em: Latin and
// Arabic text of one size then stand equally tall.
float unit_scale(const ShapedFace& face, float size) {
  double height = face.face->ascent + std::abs(face.face->descent);
  if (!(height > 0)) height = face.face->units_per_em;
  return float(double(size) / height);
}

// Sizes (pixels) the atlas families are built at; other sizes scale the
// nearest larger one.
constexpr std::array<float, 4> kAtlasSizes = {11.0f, 13.0f, 16.0f, 22.0f};
constexpr float kDefaultSize = 13.0f;

// The Latin faces' own ranges: Basic Latin to Latin Extended-A (œ, Œ), the
// general punctuation (… — ’ « » come from Latin-1 and there).
const ImWchar kLatinRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0};
// Symbols the Latin faces lack, merged from DejaVu Sans: arrows (→ ⇧), the
// technical signs (⌘ ⌥), geometric shapes (▾ ▸) and dingbats (✓ ✕).
const ImWchar kSymbolRanges[] = {0x2190, 0x21FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2700, 0x27BF, 0};

struct SystemFontFile {
  std::vector<std::uint8_t> bytes;  // empty when the file is missing
};

// The Arabic faces (DejaVu Sans covers Arabic and Hebrew), read once and
// kept for the life of the process: the atlas and FreeType point into them.
const SystemFontFile& system_font(int which) {
  static const std::array<SystemFontFile, 2>* files = [] {
    auto* out = new std::array<SystemFontFile, 2>;
    const char* names[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    const char* folders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                             "/usr/local/share/fonts/"};
    for (int i = 0; i < 2; ++i) {
      for (const char* folder : folders) {
        auto bytes = platform::read_regular_file_bytes(path_from_utf8(std::string(folder) + names[i]),
                                                       platform::kLargeFileLimit);
        if (!bytes || bytes->empty()) continue;
        (*out)[std::size_t(i)].bytes = std::move(*bytes);
        break;
      }
    }
    return out;
  }();
  return (*files)[std::size_t(which)];
}

// Signs no face above holds: the warning sign from DejaVu Sans, the arrows
// to a bar (⤒ ⤓) from DejaVu Serif, the no-entry sign (⛔) from Noto Sans
// Symbols 2. A missing file leaves its sign out.
const ImWchar kWarningSignRange[] = {0x26A0, 0x26A0, 0};
const ImWchar kBarArrowRange[] = {0x2912, 0x2913, 0};
const ImWchar kNoEntryRange[] = {0x26D4, 0x26D4, 0};

const SystemFontFile& sign_font(int which) {
  static const std::array<SystemFontFile, 2>* files = [] {
    auto* out = new std::array<SystemFontFile, 2>;
    const std::array<std::array<const char*, 3>, 2> paths{{
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/dejavu/DejaVuSerif.ttf",
         "/usr/local/share/fonts/DejaVuSerif.ttf"},
        {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
         "/usr/share/fonts/noto/NotoSansSymbols2-Regular.ttf",
         "/usr/local/share/fonts/NotoSansSymbols2-Regular.ttf"},
    }};
    for (std::size_t i = 0; i < paths.size(); ++i)
      for (const char* path : paths[i]) {
        auto bytes = platform::read_regular_file_bytes(path_from_utf8(path), platform::kLargeFileLimit);
        if (!bytes || bytes->empty()) continue;
        (*out)[i].bytes = std::move(*bytes);
        break;
      }
    return out;
  }();
  return (*files)[std::size_t(which)];
}

FT_Library freetype() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return FT_Library(nullptr);
    return l;
  }();
  return lib;
}

// Shaped faces live for the process (FreeType faces are not freed: galleys
// may point at them after a font rebuild).
const ShapedFace* shaped_face(int which) {
  static std::once_flag once;
  static std::array<ShapedFace*, 2> faces{};
  std::call_once(once, [] {
    for (int i = 0; i < 2; ++i) {
      const SystemFontFile& file = system_font(i);
      if (file.bytes.empty() || !freetype()) continue;
      FaceRef face = build_face(FontData::compiled_in(file.bytes.data(), file.bytes.size()), FaceSource{}, 0,
                                "DejaVu Sans", i == 0 ? "Book" : "Bold", {});
      FT_Face ft = nullptr;
      if (!face || FT_New_Memory_Face(freetype(), file.bytes.data(), FT_Long(file.bytes.size()), 0, &ft) != 0)
        continue;
      auto* s = new ShapedFace;
      s->face = std::move(face);
      s->ft = ft;
      s->name = i == 0 ? "arabic" : "arabic-semibold";
      faces[std::size_t(i)] = s;
    }
  });
  return faces[std::size_t(which)];
}

struct GlyphKey {
  const ShapedFace* face;
  std::uint32_t glyph;
  std::uint32_t size_q;  // size in quarter pixels
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    return std::hash<const void*>()(k.face) ^ (std::size_t(k.glyph) * 0x9E3779B97F4A7C15ull) ^
           (std::size_t(k.size_q) << 40);
  }
};
struct GlyphSlot {
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the texture
  ImVec2 offset{0, 0};
};

// The adapter's own glyph texture: a shelf packer over an RGBA buffer.
struct GlyphTexture {
  int width = 1024;
  int height = 512;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(1024 * 512), 0x00FFFFFFu);
  int shelf_x = 1, shelf_y = 1, shelf_h = 0;
  bool dirty = true;
  ImTextureID id = nullptr;
  std::unordered_map<GlyphKey, GlyphSlot, GlyphKeyHash> glyphs;

  void clear() {
    glyphs.clear();
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
    shelf_x = shelf_y = 1;
    shelf_h = 0;
    dirty = true;
  }
  // Room for a w × h bitmap; grows the texture downwards, then starts over
  // when it would pass 4096 rows.
  std::pair<int, int> place(int w, int h) {
    if (shelf_x + w + 1 > width) {
      shelf_y += shelf_h + 1;
      shelf_x = 1;
      shelf_h = 0;
    }
    if (shelf_y + h + 1 > height) {
      if (height >= 4096) {
        clear();
      } else {
        height *= 2;
        pixels.resize(std::size_t(width) * std::size_t(height), 0x00FFFFFFu);
      }
    }
    std::pair<int, int> at{shelf_x, shelf_y};
    shelf_x += w + 1;
    shelf_h = std::max(shelf_h, h);
    dirty = true;
    return at;
  }
};

struct UiFonts {
  std::mutex lock;
  std::optional<std::string> language;
  std::map<std::string, std::vector<ImFont*>, std::less<>> families;  // one font per kAtlasSizes entry
  // Fonts added by name; the atlas points into these bytes while it uses them.
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>, std::less<>> registered;
  GalleyRef token;
  GlyphTexture texture;
};

const ImGuiID kFontsId = global_id("pressmere.ui.fonts");

std::shared_ptr<UiFonts> fonts_of(ImGuiContext& ctx) { return memory_shared<UiFonts>(ctx, kFontsId); }

ImFont* add_atlas_font(ImFontAtlas& atlas, const std::uint8_t* data, std::size_t size, float px) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // compiled-in or kept for the process
  config.OversampleH = 1;
  config.PixelSnapH = false;
  ImFont* font =
      atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data), int(size), px, &config, kLatinRanges);
  const SystemFontFile& symbols = system_font(0);
  if (font && !symbols.bytes.empty()) {
    ImFontConfig merge;
    merge.FontDataOwnedByAtlas = false;
    merge.MergeMode = true;
    merge.OversampleH = 1;
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(symbols.bytes.data()), int(symbols.bytes.size()), px,
                               &merge, kSymbolRanges);
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(symbols.bytes.data()), int(symbols.bytes.size()), px,
                               &merge, kWarningSignRange);
  }
  for (int i = 0; i < 2 && font; ++i) {
    const SystemFontFile& signs = sign_font(i);
    if (signs.bytes.empty()) continue;
    ImFontConfig merge;
    merge.FontDataOwnedByAtlas = false;
    merge.MergeMode = true;
    merge.OversampleH = 1;
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(signs.bytes.data()), int(signs.bytes.size()), px,
                               &merge, i == 0 ? kBarArrowRange : kNoEntryRange);
  }
  return font;
}

// The hinted atlas rounds the body faces' narrow space (a fifth of an em)
// down to a pixel or two at interface sizes, where words then run together
// ("Lesessentiels"): a space is given at least a quarter of an em.
void widen_narrow_spaces(ImFontAtlas& atlas) {
  for (ImFont* font : atlas.Fonts) {
    bool changed = false;
    for (ImWchar c : {ImWchar(' '), ImWchar(0x00A0)}) {
      ImFontGlyph* glyph = const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(c));
      if (glyph == nullptr || glyph->AdvanceX >= 0.25f * font->FontSize) continue;
      glyph->AdvanceX = 0.25f * font->FontSize;
      changed = true;
    }
    if (changed) font->BuildLookupTable();
  }
}

}  // namespace

void setup_ui_fonts(ImGuiContext& ctx, std::string_view language) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&ctx);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;

  std::span<const CompiledInFont> files = compiled_in_fonts();
  struct Family {
    const char* name;
    std::size_t file;  // in the compiled-in table
  };
  // The body face first: the atlas's first font is ImGui's default.
  constexpr Family kFamilies[] = {{"", 0}, {"semibold", 1}, {"mono", 12}};
  std::map<std::string, std::vector<ImFont*>, std::less<>> families;
  ImFont* body_default = nullptr;
  for (const Family& f : kFamilies) {
    std::vector<ImFont*>& sizes = families[f.name];
    for (float px : kAtlasSizes) {
      const CompiledInFont& file = files[f.file];
      ImFont* font = add_atlas_font(atlas, file.data, file.size, px);
      sizes.push_back(font);
      if (f.file == 0 && px == kDefaultSize) body_default = font;
    }
  }
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  decltype(UiFonts::registered) registered;
  {
    std::lock_guard lock(fonts->lock);
    registered = fonts->registered;
  }
  for (const auto& [name, bytes] : registered) {
    std::vector<ImFont*> sizes;
    for (float px : kAtlasSizes) {
      ImFont* font = add_atlas_font(atlas, bytes->data(), bytes->size(), px);
      sizes.push_back(font);
      if (name.empty() && px == kDefaultSize) body_default = font;
    }
    families[name] = std::move(sizes);
  }
  atlas.Build();
  widen_narrow_spaces(atlas);
  ImGui::GetIO().FontDefault = body_default;

  {
    std::lock_guard lock(fonts->lock);
    fonts->families = std::move(families);
    fonts->language = std::string(language);
    fonts->texture.clear();  // glyph sizes follow the fonts
  }
  // A new token: every galley laid out with the old fonts is stale.
  GalleyRef token = ctx_layout_text(ctx, "", TextFormat{});
  {
    std::lock_guard lock(fonts->lock);
    fonts->token = std::move(token);
  }
  ImGui::SetCurrentContext(previous);
}

Result<void> register_ui_font(ImGuiContext& ctx, std::string_view name, std::vector<std::uint8_t> bytes) {
  // A face FreeType cannot open would make the whole atlas fail to build.
  FT_Face probe = nullptr;
  if (bytes.empty() || !freetype() ||
      FT_New_Memory_Face(freetype(), bytes.data(), FT_Long(bytes.size()), 0, &probe) != 0)
    return Err(cat("\"", name, "\" is not a font FreeType can read"));
  FT_Done_Face(probe);
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::shared_ptr<const std::vector<std::uint8_t>> replaced;  // released once the atlas no longer uses it
  std::string language;
  {
    std::lock_guard lock(fonts->lock);
    auto& slot = fonts->registered[std::string(name)];
    replaced = std::move(slot);
    slot = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    language = fonts->language.value_or("fr");
  }
  setup_ui_fonts(ctx, language);
  return {};
}

std::optional<std::string> ui_fonts_language(ImGuiContext& ctx) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  return fonts->language;
}

ResolvedFont resolve_font(ImGuiContext& ctx, std::string_view family, float size) {
  ResolvedFont out;
  out.size = size > 0 && std::isfinite(size) ? size : kDefaultSize;
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  bool shaped = family == "arabic" || family == "arabic-semibold";
  if (shaped && fonts->language) out.shaped = shaped_face(family == "arabic" ? 0 : 1);
  if (family == "proportional" || shaped) family = "";
  auto it = fonts->families.find(family);
  if (it == fonts->families.end()) it = fonts->families.find(std::string_view());
  if (it != fonts->families.end() && it->second.size() == kAtlasSizes.size()) {
    std::size_t pick = kAtlasSizes.size() - 1;
    for (std::size_t i = 0; i < kAtlasSizes.size(); ++i) {
      if (kAtlasSizes[i] >= out.size - 0.01f) {
        pick = i;
        break;
      }
    }
    out.atlas_font = it->second[pick];
  } else {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(&ctx);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (atlas.Fonts.empty()) atlas.AddFontDefault();
    if (!atlas.IsBuilt()) atlas.Build();
    out.atlas_font = atlas.Fonts[0];
    ImGui::SetCurrentContext(previous);
  }
  out.scale = out.size / out.atlas_font->FontSize;
  return out;
}

GalleyRef fonts_token(ImGuiContext& ctx) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  {
    std::lock_guard lock(fonts->lock);
    if (fonts->token) return fonts->token;
  }
  // Fonts never set up: ImGui's default font stands, with a token of its own.
  GalleyRef token = ctx_layout_text(ctx, "", TextFormat{});
  std::lock_guard lock(fonts->lock);
  if (!fonts->token) fonts->token = std::move(token);
  return fonts->token;
}

std::vector<ShapedGlyphPos> shape_run(const ShapedFace& face, std::string_view text, float size,
                                      const std::vector<FontVariation>& /*variations*/) {
  // The Arabic faces are static: the semibold family is a bold face of its
  // own, so a "wght" value changes nothing here.
  std::vector<ShapedGlyph> logical = shape_horizontal(*face.face, text, {}, false, RunContext{});
  float scale = unit_scale(face, size);
  // Logical order to visual: reverse the cluster groups of each right-to-left
  // stretch, keeping each cluster's glyphs in the shaper's order.
  std::vector<ShapedGlyphPos> out;
  out.reserve(logical.size());
  std::size_t i = 0;
  while (i < logical.size()) {
    std::size_t j = i;
    while (j < logical.size() && logical[j].right_to_left == logical[i].right_to_left) ++j;
    std::vector<std::pair<std::size_t, std::size_t>> groups;  // [first, last)
    for (std::size_t k = i; k < j;) {
      std::size_t e = k + 1;
      while (e < j && logical[e].cluster == logical[k].cluster) ++e;
      groups.push_back({k, e});
      k = e;
    }
    if (logical[i].right_to_left) std::reverse(groups.begin(), groups.end());
    for (auto [a, b] : groups) {
      for (std::size_t k = a; k < b; ++k) {
        const ShapedGlyph& g = logical[k];
        out.push_back({g.glyph, std::uint32_t(g.cluster), float(g.x_advance) * scale,
                       float(g.x_offset) * scale, float(g.y_offset) * scale, g.right_to_left != 0});
      }
    }
    i = j;
  }
  return out;
}

std::pair<float, float> shaped_face_metrics(const ShapedFace& face, float size) {
  float scale = unit_scale(face, size);
  return {float(face.face->ascent) * scale, float(std::abs(face.face->descent)) * scale};
}

GlyphQuad glyph_texture_quad(ImGuiContext& ctx, const ShapedFace& face, std::uint32_t glyph, float size) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  GlyphTexture& tex = fonts->texture;
  GlyphKey key{&face, glyph, std::uint32_t(std::lround(std::max(size, 1.0f) * 4))};
  auto it = tex.glyphs.find(key);
  if (it == tex.glyphs.end()) {
    GlyphSlot slot;
    FT_Face ft = face.ft;
    float em = float(key.size_q) / 4.0f * unit_scale(face, 1.0f) * float(face.face->units_per_em);
    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) == 0 &&
        FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      int w = int(bm.width), h = int(bm.rows);
      if (w > 0 && h > 0 && w < tex.width - 2 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        auto [x, y] = tex.place(w, h);
        for (int r = 0; r < h; ++r) {
          const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
          std::uint32_t* dst =
              tex.pixels.data() + std::size_t(y + r) * std::size_t(tex.width) + std::size_t(x);
          for (int c = 0; c < w; ++c) dst[c] = (std::uint32_t(src[c]) << 24) | 0x00FFFFFFu;
        }
        slot = {x, y, w, h, ImVec2(float(ft->glyph->bitmap_left), -float(ft->glyph->bitmap_top))};
      }
    }
    it = tex.glyphs.emplace(key, slot).first;
  }
  const GlyphSlot& s = it->second;
  GlyphQuad q;
  if (s.w == 0) return q;
  q.offset = s.offset;
  q.size = ImVec2(float(s.w), float(s.h));
  q.uv0 = ImVec2(float(s.x) / float(tex.width), float(s.y) / float(tex.height));
  q.uv1 = ImVec2(float(s.x + s.w) / float(tex.width), float(s.y + s.h) / float(tex.height));
  return q;
}

ImTextureID glyph_texture_id(ImGuiContext& ctx) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  return fonts->texture.id;
}

void set_glyph_texture_id(ImGuiContext& ctx, ImTextureID id) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  fonts->texture.id = id;
  fonts->texture.dirty = true;
}

GlyphTextureView take_glyph_texture_update(ImGuiContext& ctx) {
  std::shared_ptr<UiFonts> fonts = fonts_of(ctx);
  std::lock_guard lock(fonts->lock);
  GlyphTexture& tex = fonts->texture;
  if (!tex.dirty) return {};
  tex.dirty = false;
  return {tex.pixels.data(), tex.width, tex.height};
}

}  // namespace pm::ui
