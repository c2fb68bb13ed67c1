#pragma once
// Caption texts made from a template of placeholders ({name}, {path},
// {format}, {dimensions}, {ppi}, {label}, {altText}), and the refresh that
// keeps live captions following their source items after every edit.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/id.h"
#include "base/shared.h"
#include "doc/document.h"
#include "geom/transform.h"

namespace pm {

// The longest caption text a template expands to, in bytes and in
// paragraphs; what lies past either is cut. A caption is a few lines beside
// a picture: a template repeating a long label would otherwise make
// megabytes of text for each of a thousand pictures.
inline constexpr std::size_t kMaxCaptionBytes = std::size_t{1} << 16;
inline constexpr std::size_t kMaxCaptionParagraphs = 256;
// The most text one caption command, or the refresh after one edit, makes
// for all its captions together.
inline constexpr std::size_t kMaxCaptionsBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxCaptionsParagraphs = 100'000;

// The template with each placeholder replaced by the source item's value;
// an unknown placeholder, or one without a value, becomes nothing, and a
// "{" without a "}" after it stays as written. `to_spread` is the item's
// transform to its spread (its own with those of its groups). `cut`, when
// given, tells whether the text was cut at the bounds above. The template
// and the values (a picture's metadata) come from outside: the characters a
// story keeps for marks are replaced, and counted in `replaced` when given.
std::string expand_caption_template(const Document& doc, const Item& source, const Affine& to_spread,
                                    std::string_view template_text, bool* cut = nullptr,
                                    std::size_t* replaced = nullptr);

// Whether some item of a document spread, group members included, carries
// a live caption: the runner copies the document for a refresh only then.
bool document_has_live_captions(const Document& doc);

// Whether the story is the text of a live caption of a document spread
// whose picture is there: text that the refresh writes over.
bool is_live_caption_story(const Document& doc, Id story);

// What each live caption's text was last made from, by identity: while
// its frame, the top-level item that holds its source, the source's picture
// and its story are the very same objects, its text cannot have changed, so
// an edit elsewhere expands no template. Kept beside a document's slot.
struct LiveCaptionMemo {
  struct Made {
    SeenPart<Item> frame, holder;
    SeenPart<Asset> asset;
    SeenPart<Story> story;
  };
  std::unordered_map<Id, Made> captions;  // by caption frame
  std::size_t expanded = 0;               // templates expanded: what the refreshes cost
};

// Rewrites the text of every live caption whose expansion differs from its
// story's text; the new text takes the format at the start of the old one.
// Captions whose source or story is gone are left alone, and so are those
// past kMaxCaptionsBytes or kMaxCaptionsParagraphs of new
// text (logged). With a memo, only captions
// whose sources, frames or stories changed since the memo saw them are
// expanded again. Whether any story changed.
bool refresh_live_captions(Document& doc, LiveCaptionMemo* memo = nullptr);

}  // namespace pm
