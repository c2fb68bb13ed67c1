#include "fonts/fallback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/strings.h"
#include "fonts/font_file.h"
#include "fonts/sfnt.h"
#include "fonts/text.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

// A scanned font file is read whole only up to the size a document folder's
// font may have.
constexpr std::uint64_t kMaxCataloguedFileBytes = 268435456;
constexpr std::uint64_t kMaxScannedFileBytes = 41943040;

using List = std::vector<std::string_view>;

const List kKorean = {"AppleMyungjo",  "Apple SD Gothic Neo", "Batang",
                      "Malgun Gothic", "Noto Serif CJK KR",   "Source Han Serif K",
                      "Noto Serif KR", "Noto Sans CJK KR",    "Source Han Sans K"};
const List kJapanese = {"Hiragino Mincho ProN",
                        "YuMincho",
                        "Hiragino Sans",
                        "Yu Mincho",
                        "MS Mincho",
                        "Yu Gothic",
                        "Noto Serif CJK JP",
                        "Source Han Serif JP",
                        "Noto Serif JP",
                        "Noto Sans CJK JP",
                        "Source Han Sans JP"};
const List kTraditional = {
    "Songti TC",         "PingFang TC",         "PMingLiU",      "MingLiU",          "Microsoft JhengHei",
    "Noto Serif CJK TC", "Source Han Serif TC", "Noto Serif TC", "Noto Sans CJK TC", "Source Han Sans TC"};
const List kSimplified = {"Songti SC",           "STSong",
                          "PingFang SC",         "SimSun",
                          "Microsoft YaHei",     "Noto Serif CJK SC",
                          "Source Han Serif SC", "Noto Serif SC",
                          "Noto Sans CJK SC",    "Source Han Sans SC"};
const List kGeneral = {
    "Helvetica Neue",      "Arial",         "Segoe UI",         "Noto Sans",
    "DejaVu Sans",         "PingFang SC",   "Hiragino Sans",    "Hiragino Kaku Gothic ProN",
    "Apple SD Gothic Neo", "Heiti SC",      "STHeiti",          "Microsoft YaHei",
    "Yu Gothic",           "Malgun Gothic", "Noto Sans CJK SC", "Noto Sans CJK JP",
    "Arial Unicode MS",    "Apple Symbols", "Segoe UI Symbol",  "Noto Sans Symbols",
    "Noto Sans Symbols2",  "Noto Emoji",    "Segoe UI Emoji",   "Apple Color Emoji",
    "Noto Color Emoji"};

