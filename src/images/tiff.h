#pragma once
// A TIFF decoder over bytes in memory, positioned on the first image, with
// fixed limits: 256 MiB of decoded samples (checked by its users), 128 MiB for
// any one buffer of the reader's own.

#include <cstdint>
#include <memory>
#include <optional>

#include "images/bytes.h"

typedef struct tiff TIFF;

namespace pm {

inline constexpr std::uint64_t kTiffSampleLimit = 268435456;
inline constexpr std::uint64_t kTiffBufferLimit = 134217728;

class TiffFile {
 public:
  TiffFile(TiffFile&&) noexcept;
  TiffFile& operator=(TiffFile&&) noexcept;
  ~TiffFile();
  TIFF* get() const { return tif_; }

  struct Source;

 private:
  friend std::optional<TiffFile> open_tiff(ByteView bytes);
  TiffFile(std::unique_ptr<Source> src, TIFF* tif);
  std::unique_ptr<Source> src_;
  TIFF* tif_ = nullptr;
};

// Classic ("II*\0", "MM\0*") or BigTIFF ("II+\0", "MM\0+") bytes; none when
// the first directory cannot be read. The bytes must outlive the result.
std::optional<TiffFile> open_tiff(ByteView bytes);

}  // namespace pm
