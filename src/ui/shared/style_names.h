#pragma once
// Style names as the interface shows them: the three built-in names in the
// interface language, every other name exactly as the document stores it.

#include <string_view>

namespace pm {

// `language` empty: English; any other value: French. The result is `name`
// itself or a translation that lives for the whole run; nothing is copied.
// The generated contents styles ("TOC Title", "TOC Level {n}") are shown in
// French too.
std::string_view localize_style_name(std::string_view language, std::string_view name);

// Layer and object names the program gives itself, shown in the interface
// language: "Layer {n}" in French, the edition's French names ("Fond perdu"
// …) in English. Any other name is shown as stored; the document keeps the
// stored name either way.
std::string_view localize_default_name(bool french, std::string_view name);

}  // namespace pm