bool in(std::uint32_t c, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
  for (auto [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

const List* choose_list(std::uint32_t c, std::optional<std::string_view> lang) {
  if (in(c, {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xFFA0, 0xFFDC}}))
    return &kKorean;
  if (in(c, {{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}, {0x1B000, 0x1B16F}})) return &kJapanese;
  if (in(c, {{0x3100, 0x312F}, {0x31A0, 0x31BF}})) return &kTraditional;
  if (lang && in(c, {{0x2E80, 0x2FDF},
                     {0x3000, 0x303F},
                     {0x3190, 0x319F},
                     {0x31C0, 0x31EF},
                     {0x3200, 0x4DBF},
                     {0x4E00, 0x9FFF},
                     {0xF900, 0xFAFF},
                     {0xFE10, 0xFE1F},
                     {0xFE30, 0xFE4F},
                     {0xFF00, 0xFFEF},
                     {0x20000, 0x3FFFF}})) {
    std::string_view primary = lang->substr(0, lang->find('-'));
    if (primary.size() != 2) return nullptr;
    if (primary == "ja") return &kJapanese;
    if (primary == "ko") return &kKorean;
    if (primary == "zh")
      return lang->size() >= 7 && lang->substr(0, 7) == "zh-Hant" ? &kTraditional : &kSimplified;
  }
  return nullptr;
}

bool is_space_or_control(std::uint32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return fonttext::is_white_space(c);
}

float weight_distance(const FontFace& f) {
  if (std::isnan(f.weight)) return 0;
  return std::trunc(std::fabs(f.weight - 400.0f));
}

void sort_family_key(FaceList& faces) {
  std::stable_sort(faces.begin(), faces.end(), [](const FaceRef& a, const FaceRef& b) {
    if (a->italic != b->italic) return !a->italic;
    return weight_distance(*a) < weight_distance(*b);
  });
}

bool maps_char(const sfnt::Face& face, std::uint32_t c) {
  bool found = false;
  if (face.table(font_tag("cmap")).size() <= 3) return false;
  sfnt::walk_cmap(face, [&](std::uint32_t cp, std::uint32_t g) {
    if (cp == c && g != 0) found = true;
  });
  return found;
}

bool same_names(const FontFace& a, const FontFace& b) {
  return equals_ascii_ci(a.family, b.family) && equals_ascii_ci(a.style, b.style);
}

using Coverage = std::array<std::uint64_t, 1024>;

// The characters a search asks one face to map, every one of them.
struct Wanted {
  std::span<const std::uint32_t> chars;

  bool by(const FontFace& face) const {
    return std::all_of(chars.begin(), chars.end(),
                       [&](std::uint32_t c) { return face_covers_char(face, c); });
  }
  // Whether a file that maps the Basic Multilingual Plane characters of
  // `known` may map them all.
  bool maybe_in(const Coverage& known) const {
    return std::all_of(chars.begin(), chars.end(),
                       [&](std::uint32_t c) { return c > 0xFFFF || ((known[c / 64] >> (c % 64)) & 1); });
  }
};

// The first loaded face, in family-key order, that `pick` takes and that
// maps what is wanted.
template <class Pick>
FaceRef first_loaded_covering(const FontCatalogue& cat, const Wanted& wanted, std::uint32_t exclude,
                              Pick pick) {
  return cat.loaded_faces.read([&](const FaceList& loaded) -> FaceRef {
    FaceList candidates;
    for (const auto& f : loaded)
      if (f->face_id != exclude && pick(*f)) candidates.push_back(f);
    sort_family_key(candidates);
    for (const auto& f : candidates)
      if (wanted.by(*f)) return f;
    return nullptr;
  });
}
using Scan = FontCatalogue::FallbackScan;

// The scan's files as the catalogue's entries now give them.
std::shared_ptr<const Scan> current_scan(FontCatalogue& cat) {
  const std::uint64_t writes = cat.entries.writes();
  if (auto scan = cat.fallback_scan.copy(); scan && scan->entries_writes == writes) return scan;
  auto scan = std::make_shared<Scan>();
  scan->entries_writes = writes;
  cat.entries.read([&](const std::vector<CatalogEntry>& entries) {
    for (const auto& e : entries) scan->paths.push_back(e.path);
  });
  std::sort(scan->paths.begin(), scan->paths.end());
  scan->paths.erase(std::unique(scan->paths.begin(), scan->paths.end()), scan->paths.end());
  scan->coverage.resize(scan->paths.size());
  cat.fallback_scan.write([&](auto& held) { held = scan; });
  return scan;
}

// A file of the scan read whole: what it maps, and its bytes when its faces
// together map what is wanted.
struct ScannedFile {
  std::shared_ptr<const Coverage> coverage;
  std::optional<std::vector<std::uint8_t>> bytes;
};

ScannedFile scan_file(const fs::path& path, const Wanted& wanted) {
  std::error_code ec;
  std::uint64_t len = fs::file_size(path, ec);
  if (ec || len > kMaxScannedFileBytes) return {};
  auto bytes = read_font_file(path, kMaxScannedFileBytes + 1);
  if (!bytes || bytes->size() > kMaxScannedFileBytes) return {};
  auto coverage = std::make_shared<Coverage>();
  // The wanted characters beyond the plane the coverage holds, found or not.
  std::vector<std::pair<std::uint32_t, bool>> beyond;
  for (std::uint32_t c : wanted.chars)
    if (c > 0xFFFF) beyond.emplace_back(c, false);
  for (const auto& entry : read_font_faces(*bytes)) {
    auto sf = sfnt::Face::open(*bytes, entry.face_index);
    if (!sf || sf->table(font_tag("cmap")).size() <= 3) continue;
    sfnt::walk_cmap(*sf, [&](std::uint32_t cp, std::uint32_t g) {
      if (g == 0) return;
      if (cp <= 0xFFFF)
        (*coverage)[cp / 64] |= std::uint64_t(1) << (cp % 64);
      else
        for (auto& [c, found] : beyond) found = found || c == cp;
    });
  }
  const bool qualifies = wanted.maybe_in(*coverage) &&
                         std::all_of(beyond.begin(), beyond.end(), [](const auto& b) { return b.second; });
  ScannedFile out;
  out.coverage = std::move(coverage);
  if (qualifies) out.bytes = std::move(bytes);
  return out;
}

}  // namespace

bool face_covers_char(const FontFace& face, std::uint32_t c) {
  if (c <= 0xFFFF) return (face.bmp_coverage()[c / 64] >> (c % 64)) & 1;
  auto sf = sfnt::Face::open(face.data.bytes(), face.face_index);
  return sf && maps_char(*sf, c);
}

bool family_loaded(const FontCatalogue& cat, std::string_view family) {
  return cat.loaded_faces.read([&](const FaceList& faces) {
    return std::any_of(faces.begin(), faces.end(),
                       [&](const FaceRef& f) { return equals_ascii_ci(f->family, family); });
  });
}

FaceList faces_from_bytes(const FontCatalogue& cat, std::vector<std::uint8_t> bytes,
                          const FaceSource& source) {
  FontData data = FontData::owned(std::move(bytes));
  FaceList out;
  for (auto& entry : read_font_faces(data.bytes())) {
    bool loaded = cat.loaded_faces.read([&](const FaceList& faces) {
      return std::any_of(faces.begin(), faces.end(), [&](const FaceRef& f) {
        return equals_ascii_ci(f->family, entry.family) && equals_ascii_ci(f->style, entry.style);
      });
    });
    if (loaded) continue;
    FaceRef face = build_face(data, source, entry.face_index, std::move(entry.family), std::move(entry.style),
                              std::move(entry.variations));
    if (face) out.push_back(std::move(face));
  }
  return out;
}

std::size_t add_loaded_faces(FontCatalogue& cat, const FaceList& faces) {
  return cat.loaded_faces.write([&](FaceList& loaded) {
    std::size_t added = 0;
    for (const auto& face : faces) {
      bool dup =
          std::any_of(loaded.begin(), loaded.end(), [&](const FaceRef& f) { return same_names(*f, *face); });
      if (dup) continue;
      loaded.push_back(face);
      ++added;
    }
    return added;
  });
}

bool load_catalogued_family(FontCatalogue& cat, std::string_view family) {
  ensure_scanned(cat);
  std::vector<fs::path> paths;
  cat.entries.read([&](const std::vector<CatalogEntry>& entries) {
    for (const auto& e : entries)
      if (equals_ascii_ci(e.family, family)) paths.push_back(e.path);
  });
  std::stable_sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  FaceList collected;
  for (const auto& path : paths) {
    auto bytes = read_font_file(path, kMaxCataloguedFileBytes + 1);
    if (!bytes || bytes->size() > kMaxCataloguedFileBytes) continue;
    auto faces =
        faces_from_bytes(cat, std::move(*bytes), FaceSource{FaceSourceKind::CataloguedFile, path, 0});
    collected.insert(collected.end(), faces.begin(), faces.end());
  }
  return add_loaded_faces(cat, collected) > 0;
}

namespace {

FaceRef any_face_covering_all(const FontSet& set, const Wanted& wanted, std::uint32_t exclude) {
  // Only the compiled-in faces and the document's own: the faces other
  // searches and other documents loaded would make a document's layout
  // depend on what the session opened before.
  return set.catalogue->loaded_faces.read([&](const FaceList& loaded) -> FaceRef {
    FaceList candidates;
    for (const auto& f : loaded)
      if (f->face_id != exclude && f->source.kind == FaceSourceKind::CompiledIn) candidates.push_back(f);
    if (set.folder_faces) {
      for (const auto& f : *set.folder_faces)
        if (f->face_id != exclude) candidates.push_back(f);
    }
    sort_family_key(candidates);
    std::stable_sort(candidates.begin(), candidates.end(), [](const FaceRef& a, const FaceRef& b) {
      return equals_ascii_ci(a->family, "Source Sans 3") && !equals_ascii_ci(b->family, "Source Sans 3");
    });
    for (const auto& f : candidates)
      if (wanted.by(*f)) return f;
    return nullptr;
  });
}

// The first face, in fallback order, that maps every wanted character:
// the script list, the compiled-in and the document's faces, the general
// list, then the scan in path order. The first that answers, whatever
// earlier searches have loaded.
FaceRef first_face_covering(const FontSet& set, const Wanted& wanted, const List* list,
                            std::uint32_t exclude) {
  FontCatalogue& cat = *set.catalogue;
  if (list) {
    for (std::string_view name : *list) {
      if (!family_loaded(cat, name)) {
        // Held while the family loads, so one such load runs at a time.
        cat.fallback_memory.write([&](auto& memory) {
          if (memory.tried_fallback_families.insert(std::string(name)).second)
            load_catalogued_family(cat, name);
        });
      }
      FaceRef found = cat.loaded_faces.read([&](const FaceList& loaded) -> FaceRef {
        FaceList candidates;
        if (set.folder_faces) {
          for (const auto& f : *set.folder_faces)
            if (f->face_id != exclude && equals_ascii_ci(f->family, name)) candidates.push_back(f);
        }
        for (const auto& f : loaded)
          if (f->face_id != exclude && equals_ascii_ci(f->family, name)) candidates.push_back(f);
        sort_family_key(candidates);
        for (const auto& f : candidates)
          if (wanted.by(*f)) return f;
        return nullptr;
      });
      if (found) return found;
    }
  }
  if (FaceRef f = any_face_covering_all(set, wanted, exclude)) return f;
  if (std::any_of(wanted.chars.begin(), wanted.chars.end(), is_space_or_control)) return nullptr;
  if (cat.fallback_memory.read([&](const auto& memory) {
        return std::any_of(wanted.chars.begin(), wanted.chars.end(),
                           [&](std::uint32_t c) { return memory.missing_chars.count(c) > 0; });
      }))
    return nullptr;
  ensure_scanned(cat);
  std::set<std::string, std::less<>> families;
  cat.entries.read([&](const std::vector<CatalogEntry>& entries) {
    for (const auto& e : entries) families.insert(to_lower_ascii(e.family));
  });
  for (std::string_view name : kGeneral) {
    if (!family_loaded(cat, name)) {
      if (!families.count(to_lower_ascii(name))) continue;
      load_catalogued_family(cat, name);
    }
    if (FaceRef f = first_loaded_covering(
            cat, wanted, exclude, [&](const FontFace& face) { return equals_ascii_ci(face.family, name); }))
      return f;
  }
  const std::shared_ptr<const Scan> scan = current_scan(cat);
  // What the files read in this search map, kept for the next once it ends.
  std::vector<std::pair<std::size_t, std::shared_ptr<const Coverage>>> read_now;
  auto keep_read = [&] {
    if (read_now.empty()) return;
    cat.fallback_scan.write([&](std::shared_ptr<const Scan>& held) {
      if (!held || held->entries_writes != scan->entries_writes) return;
      auto next = std::make_shared<Scan>(*held);
      for (auto& [i, coverage] : read_now) next->coverage[i] = coverage;
      held = std::move(next);
    });
  };
  // The faces loaded from each file, gathered once the first file needs them.
  std::optional<std::map<fs::path, FaceList>> loaded_from;
  auto first_covering = [&](FaceList candidates) -> FaceRef {
    std::erase_if(candidates, [&](const FaceRef& f) { return f->face_id == exclude; });
    sort_family_key(candidates);
    for (const auto& f : candidates)
      if (wanted.by(*f)) return f;
    return nullptr;
  };
  bool excluded_only = false;
  for (std::size_t i = 0; i < scan->paths.size(); ++i) {
    const fs::path& path = scan->paths[i];
    const Coverage* known = scan->coverage[i].get();
    if (known && !wanted.maybe_in(*known)) continue;
    if (!loaded_from) {
      loaded_from.emplace();
      cat.loaded_faces.read([&](const FaceList& loaded) {
        for (const auto& f : loaded)
          if (f->source.kind == FaceSourceKind::CataloguedFile) (*loaded_from)[f->source.path].push_back(f);
      });
    }
    if (auto it = loaded_from->find(path); it != loaded_from->end())
      if (FaceRef f = first_covering(it->second)) {
        keep_read();
        return f;
      }
    ScannedFile file = scan_file(path, wanted);
    if (!known && file.coverage) read_now.emplace_back(i, file.coverage);
    if (!file.bytes) continue;
    const auto entries = read_font_faces(*file.bytes);
    auto faces =
        faces_from_bytes(cat, std::move(*file.bytes), FaceSource{FaceSourceKind::CataloguedFile, path, 0});
    add_loaded_faces(cat, faces);
    // A face of the same names loaded before from another file stands for
    // the one the file holds.
    auto named = [&](const FontFace& face) {
      return std::any_of(entries.begin(), entries.end(), [&](const FaceEntry& e) {
        return equals_ascii_ci(face.family, e.family) && equals_ascii_ci(face.style, e.style);
      });
    };
    FaceList covering = cat.loaded_faces.read([&](const FaceList& loaded) {
      FaceList out;
      for (const auto& face : loaded)
        if (named(*face) && wanted.by(*face)) out.push_back(face);
      return out;
    });
    if (FaceRef f = first_covering(covering)) {
      keep_read();
      return f;
    }
    if (!covering.empty()) excluded_only = true;
  }
  keep_read();
  // Only the face left out maps them: not missing.
  if (excluded_only || wanted.chars.size() != 1) return nullptr;
  cat.fallback_memory.write([&](auto& memory) { memory.missing_chars.insert(wanted.chars.front()); });
  return nullptr;
}

}  // namespace

FaceRef any_face_covering(const FontSet& set, std::uint32_t c, std::uint32_t exclude) {
  return any_face_covering_all(set, Wanted{std::span(&c, 1)}, exclude);
}

FaceRef find_family(const FontSet& set, std::uint32_t c, std::uint32_t exclude,
                    std::optional<std::string_view> language) {
  return first_face_covering(set, Wanted{std::span(&c, 1)}, choose_list(c, language), exclude);
}

FaceRef find_family_for_run(const FontSet& set, std::span<const std::uint32_t> chars, std::uint32_t exclude,
                            std::optional<std::string_view> language) {
  if (chars.empty()) return nullptr;
  // Characters that would search different script lists are not one run.
  const List* list = choose_list(chars.front(), language);
  for (std::uint32_t c : chars)
    if (choose_list(c, language) != list) return nullptr;
  if (chars.size() == 1) return first_face_covering(set, Wanted{chars}, list, exclude);
  // A document's own faces may cover what the others do not: only searches
  // without them are remembered.
  const bool remembered = !set.folder_faces || set.folder_faces->empty();
  FontCatalogue::FallbackMemory::Run key{exclude, reinterpret_cast<std::uintptr_t>(list),
                                         std::vector<std::uint32_t>(chars.begin(), chars.end())};
  if (remembered && set.catalogue->fallback_memory.read(
                        [&](const auto& memory) { return memory.uncovered_runs.count(key) > 0; }))
    return nullptr;
  FaceRef found = first_face_covering(set, Wanted{chars}, list, exclude);
  if (!found && remembered)
    set.catalogue->fallback_memory.write([&](auto& memory) {
      if (memory.uncovered_runs.size() >= 4096) memory.uncovered_runs.clear();
      memory.uncovered_runs.insert(std::move(key));
    });
  return found;
}

}  // namespace pm
