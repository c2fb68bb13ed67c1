#pragma once
// Caption texts made from a template of placeholders ({name}, {path},
// {format}, {dimensions}, {ppi}, {label}, {altText}), and the refresh that
// keeps live captions following their source items after every edit.

#include <cstddef>
#include <string>
#include <string_view>

#include "doc/document.h"
#include "geom/transform.h"

namespace pm {

// The longest caption text a template expands to; what lies past it is cut.
inline constexpr std::size_t kMaxCaptionBytes = std::size_t{1} << 20;

// The template with each placeholder replaced by the source item's value;
// an unknown placeholder, or one without a value, becomes nothing, and a
// "{" without a "}" after it stays as written. `to_spread` is the item's
// transform to its spread (its own with those of its groups).
std::string expand_caption_template(const Document& doc, const Item& source, const Affine& to_spread,
                                    std::string_view template_text);

// Whether some item of a document spread, group members included, carries
// a live caption: the runner copies the document for a refresh only then.
bool document_has_live_captions(const Document& doc);

// Rewrites the text of every live caption whose expansion differs from its
// story's text; the new text takes the format at the start of the old one.
// Captions whose source or story is gone are left alone. Whether any story
// changed.
bool refresh_live_captions(Document& doc);

}  // namespace pm
