#pragma once
// Which stories and graphics a reflowable book or a web page holds, and in
// which order: the exported articles when the user marked any, else every
// story and graphic frame by page, top and left.

#include <cstdint>
#include <vector>

#include "base/id.h"

namespace pm {

struct Document;

enum class ReadingKind : std::uint8_t { Story, Graphic };

struct ReadingEntry {
  ReadingKind kind = ReadingKind::Story;
  Id id = 0;  // a story id, or the graphic frame's item id
  friend bool operator==(const ReadingEntry&, const ReadingEntry&) = default;
};

std::vector<ReadingEntry> reading_order(const Document& doc);

}  // namespace pm
