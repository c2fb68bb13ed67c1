#include "doc/hyperlink.h"

#include "base/strings.h"

PM_JSON_INSTANTIATE_VARIANT(pm::HyperlinkDest)
PM_JSON_INSTANTIATE_RECORD(pm::Hyperlink)

namespace pm {

std::optional<std::string> link_address(std::string_view url) {
  if (!starts_with_ascii_ci(url, "http://") && !starts_with_ascii_ci(url, "https://") &&
      !starts_with_ascii_ci(url, "mailto:"))
    return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b > 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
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
