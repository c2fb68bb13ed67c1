#pragma once
// Natural order of names, as files imported together are put in order:
// runs of digits compare by their value ("img2" before "img10"), other text
// by its lower-cased bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct NaturalChunk {
  bool number = false;
  std::uint64_t value = 0;  // numbers: the value, the largest one when too long
  std::string text;         // numbers: the digits as written; else the lower-cased text
  friend bool operator==(const NaturalChunk&, const NaturalChunk&) = default;
};
using NaturalKey = std::vector<NaturalChunk>;

NaturalKey natural_sort_key(std::string_view text);
// Negative, zero or positive as a sorts before, with or after b. A number
// chunk sorts before a text chunk; equal values compare their digits as
// written ("007" before "7"); a key that is a prefix of the other sorts first.
int natural_compare(const NaturalKey& a, const NaturalKey& b);
// Paths of files dropped together, stably in the natural order of the text
// after their last "/" or "\".
void sort_by_natural_file_name(std::vector<std::string>& paths);

}  // namespace pm
