#pragma once
// The process-wide font catalogue: the compiled-in faces, the faces loaded on
// demand, the entries of the one-time scan of the system font folders, the
// document-folder font sets, and the caches other lookups keep in it; and the
// font set one document sees. Lookups over it are in folder_fonts.h,
// fallback.h, style_lookup.h and font_lists.h.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/guarded.h"
#include "fonts/face.h"
#include "fonts/glyphs.h"

namespace pm {

struct CatalogEntry {
  std::string family;
  std::string style;
  std::filesystem::path path;
  std::optional<std::string> localized_family;
  FontScriptClass script_class = 0;
};

using FaceList = std::vector<FaceRef>;

struct FontMenuEntry;  // font_lists.h

struct FolderFileCacheEntry {
  std::uint64_t length = 0;
  std::optional<std::filesystem::file_time_type> modified;
  FaceList faces;
};

// The catalogue's tables, each behind its own lock. Locks are taken one at a
// time, except that the fallback memory stays locked while a fallback family
// loads, which locks the entries and the loaded faces; never the reverse.
class FontCatalogue {
 public:
  FontCatalogue() = default;
  FontCatalogue(const FontCatalogue&) = delete;
  FontCatalogue& operator=(const FontCatalogue&) = delete;

  // The folders the system scan walks; set before the catalogue is shared.
  std::vector<std::filesystem::path> font_folders;

  Guarded<FaceList, std::shared_mutex> loaded_faces;
  // Document-folder font sets by id.
  Guarded<std::map<std::uint32_t, Shared<FaceList>>, std::shared_mutex> folder_font_sets;
  // The faces of each document-folder file read, with its length and time.
  Guarded<std::map<std::filesystem::path, FolderFileCacheEntry>> folder_file_cache;
  // Faces at a style's own variation settings, by (base face id, style).
  Guarded<std::map<std::pair<std::uint32_t, std::string>, FaceRef>, std::shared_mutex> variation_faces;
  // Glyph outlines by (face id << 32 | glyph).
  Guarded<std::unordered_map<std::uint64_t, Shared<GlyphOutline>>> outline_cache;
  // The entries of the system scan.
  Guarded<std::vector<CatalogEntry>, std::shared_mutex> entries;

  // What fallback has given up on: characters no face covers, fallback
  // families already looked for, and runs of characters no one face covers
  // (by the face left out, the script list searched and the characters).
  struct FallbackMemory {
    using Run = std::tuple<std::uint32_t, std::uintptr_t, std::vector<std::uint32_t>>;
    std::set<std::uint32_t> missing_chars;
    std::set<std::string> tried_fallback_families;
    std::set<Run> uncovered_runs;
  };
  Guarded<FallbackMemory> fallback_memory;
  // The fallback scan's files in path order, with the Basic Multilingual
  // Plane characters each file read so far maps (a bit each, any face of
  // the file; null until read), so that later scans walk the files in the
  // same order without reading them again. Replaced whole, never changed.
  struct FallbackScan {
    std::uint64_t entries_writes = 0;  // of `entries`, when the paths were taken
    std::vector<std::filesystem::path> paths;
    std::vector<std::shared_ptr<const std::array<std::uint64_t, 1024>>> coverage;
  };
  Guarded<std::shared_ptr<const FallbackScan>> fallback_scan;

  std::once_flag system_scan;

  // Changes whenever the loaded faces or the scan's entries change: lists
  // made from them stay current while it stays the same.
  std::uint64_t generation() const { return loaded_faces.writes() + entries.writes(); }

  // The font menu's sorted family lists (font_lists.h), per folder face list
  // and name language, each with the generation it was made at.
  struct FontMenuMemo {
    Shared<FaceList> folder_faces;
    bool english = false;
    std::uint64_t generation = 0;
    Shared<std::vector<FontMenuEntry>> entries;
  };
  Guarded<std::vector<FontMenuMemo>> font_menu_memo;

  // The cached outline of a glyph; never fails.
  Shared<GlyphOutline> glyph_outline(const FaceRef& face, std::uint32_t glyph);
};

// The fonts one document sees: its folder faces (first), then the catalogue.
struct FontSet {
  FontCatalogue* catalogue = nullptr;
  Shared<FaceList> folder_faces;  // null when the document has none
};

// The process-wide catalogue, built on first use and never freed.
FontCatalogue& font_catalogue();
// A catalogue over the system font folders.
std::unique_ptr<FontCatalogue> build_font_catalogue();
// A catalogue over the given folders (tests and benchmarks use their own).
std::unique_ptr<FontCatalogue> build_font_catalogue(std::vector<std::filesystem::path> folders);
// The system's font folders as the platform names them (platform/dirs.h).
std::vector<std::filesystem::path> system_font_folders();
// Starts the detached "font-scan" thread unless the scan has completed.
void start_font_scan(FontCatalogue& catalogue);
// Runs the system scan once per process; waits while another thread runs it.
void ensure_scanned(FontCatalogue& catalogue);
// Called only through ensure_scanned; returns the number of faces catalogued.
std::uint64_t catalog_system_fonts(FontCatalogue& catalogue);
// Source Sans 3 Regular from the program's own data; the same face each call.
FaceRef compiled_in_default_face();

// The compiled-in font files in table order.
struct CompiledInFont {
  std::string_view family;
  std::string_view style;
  const std::uint8_t* data;
  std::size_t size;
};
std::span<const CompiledInFont> compiled_in_fonts();

}  // namespace pm
