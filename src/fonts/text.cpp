#include "fonts/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "base/strings.h"
#include "base/utf8.h"

namespace pm::fonttext {

namespace {
std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  for (auto [off, cp] : utf8::chars(s)) {
    (void)off;
    if (cp >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string from_utf16(const char16_t* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    }
    utf8::append(out, c);
  }
  return out;
}
}  // namespace

std::string lower(std::string_view s) {
  std::u16string in = to_utf16(s);
  std::vector<char16_t> out(in.size() * 3 + 4);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                           reinterpret_cast<const UChar*>(in.data()), int32_t(in.size()), "", &err);
  if (U_FAILURE(err)) return to_lower_ascii(s);
  return from_utf16(out.data(), std::size_t(n));
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    auto d = utf8::decode(s, b);
    if (!is_white_space(d.cp)) break;
    b += d.size;
  }
  while (e > b) {
    std::size_t p = utf8::prev_char(s, e);
    if (!is_white_space(utf8::decode(s, p).cp)) break;
    e = p;
  }
  return s.substr(b, e - b);
}

bool family_equal(std::string_view a, std::string_view b) { return equals_ascii_ci(a, b); }

}  // namespace pm::fonttext
