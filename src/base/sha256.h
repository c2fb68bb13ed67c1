#pragma once
// SHA-256, for telling a file the program wrote from another one of the
// same name and size.

#include <string>
#include <string_view>

namespace pm {

// The digest of `bytes` as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace pm
