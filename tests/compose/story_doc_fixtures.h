#pragma once
// Small documents for composition tests: A4-ish pages, one page per spread,
// text frames with plain options (no insets, gutter 12) and stories set in
// 10 pt type on a fixed 12 pt leading, so line positions are easy to reason
// about.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "doc/document.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/edit/presets.h"
#include "doc/text/story_ops.h"

namespace pm::test {

inline Document pages_doc(std::uint64_t pages, double width = 595, double height = 842) {
  NewDocumentOptions o;
  o.width = width;
  o.height = height;
  o.pages = pages;
  o.margins = {36, 36, 36, 36};
  return document_new(o);
}

// 10 pt on 12 pt leading, flush left.
inline ParaFormat body_format() {
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  return f;
}

inline TextFrameOptions& frame_options(Document& doc, Id frame) {
  Item* item = item_by_id_mut(doc, frame);
  EXPECT_NE(item, nullptr);
  return std::get<TextFrame>(item->content).options;
}

// A frame on `spread` with its own story of `text`; plain options with the
// given column count. Returns (frame id, story id).
inline std::pair<Id, Id> add_frame(Document& doc, std::size_t spread, Rect rect, std::string_view text,
                                   std::uint32_t columns = 1, const ParaFormat& format = body_format()) {
  const auto r = new_text_frame(doc, SpreadList::Doc, spread, rect, std::nullopt, text, format);
  EXPECT_TRUE(r.has_value());
  TextFrameOptions& o = frame_options(doc, r->first);
  o = text_frame_options_default();
  o.columns = columns;
  o.gutter = 12;
  return *r;
}

// Frames on spreads 0, 1, ... threaded into the first frame's story.
inline std::pair<std::vector<Id>, Id> threaded_frames(Document& doc, std::size_t count, Rect rect,
                                                      std::string_view text, std::uint32_t columns = 1,
                                                      const ParaFormat& format = body_format()) {
  std::vector<Id> frames;
  Id story = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [frame, s] = add_frame(doc, i, rect, i == 0 ? text : "", columns, format);
    if (i == 0)
      story = s;
    else
      EXPECT_TRUE(thread_frames(doc, frames.back(), frame).has_value());
    frames.push_back(frame);
  }
  return {frames, story};
}

// 40 paragraphs of 25 to 55 "word"s, which fill about 8 frames of
// {36, 36, 336, 336}; with `page_markers`, every ninth from the fifth ends
// " on page " and the page number marker.
inline std::string word_paragraphs(bool page_markers = false) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += i ? "\n" : "";
    for (int w = 0; w < 25 + (i * 11) % 31; ++w) text += w ? " word" : "word";
    if (page_markers && i % 9 == 4) text += " on page \xEE\x80\x80";
  }
  return text;
}

// n one-line paragraphs "Line 000" .. of 9 bytes each (with the line feed).
inline std::string numbered_lines(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += '\n';
    const std::string num = std::to_string(i);
    text += "Line " + std::string(3 - num.size(), '0') + num;
  }
  return text;
}

inline Story& story_mut(Document& doc, Id story) { return *story_by_id_mut(doc, story); }

}  // namespace pm::test
