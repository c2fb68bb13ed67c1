#pragma once
// The process-wide font catalogue: the compiled-in faces, the faces loaded on
// demand, the entries of the one-time scan of the system font folders, the
// document-folder font sets, and the caches other lookups keep in it. Also
// the font set one document sees, family and style lookup, fallback faces
// for characters, the font lists of the interface and a few face queries.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct FolderFileCacheEntry {
  std::uint64_t length = 0;
  std::optional<std::filesystem::file_time_type> modified;
  FaceList faces;
};

class FontCatalogue {
 public:
  FontCatalogue() = default;
  FontCatalogue(const FontCatalogue&) = delete;
  FontCatalogue& operator=(const FontCatalogue&) = delete;

  std::vector<std::filesystem::path> font_folders;

  mutable std::shared_mutex loaded_faces_lock;
  FaceList loaded_faces;

  mutable std::shared_mutex folder_font_sets_lock;
  std::map<std::uint32_t, Shared<FaceList>> folder_font_sets;

  mutable std::mutex folder_file_cache_lock;
  std::map<std::filesystem::path, FolderFileCacheEntry> folder_file_cache;

  mutable std::shared_mutex variation_faces_lock;
  std::map<std::pair<std::uint32_t, std::string>, FaceRef> variation_faces;

  struct OutlineKeyHash {
    std::size_t operator()(std::uint64_t k) const { return std::hash<std::uint64_t>()(k); }
  };
  mutable std::mutex outline_cache_lock;
  std::unordered_map<std::uint64_t, Shared<GlyphOutline>, OutlineKeyHash> outline_cache;

  mutable std::shared_mutex entries_lock;
  std::vector<CatalogEntry> entries;

  // The fallback lock guards both sets.
  mutable std::mutex fallback_lock;
  std::set<std::uint32_t> missing_chars;
  std::set<std::string> tried_fallback_families;

  std::once_flag system_scan;

  // The cached outline of a glyph; never fails.
  Shared<GlyphOutline> glyph_outline(const FaceRef& face, std::uint32_t glyph);
};

// --- the catalogue -----------------------------------------------------------

// The process-wide catalogue, built on first use and never freed.
FontCatalogue& font_catalogue();
// A catalogue over the system font folders.
std::unique_ptr<FontCatalogue> build_font_catalogue();
// A catalogue over the given folders (tests and benchmarks use their own).
std::unique_ptr<FontCatalogue> build_font_catalogue(std::vector<std::filesystem::path> folders);
// The Windows font folders; where the Windows one does not exist, also the
// font folders of Linux desktops.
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

// --- document-folder fonts and font sets --------------------------------------

// The fonts one document sees: its folder faces (first), then the catalogue.
struct FontSet {
  FontCatalogue* catalogue = nullptr;
  Shared<FaceList> folder_faces;  // null when the document has none
};

struct FolderFontsResult {
  std::vector<std::string> warnings;
  std::uint64_t face_count = 0;
  std::uint32_t font_set_id = 0;
};

FolderFontsResult load_folder_fonts(FontCatalogue& catalogue, const std::filesystem::path& folder);
FontSet font_set_for_id(FontCatalogue& catalogue, std::uint32_t font_set_id);
void release_folder_fonts(FontCatalogue& catalogue, std::uint32_t font_set_id);
bool family_available(const FontSet& set, std::string_view family);

// Keeps a folder-font set registered; the last copy's release unregisters it.
class FontSetRegistration {
 public:
  FontSetRegistration() = default;
  FontSetRegistration(FontCatalogue& catalogue, std::uint32_t font_set_id);
  std::uint32_t font_set_id() const { return token_ ? token_->id : 0; }

 private:
  struct Token {
    FontCatalogue* catalogue;
    std::uint32_t id;
    ~Token() { release_folder_fonts(*catalogue, id); }
  };
  std::shared_ptr<Token> token_;
};

// --- fallback faces -----------------------------------------------------------

FaceRef find_family(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id,
                    std::optional<std::string_view> language = std::nullopt);
FaceRef any_face_covering(const FontSet& set, std::uint32_t ch, std::uint32_t exclude_face_id);
bool face_covers_char(const FontFace& face, std::uint32_t ch);
bool family_loaded(const FontCatalogue& catalogue, std::string_view family);
bool load_catalogued_family(FontCatalogue& catalogue, std::string_view family);
FaceList faces_from_bytes(const FontCatalogue& catalogue, std::vector<std::uint8_t> bytes,
                          const FaceSource& source);
std::size_t add_loaded_faces(FontCatalogue& catalogue, const FaceList& faces);

// --- face for a family and style ----------------------------------------------

FaceRef face_for_style(const FontSet& set, std::string_view family, std::string_view style);
FaceRef face_or_fallback(const FontSet& set, std::string_view family, std::string_view style);

// --- font lists ---------------------------------------------------------------

struct FontMenuEntry {
  std::string family;
  std::optional<std::string> localized_family;
  FontScriptClass script_class = 0;
  friend bool operator==(const FontMenuEntry&, const FontMenuEntry&) = default;
};

std::vector<std::string> family_styles(const FontSet& set, std::string_view family);
std::vector<FontMenuEntry> font_menu_entries(const FontSet& set);
void sort_font_menu_entries(std::vector<FontMenuEntry>& entries, bool show_font_names_in_english);
bool font_menu_entry_matches(const FontMenuEntry& entry, std::string_view query);
std::string style_base_name(std::string_view style);

// --- face queries ---------------------------------------------------------------

struct VariationAxisInfo {
  std::string tag;
  std::string name;
  float min_value = 0;
  float default_value = 0;
  float max_value = 0;
};

std::vector<VariationAxisInfo> font_variation_axes(const FontSet& set, std::string_view family,
                                                   std::string_view style);
std::vector<std::pair<std::uint32_t, std::uint32_t>> face_character_map(const FontFace& face);
bool face_embedding_restricted(const FontFace& face);

}  // namespace pm
