#include "fonts/catalogue.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "base/joined_threads.h"
#include "base/log.h"
#include "base/panic.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/embedded_fonts.h"
#include "fonts/font_file.h"
#include "fonts/sfnt.h"
#include "platform/dirs.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

std::span<const CompiledInFont> compiled_in_fonts() {
  static const std::vector<CompiledInFont>* table = [] {
    static constexpr std::pair<std::string_view, std::string_view> names[embedded::kFontFileCount] = {
        // clang-format off
        {"Source Sans 3", "Regular"},  {"Source Sans 3", "Semibold"},    {"Source Sans 3", "Bold"},
        {"Source Sans 3", "Italic"},   {"Source Serif 4", "Regular"},   {"Source Serif 4", "Italic"},
        {"Source Serif 4", "Semibold"}, {"Source Serif 4", "Bold"},     {"Source Serif 4", "Bold Italic"},
        {"Inter", "Regular"},          {"Inter", "Medium"},             {"Inter", "SemiBold"},
        {"JetBrains Mono", "Regular"}, {"Bricolage Grotesque", "96pt ExtraBold"},
        {"Newsreader", "Regular"},     {"Newsreader", "Italic"},        {"Space Mono", "Regular"},
        {"Space Mono", "Bold"}};
    // clang-format on
    auto* t = new std::vector<CompiledInFont>;
    for (std::size_t i = 0; i < embedded::kFontFileCount; ++i) {
      const auto& f = embedded::font_files[i];
      t->push_back({names[i].first, names[i].second, f.begin, std::size_t(f.end - f.begin)});
    }
    return t;
  }();
  return *table;
}

std::vector<fs::path> system_font_folders() { return platform::font_dirs(); }

std::unique_ptr<FontCatalogue> build_font_catalogue(std::vector<fs::path> folders) {
  auto cat = std::make_unique<FontCatalogue>();
  cat->font_folders = std::move(folders);
  // The table of additional (CJK) compiled-in fonts is empty in this build.
  for (const auto& file : compiled_in_fonts()) {
    FontData data = FontData::compiled_in(file.data, file.size);
    for (auto& entry : read_font_faces(data.bytes())) {
      FaceRef face = build_face(data, FaceSource{FaceSourceKind::CompiledIn, {}, 0}, entry.face_index,
                                std::move(entry.family), std::move(entry.style), std::move(entry.variations));
      if (face) cat->loaded_faces.write([&](FaceList& faces) { faces.push_back(std::move(face)); });
    }
  }
  return cat;
}

std::unique_ptr<FontCatalogue> build_font_catalogue() { return build_font_catalogue(system_font_folders()); }

FontCatalogue& font_catalogue() {
  // Never freed: detached threads may use it until the process ends.
  static FontCatalogue* cat = build_font_catalogue().release();
  return *cat;
}

Shared<GlyphOutline> FontCatalogue::glyph_outline(const FaceRef& face, std::uint32_t glyph) {
  std::uint64_t key = (std::uint64_t(face->face_id) << 32) | glyph;
  Shared<GlyphOutline> cached = outline_cache.read([&](const auto& cache) -> Shared<GlyphOutline> {
    if (cache.empty()) return nullptr;
    auto it = cache.find(key);
    return it != cache.end() ? it->second : nullptr;
  });
  if (cached) return cached;
  GlyphOutline els = build_glyph_outline(*face, glyph);
  if (glyph == 0 && els.empty()) els = notdef_box_outline(*face).value_or(GlyphOutline{});
  auto shared = share(std::move(els));
  outline_cache.write([&](auto& cache) {
    if (cache.size() >= 50000) cache.clear();
    cache[key] = shared;
  });
  return shared;
}

FaceRef compiled_in_default_face() {
  static const FaceRef* face = [] {
    const auto& file = compiled_in_fonts()[0];
    FaceRef f = build_face(FontData::compiled_in(file.data, file.size), FaceSource{}, 0, "Source Sans 3",
                           "Regular", {});
    if (!f) panic("the compiled-in Source Sans 3 Regular parses");
    return new FaceRef(std::move(f));
  }();
  return *face;
}

namespace {

void scan_file(const fs::path& path, std::vector<CatalogEntry>& out) {
  auto opened = platform::open_regular_file(path, platform::kLargeFileLimit);
  if (!opened) return;
  std::FILE* f = opened->get();
  std::vector<std::uint32_t> offsets;
  if (auto head = read_file_range(f, 0, 12)) {
    if (sfnt::u32(*head, 0) == font_tag("ttcf")) {
      std::uint32_t n = std::min<std::uint32_t>(sfnt::u32(*head, 8), 256);
      if (auto arr = read_file_range(f, 12, 4ull * n)) {
        for (std::uint32_t i = 0; i < n; ++i) offsets.push_back(sfnt::u32(*arr, 4 * i));
      }
    } else {
      offsets.push_back(0);
    }
  }
  for (auto& facts : catalog_faces_of_file(f, offsets)) {
    out.push_back({std::move(facts.family), std::move(facts.style), path, std::move(facts.localized_family),
                   facts.script_class});
  }
}

}  // namespace

std::uint64_t catalog_system_fonts(FontCatalogue& catalogue) {
  std::vector<CatalogEntry> found;
  std::vector<fs::path> stack = catalogue.font_folders;
  std::set<fs::path> visited;
  while (!stack.empty()) {
    fs::path folder = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::path key = fs::canonical(folder, ec);
    if (ec) key = folder;
    if (!visited.insert(key).second) continue;
    fs::directory_iterator it(folder, ec), end;
    if (ec) continue;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      fs::path p = folder / it->path().filename();
      std::error_code sec;
      auto st = fs::status(p, sec);
      if (!sec && fs::is_directory(st)) {
        stack.push_back(p);
        continue;
      }
      if (!has_font_extension(p)) continue;
      scan_file(p, found);
    }
  }
  std::uint64_t n = found.size();
  log::debug("pressmere_fonts::fontdb", cat("cataloged ", n, " system font faces"));
  catalogue.entries.write([&](std::vector<CatalogEntry>& entries) { entries = std::move(found); });
  return n;
}

void ensure_scanned(FontCatalogue& cat) {
  std::call_once(cat.system_scan, [&] { catalog_system_fonts(cat); });
}

void start_font_scan(FontCatalogue& cat) {
  try {
    // Joined at quit: the scan fills the catalogue the quit frees.
    start_joined_thread(
        [&cat] {
          pthread_setname_np(pthread_self(), "font-scan");
          try {
            ensure_scanned(cat);
          } catch (...) {
            // The scan runs again on the next thread that needs it.
          }
        },
        {});
  } catch (...) {
    // No thread: the first reader runs the scan itself.
  }
}

}  // namespace pm
