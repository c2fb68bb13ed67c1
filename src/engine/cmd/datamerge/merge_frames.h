#pragma once
// Frames a record fills with an image its cell names, or with a QR code of
// its cell's text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/id.h"
#include "doc/document.h"
#include "geom/path.h"

namespace pm {

struct FillReport;

// The image files one merge has read: each file is read once and becomes
// one asset that every record naming it shares.
// It also holds the QR codes made ahead for the records about to be filled
// (by merge_qr_key; none where the text fits no code), each taken as its
// frame is filled.
struct MergeImageCache {
  std::map<std::filesystem::path, Id> assets;
  std::unordered_map<std::string, std::optional<PathData>> qrCodes;
};

std::string merge_qr_key(std::string_view cell, const Rect& box);

// The QR codes of a batch of cells, each in its box.
struct MergeCodeBatch {
  std::vector<std::pair<std::string_view, Rect>> wanted;
  std::vector<std::optional<PathData>> made;  // none: the text fits no code
  std::vector<std::uint8_t> tried;            // 0: failed here, made again when its frame is filled
};
// Makes the batch's codes on `threads` threads, the calling one among them.
void encode_merge_qr_codes(MergeCodeBatch& batch, std::size_t threads);
// Moves the codes made into the cache.
void keep_merge_qr_codes(MergeCodeBatch& batch, MergeImageCache& cache);

void place_merge_image(Document& doc, Id frame, std::string_view cell, std::string_view field,
                       std::uint32_t record, const MergeOptions& options,
                       const std::optional<std::filesystem::path>& data_folder,
                       const std::optional<std::filesystem::path>& document_folder, MergeImageCache& cache,
                       FillReport& report);
// The code made ahead when the cache holds it.
void place_merge_qr_code(Document& doc, Id frame, std::string_view cell, std::string_view field,
                         std::uint32_t record, MergeImageCache& cache, FillReport& report);

}  // namespace pm
