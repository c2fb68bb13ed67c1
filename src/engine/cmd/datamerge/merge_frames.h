#pragma once
// Frames a record fills with an image its cell names, or with a QR code of
// its cell's text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "doc/document.h"

namespace pm {

struct FillReport;

// The image files one merge has read: each file is read once and becomes
// one asset that every record naming it shares.
struct MergeImageCache {
  std::map<std::filesystem::path, Id> assets;
};

void place_merge_image(Document& doc, Id frame, std::string_view cell, std::string_view field,
                       std::uint32_t record, const MergeOptions& options,
                       const std::optional<std::filesystem::path>& data_folder,
                       const std::optional<std::filesystem::path>& document_folder, MergeImageCache& cache,
                       FillReport& report);
void place_merge_qr_code(Document& doc, Id frame, std::string_view cell, std::string_view field,
                         std::uint32_t record, FillReport& report);

}  // namespace pm
