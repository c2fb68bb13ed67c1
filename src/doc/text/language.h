#pragma once
// Language names as documents and imported files spell them, turned into
// BCP 47 tags.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pm {

// The tag of a language name ("English: USA", "$ID/French: Canadian",
// "en-US"), or none. Tags live as long as the process.
std::optional<std::string_view> language_to_bcp47(std::string_view name);
// The tag before its first "-".
std::string_view primary_language_subtag(std::string_view tag);

// Most distinct tags of the code form kept by the process.
inline constexpr std::size_t kMaxComputedLanguageTags = 512;

}  // namespace pm
