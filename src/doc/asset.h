#pragma once
// A placed file kept with the document. Its bytes live outside the JSON
// record: the project container stores them as an entry of their own and
// attaches them after reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "base/shared.h"

namespace pm {

using Bytes = std::vector<std::uint8_t>;

struct Asset {
  Id id = 0;
  std::string name;
  std::string mime;
  // Path of the linked file on disk; none when the document holds the only copy.
  std::optional<std::string> link;
  // Width and height in pixels.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels;
  // 0-based page of a multi-page file such as a PDF.
  std::uint32_t page = 0;
  // Never null; copies of an asset share it.
  Shared<Bytes> bytes = share(Bytes{});

  // Bytes compare by content: a freshly read asset has a buffer of its own.
  friend bool operator==(const Asset& a, const Asset& b) {
    return a.id == b.id && a.name == b.name && a.mime == b.mime && a.link == b.link && a.pixels == b.pixels &&
           a.page == b.page && (same(a.bytes, b.bytes) || (a.bytes && b.bytes && *a.bytes == *b.bytes));
  }

  static constexpr std::string_view type_name = "Asset";
  template <class V>
  static void fields(V& v) {
    v("id", &Asset::id, json::required);
    v("name", &Asset::name, json::required);
    v("mime", &Asset::mime, json::required);
    v("link", &Asset::link, json::optional).when(json::if_some);
    v("pixels", &Asset::pixels, json::optional).when(json::if_some);
    v("page", &Asset::page).when(json::if_not_default);
  }
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::Asset)
