#include "doc/hyperlink.h"

#include "base/strings.h"

PM_JSON_INSTANTIATE_VARIANT(pm::HyperlinkDest)
PM_JSON_INSTANTIATE_RECORD(pm::Hyperlink)

namespace pm {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Printable ASCII a URI never holds as it is (RFC 3986); a '%' counts only
// where it does not begin an escape already made.
bool needs_escape(std::string_view url, std::size_t i, bool in_fragment) {
  const auto b = static_cast<unsigned char>(url[i]);
  if (b <= 0x20 || b >= 0x7F) return true;
  switch (url[i]) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    case '#':
      return in_fragment;
    case '%':
      return !(i + 2 < url.size() && is_hex(url[i + 1]) && is_hex(url[i + 2]));
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> link_address(std::string_view url) {
  if (!starts_with_ascii_ci(url, "http://") && !starts_with_ascii_ci(url, "https://") &&
      !starts_with_ascii_ci(url, "mailto:"))
    return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  bool in_fragment = false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (!needs_escape(url, i, in_fragment)) {
      out.push_back(c);
      in_fragment = in_fragment || c == '#';
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

std::optional<std::string_view> outside_address(const HyperlinkDest& dest, std::string& buffer) {
  if (const auto* url = std::get_if<DestUrl>(&dest)) {
    if (url->value.empty()) return std::nullopt;
    return url->value;
  }
  if (const auto* mail = std::get_if<DestEmail>(&dest)) {
    if (mail->value.empty()) return std::nullopt;
    if (starts_with_ascii_ci(mail->value, "mailto:")) return mail->value;
    buffer = "mailto:" + mail->value;
    return buffer;
  }
  return std::nullopt;
}

}  // namespace pm
