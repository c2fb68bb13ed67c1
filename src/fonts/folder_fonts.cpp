#include "fonts/folder_fonts.h"

#include <algorithm>
#include <atomic>

#include "base/log.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "fonts/font_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxFiles = 200;
constexpr std::uint64_t kMaxFileBytes = 268435456;   // 256 MB
constexpr std::uint64_t kMaxTotalBytes = 536870912;  // 512 MB

std::atomic<std::uint32_t> next_font_set_id{1};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

bool same_face_names(const FontFace& a, const FontFace& b) {
  return equals_ascii_ci(a.family, b.family) && equals_ascii_ci(a.style, b.style);
}

}  // namespace

FolderFontsResult load_folder_fonts(FontCatalogue& catalogue, const fs::path& folder) {
  FolderFontsResult result;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return result;
  std::vector<fs::path> kept;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (!has_font_extension(p)) continue;
    std::error_code sec;
    if (!fs::is_regular_file(fs::status(p, sec)) || sec) continue;
    kept.push_back(p);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });

  FaceList accepted;
  std::uint64_t total = 0;
  std::size_t processed = 0;
  for (const fs::path& path : kept) {
    if (processed == kMaxFiles) {
      result.warnings.push_back(
          cat(kept.size() - kMaxFiles, " more font files not loaded (at most 200 are)"));
      break;
    }
    ++processed;
    std::string name = path.has_filename() ? utf8_from_path(path.filename()) : utf8_from_path(path);
    auto skip = [&](std::string_view reason) { result.warnings.push_back(cat(name, ": ", reason)); };

    std::error_code sec;
    std::uint64_t length = fs::file_size(path, sec);
    std::optional<fs::file_time_type> modified;
    if (sec) {
      length = 0;
      if (total > kMaxTotalBytes) {
        skip("over the 512 MB the folder's fonts may take in all");
        continue;
      }
    } else {
      std::error_code tec;
      auto t = fs::last_write_time(path, tec);
      if (!tec) modified = t;
      if (length > kMaxFileBytes) {
        skip("larger than 256 MB");
        continue;
      }
      if (saturating_add(total, length) > kMaxTotalBytes) {
        skip("over the 512 MB the folder's fonts may take in all");
        continue;
      }
    }

    FaceList faces;
    std::uint64_t size = 0;
    bool cached = false;
    catalogue.folder_file_cache.read([&](const auto& cache) {
      auto hit = cache.find(path);
      if (hit != cache.end() && hit->second.length == length && hit->second.modified == modified) {
        faces = hit->second.faces;
        size = length;
        cached = true;
      }
    });
    if (!cached) {
      std::string error;
      auto bytes = read_font_file(path, kMaxFileBytes + 1, &error);
      if (!bytes) {
        skip(cat("can't be read (", error, ")"));
        continue;
      }
      if (bytes->size() > kMaxFileBytes) {
        skip("larger than 256 MB");
        continue;
      }
      std::uint64_t room = total > kMaxTotalBytes ? 0 : kMaxTotalBytes - total;
      if (std::max<std::uint64_t>(length, bytes->size()) > room) {
        skip("over the 512 MB the folder's fonts may take in all");
        continue;
      }
      size = bytes->size();
      FontData data = FontData::owned(std::move(*bytes));
      for (auto& entry : read_font_faces(data.bytes())) {
        FaceRef face =
            build_face(data, FaceSource{FaceSourceKind::FolderFile, path, 0}, entry.face_index,
                       std::move(entry.family), std::move(entry.style), std::move(entry.variations));
        if (face) faces.push_back(std::move(face));
      }
      if (faces.empty()) {
        skip("not a font Pressmere can read");
        continue;
      }
      catalogue.folder_file_cache.write([&](auto& cache) {
        cache[path] = FolderFileCacheEntry{length, modified, faces};
      });
    }
    total = saturating_add(total, size);
    for (auto& face : faces) {
      bool dup = std::any_of(accepted.begin(), accepted.end(),
                             [&](const FaceRef& a) { return same_face_names(*a, *face); });
      if (!dup) accepted.push_back(face);
    }
  }

  std::string folder_text = utf8_from_path(folder);
  for (const auto& w : result.warnings) log::warn("pressmere_fonts::fontdb", cat(folder_text, ": ", w));

  if (!accepted.empty()) {
    std::uint32_t id = next_font_set_id.fetch_add(1);
    result.face_count = accepted.size();
    result.font_set_id = id;
    catalogue.folder_font_sets.write([&](auto& sets) { sets[id] = share(std::move(accepted)); });
  }
  return result;
}

FontSet font_set_for_id(FontCatalogue& cat, std::uint32_t id) {
  FontSet set{&cat, nullptr};
  if (id == 0) return set;
  cat.folder_font_sets.read([&](const auto& sets) {
    auto it = sets.find(id);
    if (it != sets.end()) set.folder_faces = it->second;
  });
  return set;
}

void release_folder_fonts(FontCatalogue& cat, std::uint32_t id) {
  cat.folder_font_sets.write([&](auto& sets) { sets.erase(id); });
}

FontSetRegistration::FontSetRegistration(FontCatalogue& catalogue, std::uint32_t id)
    : token_(id ? std::make_shared<Token>(&catalogue, id) : nullptr) {}

bool family_available(const FontSet& set, std::string_view family) {
  if (set.folder_faces) {
    for (const auto& f : *set.folder_faces)
      if (equals_ascii_ci(f->family, family)) return true;
  }
  FontCatalogue& c = *set.catalogue;
  bool loaded = c.loaded_faces.read([&](const FaceList& faces) {
    return std::any_of(faces.begin(), faces.end(),
                       [&](const FaceRef& f) { return equals_ascii_ci(f->family, family); });
  });
  if (loaded) return true;
  ensure_scanned(c);
  return c.entries.read([&](const std::vector<CatalogEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CatalogEntry& e) { return equals_ascii_ci(e.family, family); });
  });
}

}  // namespace pm
