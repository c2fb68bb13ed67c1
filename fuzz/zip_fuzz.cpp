// An archive from arbitrary bytes: opened, listed and every entry read
// within small limits, whole and as a stream: what both read is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pm::zip::Limits limits;
  limits.max_total = std::uint64_t{64} << 20;
  limits.max_ratio = 64;
  limits.ratio_floor = 1 << 20;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto reader = pm::zip::Reader::borrow(bytes, limits);
  auto streamed = pm::zip::Reader::borrow(bytes, limits);
  if (!reader || !streamed) return 0;
  for (std::size_t i = 0; i < reader->names().size(); ++i) {
    auto whole = reader->read_at(i);
    std::string got;
    std::string error;
    if (auto stream = streamed->stream_at(i)) {
      for (;;) {
        auto piece = stream->next();
        if (!piece) {
          error = piece.error().message;
          break;
        }
        if (piece->empty()) break;
        got.append(*piece);
      }
    } else {
      error = stream.error().message;
    }
    if (whole && error.empty() && got != *whole) std::abort();
  }
  return 0;
}
