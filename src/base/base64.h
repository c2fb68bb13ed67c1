#pragma once
// Base64 (RFC 4648, the standard alphabet): file contents inside JSON
// answers and data URLs.

#include <string>
#include <string_view>

namespace pm {

// Padded with "=", without line breaks.
std::string base64_encode(std::string_view bytes);
// Reads the standard and the URL-safe alphabets and skips every other
// byte (padding, white space); never fails.
std::string base64_decode(std::string_view text);

}  // namespace pm
