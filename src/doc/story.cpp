#include "doc/story.h"

#include <bit>

namespace pm {

bool operator==(const Story& a, const Story& b) {
  return a.rev == b.rev && a.text == b.text && a.paras == b.paras && a.chars == b.chars &&
         equal_apart_from_text(a, b);
}

bool equal_apart_from_text(const Story& a, const Story& b) {
  return a.id == b.id && a.frames == b.frames && a.direction == b.direction && a.vertical == b.vertical &&
         equal_values(a.tables, b.tables) && equal_values(a.notes, b.notes) &&
         equal_values(a.endnotes, b.endnotes) && equal_values(a.anchors, b.anchors) &&
         equal_values(a.xrefs, b.xrefs) && equal_values(a.indexRefs, b.indexRefs) &&
         equal_values(a.objects, b.objects) && equal_values(a.editorial, b.editorial) && a.link == b.link;
}

}  // namespace pm

PM_JSON_INSTANTIATE_RECORD(pm::ParaFormat)
PM_JSON_INSTANTIATE_RECORD(pm::CharFormat)
PM_JSON_INSTANTIATE_RECORD(pm::CharRun)
PM_JSON_INSTANTIATE_RECORD(pm::AnchoredObject)
PM_JSON_INSTANTIATE_RECORD(pm::Story)
PM_JSON_INSTANTIATE_RECORD(pm::Footnote)
PM_JSON_INSTANTIATE_RECORD(pm::Cell)
PM_JSON_INSTANTIATE_RECORD(pm::Table)

namespace pm {

std::size_t story_text_capacity(std::size_t bytes) {
  constexpr std::size_t kLongText = std::size_t{1} << 16;
  if (bytes < kLongText) return bytes;
  const std::size_t grid = std::bit_ceil(bytes / 64);
  const std::size_t want = bytes + bytes / 64;
  return (want + grid - 1) / grid * grid;
}

// A story is copied to be edited: a long text gets room for what is typed
// next (copied into the room, since a string's assignment keeps it).
Story::Story(const Story& other) {
  text.reserve(story_text_capacity(other.text.size()));
  *this = other;
}
Story::Story(Story&&) noexcept = default;
Story& Story::operator=(const Story&) = default;
Story& Story::operator=(Story&&) noexcept = default;
Story::~Story() = default;
PM_DEFINE_OUT_OF_LINE_COPY(Table)
bool operator==(const Table&, const Table&) = default;
PM_DEFINE_OUT_OF_LINE_COPY(Cell)
bool operator==(const Cell&, const Cell&) = default;

}  // namespace pm
