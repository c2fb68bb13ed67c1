#pragma once
// Style names as the interface shows them: the three built-in names in the
// interface language, every other name exactly as the document stores it.

#include <string_view>

namespace pm {

// `language` empty: English; any other value: French. The result is `name`
// itself or a translation that lives for the whole run; nothing is copied.
std::string_view localize_style_name(std::string_view language, std::string_view name);

}  // namespace pm
