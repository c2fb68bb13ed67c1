#pragma once
// Text frames: making a frame with its own story, and threading frames.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "base/id.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "geom/point.h"

namespace pm {

// Makes a story of `text` (every paragraph in `format`) and a rectangular
// text frame showing it, styled with the document's default text-frame
// object style, in front of the spread. The frame takes nextId + 1, the
// story nextId + 2. Returns (frame id, story id), or the error of
// insert_item, checked before any id is issued.
DocResult<std::pair<Id, Id>> new_text_frame(Document& doc, SpreadList list, std::size_t spread,
                                            const Rect& rect, std::optional<Id> layer, std::string_view text,
                                            const ParaFormat& format);

// A text frame made over a page's margin box takes the page's column count
// (0 counted as 1) and gutter, so its text keeps to the page's columns
// instead of running across the gutter. Nothing for other items.
void take_page_columns(Item& frame, const Page& page);

// Threads frame `next` right after frame `from` in the story `from` shows.
// `next` must be an empty frame or show a story of its own with no text and
// no other frame; that story is removed.
DocResult<void> thread_frames(Document& doc, Id from, Id next);

// Before a frame's content is replaced by an edit by id: a text frame
// leaves its story's thread, and a story left with no frame goes, so that no
// story names a frame that no longer shows it. Nothing for other items.
void release_text_frame(Document& doc, Id frame);

}  // namespace pm
