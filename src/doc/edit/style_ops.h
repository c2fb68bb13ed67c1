#pragma once
// The style sheets of a new document, writable access to a document's style
// sheets, export tags, ink aliases and the hyphenation exception words.
// The style chains and resolution are in doc/resolve.h.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/ink.h"
#include "doc/styles.h"

namespace pm {

struct Document;

// Paragraph styles "[No Paragraph Style]" and "[Basic Paragraph]" (based
// on the first), character style "[None]", object styles "[None]" (sets
// nothing), "[Basic Graphics Frame]" (the default stroke) and "[Basic Text
// Frame]" (fill "[None]", no stroke, paragraph style "[Basic Paragraph]"),
// cell style "[None]" and table style "[Basic Table]", in that order; the
// default names point at the basic styles.
Styles default_styles();

// The document's style sheets for writing, copied first when another
// version of the document shares them.
Styles& styles_mut(Document& doc);

// Tags the text of the document's default paragraph style (and every style
// and paragraph that leaves the language to it) with the language name
// ("French"), so that spelling and hyphenation follow the language the
// document is written in rather than the built-in English.
void set_default_text_language(Document& doc, std::string_view language);

// The export tag stored under "c:" (character) or "p:" (paragraph) and the
// style name, or none.
std::optional<ExportTag> find_export_tag(const Styles& styles, std::string_view name, bool character);

// The ink an ink finally prints as, following at most 8 aliases, and
// whether it prints as process.
std::pair<std::string, bool> resolve_ink_alias(const InkManager& inks, std::string_view ink);

// Each entry trimmed, lower-cased and without its "~" marks, mapped to the
// character counts before each "~" (a repeated position once). A later
// entry of the same word replaces an earlier one.
std::map<std::string, std::vector<std::size_t>> hyphenation_exception_map(
    const std::vector<std::string>& entries);

}  // namespace pm
