#pragma once
// An ICC profile's description, read from the profile's bytes alone: the
// colour library's own reading of the tag is not asked for it (its wide
// form of some texts ends in units it never wrote).

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace pm {

// The description an ICC profile stores (its profile description tag), read
// from the profile's own bytes: the tag table, then a multi-localised tag's
// en-US record (else its first), a version 2 description's ASCII part
// (else its Unicode part) or a text tag's ASCII, which its first NUL ends
// (what follows it is none of the text). `given` is the text as stored, in UTF-8 where it
// is text: a lone surrogate as the three bytes that would encode it, the
// last byte of a UTF-16 text of odd length (half a unit) as the byte 0xFF,
// which no UTF-8 holds, NUL characters inside it as they are; the NULs that
// end it are none of it. A tag larger than kMaxDescriptionTag is refused
// before it is read, as is one a table, a record or a part places past the
// bytes it was given.
struct IccDescription {
  std::string given;
  bool half_unit = false;  // `given` ends in the half unit's 0xFF
};
inline constexpr std::uint64_t kMaxDescriptionTag = std::uint64_t{1} << 20;
Result<IccDescription> read_icc_description(std::span<const std::uint8_t> icc);

}  // namespace pm
