#pragma once
// What the reflowable book and the web page put inside <body>: a section
// per story and a figure per graphic in reading order, with the placed
// files the markup names and the headings for navigation.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared.h"
#include "doc/asset.h"
#include "epub/story_markup.h"

namespace pm {

struct Document;

struct MediaFile {
  std::string mediaType;
  Shared<Bytes> data;  // the asset's own bytes, or the PNG made from them
};

struct NavHeading {
  std::string id;    // the section's id, "s0"
  std::string text;  // the story's first line, at most 60 characters, not escaped
};

struct ContentBody {
  std::string markup;
  std::map<std::string, MediaFile> files;  // by package path: a file used twice is listed once
  std::vector<NavHeading> headings;
  std::vector<std::string> warnings;  // what the markup could not hold
};

// Turns a package path ("images/12.png"), its media type and bytes into the
// text of a src or poster attribute.
using ResourceResolver =
    std::function<std::string(std::string_view path, std::string_view media_type, const Bytes& bytes)>;

// Images other than JPEG, PNG, GIF and SVG are stored as PNG, which every
// reading system shows, and so is an SVG that names a DOCTYPE with
// declarations, entities, scripts or anything outside itself; an image that
// cannot be read is left out. Each page whose content is written gets an
// anchor "page{n}" (from 1) for links to it. Notes are written after their
// story's section (EPUB) or in a notes section at the end (`NoteMarkup::Html`).
ContentBody build_content_body(const Document& doc, const ResourceResolver& resolve,
                               NoteMarkup notes = NoteMarkup::Epub);

// An SVG a reading system may show: without its DOCTYPE and without the
// presentation attributes the EPUB's SVG schema does not allow on their
// elements, or none when it declares entities or refers to anything
// outside itself.
std::optional<std::string> self_contained_svg(std::string_view svg);

}  // namespace pm
