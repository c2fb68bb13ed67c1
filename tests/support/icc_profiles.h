#pragma once
// Small ICC profiles made byte by byte, so that a test can give a profile
// any description tag, true or not: an RGB profile of three primaries and
// one linear curve, its description the first entry of its tag table (the
// entry at byte 132: signature, then offset at 136 and size at 140).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::test {

inline void put_be32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// Both a byte at a time: a range inserted or a vector grown, inlined at
// -O3, is taken by GCC 12 for an overflow.
inline void append_be32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
}

inline void append_text(std::vector<std::uint8_t>& bytes, std::string_view text) {
  for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
}

// UTF-16 units, big-endian, as a profile stores them.
inline std::vector<std::uint8_t> utf16be(std::u16string_view units) {
  std::vector<std::uint8_t> out;
  for (const char16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  }
  return out;
}

// A multi-localised tag ('mluc') of these records: "enUS" and the like,
// then the text's bytes.
inline std::vector<std::uint8_t> mluc_tag(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& records) {
  std::vector<std::uint8_t> out;
  append_text(out, "mluc");
  append_be32(out, 0);
  append_be32(out, static_cast<std::uint32_t>(records.size()));
  append_be32(out, 12);
  std::uint32_t text_at = static_cast<std::uint32_t>(16 + 12 * records.size());
  for (const auto& [language, text] : records) {
    append_text(out, language.substr(0, 4));
    append_be32(out, static_cast<std::uint32_t>(text.size()));
    append_be32(out, text_at);
    text_at += static_cast<std::uint32_t>(text.size());
  }
  for (const auto& record : records) out.insert(out.end(), record.second.begin(), record.second.end());
  return out;
}

// A version 2 description ('desc'): the ASCII part as given (its closing
// NUL included, if any), the Unicode part, and the 67 bytes of the
// Macintosh script part.
inline std::vector<std::uint8_t> desc_tag(std::string_view ascii, std::u16string_view unicode) {
  std::vector<std::uint8_t> out;
  append_text(out, "desc");
  append_be32(out, 0);
  append_be32(out, static_cast<std::uint32_t>(ascii.size()));
  append_text(out, ascii);
  append_be32(out, 0);  // the Unicode part's language
  append_be32(out, static_cast<std::uint32_t>(unicode.size()));
  const std::vector<std::uint8_t> units = utf16be(unicode);
  out.insert(out.end(), units.begin(), units.end());
  out.resize(out.size() + 2 + 1 + 67);
  return out;
}

// A text tag ('text'): its head, then the bytes as given (a closing NUL
// too, if any).
inline std::vector<std::uint8_t> text_tag(std::string_view text) {
  std::vector<std::uint8_t> out;
  append_text(out, "text");
  append_be32(out, 0);
  append_text(out, text);
  return out;
}

// The profile, with `description` as its description tag's bytes.
inline std::vector<std::uint8_t> rgb_profile(const std::vector<std::uint8_t>& description,
                                             std::uint32_t version = 0x04300000) {
  std::vector<std::uint8_t> out(128);
  put_be32(out, 8, version);
  const auto sig = [&](std::size_t at, std::string_view s) {
    std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  };
  sig(12, "mntr");
  sig(16, "RGB ");
  sig(20, "XYZ ");
  sig(36, "acsp");
  // D50, the connection space's white.
  put_be32(out, 68, 0x0000F6D6);
  put_be32(out, 72, 0x00010000);
  put_be32(out, 76, 0x0000D32D);
  const auto xyz = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::vector<std::uint8_t> t;
    append_text(t, "XYZ ");
    append_be32(t, 0);
    append_be32(t, x);
    append_be32(t, y);
    append_be32(t, z);
    return t;
  };
  std::vector<std::uint8_t> curve;
  append_text(curve, "curv");
  append_be32(curve, 0);
  append_be32(curve, 0);  // no entries: the identity
  const std::vector<std::pair<std::string_view, std::vector<std::uint8_t>>> tags{
      {"desc", description},
      {"wtpt", xyz(0x0000F6D6, 0x00010000, 0x0000D32D)},
      {"rXYZ", xyz(0x00006FA2, 0x000038F5, 0x00000390)},
      {"gXYZ", xyz(0x00006299, 0x0000B785, 0x000018DA)},
      {"bXYZ", xyz(0x000024A0, 0x00000F84, 0x0000B6CF)},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
  };
  append_be32(out, static_cast<std::uint32_t>(tags.size()));
  const std::size_t table = out.size();
  out.resize(table + 12 * tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    while (out.size() % 4 != 0) out.push_back(0);
    sig(table + 12 * i, tags[i].first);
    put_be32(out, table + 12 * i + 4, static_cast<std::uint32_t>(out.size()));
    put_be32(out, table + 12 * i + 8, static_cast<std::uint32_t>(tags[i].second.size()));
    out.insert(out.end(), tags[i].second.begin(), tags[i].second.end());
  }
  put_be32(out, 0, static_cast<std::uint32_t>(out.size()));
  return out;
}

}  // namespace pm::test
