#include "color/icc_description.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace {

// The bytes of a profile: every read is checked against what was given.
struct IccBytes {
  std::span<const std::uint8_t> bytes;
  std::uint32_t be16(std::uint64_t at) const {
    return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]);
  }
  std::uint32_t be32(std::uint64_t at) const { return be16(at) << 16 | be16(at + 2); }
  bool holds(std::uint64_t at, std::uint64_t length) const {
    return at <= bytes.size() && length <= bytes.size() - at;
  }
  bool signature(std::uint64_t at, std::string_view sig) const {
    return holds(at, 4) &&
           std::equal(sig.begin(), sig.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
  }
};

Result<IccDescription> damaged_description(std::string_view why) {
  return Err(cat("the ICC profile's description tag ", why));
}

// UTF-16 units (big-endian) as the given text: a lone surrogate as the
// three bytes that would encode it, the half unit of an odd length as 0xFF.
std::string units_as_given(const IccBytes& text) {
  std::uint64_t end = text.bytes.size() & ~std::uint64_t{1};
  const bool odd = text.bytes.size() % 2 != 0;
  // The NULs that end a text are none of it.
  if (!odd)
    while (end >= 2 && text.be16(end - 2) == 0) end -= 2;
  std::string out;
  out.reserve(end / 2 + 1);
  for (std::uint64_t at = 0; at < end; at += 2) {
    char32_t cp = text.be16(at);
    if (cp >= 0xD800 && cp <= 0xDBFF && at + 2 < end) {
      const char32_t low = text.be16(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8::append(out, cp);
    }
  }
  if (odd) out += '\xFF';
  return out;
}

// A multi-localised tag ('mluc'): the en-US record, else the first.
Result<IccDescription> read_mluc(const IccBytes& tag) {
  if (!tag.holds(0, 16)) return damaged_description("ends before its records");
  const std::uint64_t count = tag.be32(8), record = tag.be32(12);
  if (record < 12) return damaged_description(cat("gives its records ", record, " bytes, fewer than 12"));
  if (count == 0) return Err("the ICC profile has no description");
  if (!tag.holds(16, count * record))
    return damaged_description(
        cat("claims ", count, " records, more than its ", tag.bytes.size(), " bytes hold"));
  std::optional<std::uint64_t> chosen;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = 16 + i * record;
    if (!tag.holds(tag.be32(at + 8), tag.be32(at + 4)))
      return damaged_description(cat("places the text of its record ", i + 1, " past its end"));
    const bool en_us = tag.signature(at, "enUS");
    if (!chosen || en_us) chosen = at;
    if (en_us) break;
  }
  const IccBytes text{tag.bytes.subspan(tag.be32(*chosen + 8), tag.be32(*chosen + 4))};
  return IccDescription{units_as_given(text), text.bytes.size() % 2 != 0};
}

// A version 2 description ('desc'): its ASCII part, and when that holds
// nothing its Unicode part. (What follows them, a Macintosh script part,
// is no part of the text.)
Result<IccDescription> read_desc(const IccBytes& tag) {
  if (!tag.holds(0, 12)) return damaged_description("ends before its text");
  const std::uint64_t ascii = tag.be32(8);
  if (!tag.holds(12, ascii))
    return damaged_description(
        cat("claims ", ascii, " bytes of text, more than its ", tag.bytes.size(), " hold"));
  std::uint64_t end = 12 + ascii;
  while (end > 12 && tag.bytes[end - 1] == 0) --end;
  if (end > 12) {
    const auto text = tag.bytes.subspan(12, end - 12);
    return IccDescription{std::string(text.begin(), text.end()), false};
  }
  // A part that is missing or claims more than the tag holds gives nothing,
  // as its reader in the library takes it.
  const std::uint64_t unicode = 12 + ascii;
  if (!tag.holds(unicode, 8)) return IccDescription{};
  const std::uint64_t units = tag.be32(unicode + 4);
  if (!tag.holds(unicode + 8, units * 2)) return IccDescription{};
  return IccDescription{units_as_given(IccBytes{tag.bytes.subspan(unicode + 8, units * 2)}), false};
}

// A text tag ('text'): ASCII up to its first NUL, else to the tag's end.
// The ICC rules give the description only the two types above, but older
// profiles store it so, and the colour library reads them.
Result<IccDescription> read_text(const IccBytes& tag) {
  if (!tag.holds(0, 8)) return damaged_description("ends before its text");
  const auto text = tag.bytes.subspan(8);
  const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
  return IccDescription{std::string(text.begin(), end), false};
}

}  // namespace

Result<IccDescription> read_icc_description(std::span<const std::uint8_t> icc) {
  const IccBytes profile{icc};
  if (!profile.holds(0, 132))
    return Err(cat("the ICC profile ends before its tag table (", icc.size(), " bytes)"));
  const std::uint64_t count = profile.be32(128);
  if (!profile.holds(132, count * 12))
    return Err(cat("the ICC profile's tag table claims ", count, " tags, more than its ", icc.size(),
                   " bytes hold"));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = 132 + i * 12;
    if (!profile.signature(entry, "desc")) continue;
    const std::uint64_t offset = profile.be32(entry + 4), size = profile.be32(entry + 8);
    if (size > kMaxDescriptionTag)
      return damaged_description(
          cat("is ", size, " bytes long, more than the ", kMaxDescriptionTag, " read"));
    if (!profile.holds(offset, size)) return damaged_description("lies past the end of the profile");
    const IccBytes tag{icc.subspan(offset, size)};
    if (tag.signature(0, "mluc")) return read_mluc(tag);
    if (tag.signature(0, "desc")) return read_desc(tag);
    if (tag.signature(0, "text")) return read_text(tag);
    return damaged_description("is of a type that holds no text");
  }
  return Err("the ICC profile has no description");
}

}  // namespace pm
