#pragma once
// Natural order of names, as files imported together are put in order:
// runs of ASCII digits compare by their value ("img2" before "img10"), other
// text by its lower-cased bytes. The image import sorts folders with it and
// the window sorts dropped files with it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct NaturalKeyPart {
  bool number = false;
  std::uint64_t value = 0;  // numbers: the value, the largest one when too long
  std::string text;         // numbers: the digits as written; else the lower-cased text
  friend bool operator==(const NaturalKeyPart&, const NaturalKeyPart&) = default;
};
using NaturalKey = std::vector<NaturalKeyPart>;

NaturalKey natural_sort_key(std::string_view text);
// Negative, zero or positive as a sorts before, with or after b. A number
// part sorts before a text part; numbers too long for 64 bits compare by
// their significant digits; equal values compare their digits as written
// ("007" before "7"); a key that is a prefix of the other sorts first.
int natural_compare(const NaturalKey& a, const NaturalKey& b);
// Whether a sorts strictly before b; keys are built afresh on each call.
bool natural_less(std::string_view a, std::string_view b);
// Paths of files dropped together, stably in the natural order of the text
// after their last "/" or "\".
void sort_by_natural_file_name(std::vector<std::string>& paths);

}  // namespace pm
