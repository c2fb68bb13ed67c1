#pragma once
// The A4 page the rendering and canvas benchmarks draw: 44 paragraphs of
// 10 pt text in one two-column frame inside 36 pt margins. Each benchmark
// adds its own items.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "bench_text.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_items.h"
#include "doc/edit/doc_new.h"
#include "doc/text/story_ops.h"

namespace pm::bench {

inline Document two_column_text_page() {
  NewDocumentOptions o;
  o.width = 595.276;
  o.height = 841.89;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  std::string text;
  const std::string para =
      "Pressmere lays out booklets, zines and books. Frames hold the text of a story, which flows from one "
      "frame into the next; pictures sit in frames of their own and are clipped to them. ";
  for (int i = 0; i < 22; ++i) {
    if (i) text += '\n';
    text += para + para;
  }
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  const auto frame =
      new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 559, 806}, doc.layers.front().id, text, f);
  if (frame) std::get<TextFrame>(item_by_id_mut(doc, frame->first)->content).options.columns = 2;
  return doc;
}

// `pages` A4 pages, each with a frame inside 36 pt margins, threaded into
// one story of the benchmark text at 10 on 12 pt that fills them (what does
// not fit is overset): the main job's long document.
inline Document threaded_a4_pages(std::size_t pages) {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.pages = pages;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  ParaFormat f = para_format_default();
  f.chars.size = 10.0;
  f.chars.leading = LeadingPoints{12.0};
  const std::string text = body_text(pages * 7000);
  Id previous = 0;
  for (std::size_t i = 0; i < pages; ++i) {
    const auto r = new_text_frame(doc, SpreadList::Doc, i, Rect{36, 36, kA4Width - 36, kA4Height - 36},
                                  doc.layers.front().id, i == 0 ? std::string_view(text) : "", f);
    if (!r) break;
    if (previous) (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  return doc;
}

// `pages` A4 pages, each with a text frame of `frame_height` inside 36 pt
// margins, threaded into one story of `text` in `format` (10 on 12 pt when
// none is given); the document and the story's id.
inline std::pair<Document, Id> threaded_a4_story(std::size_t pages, double frame_height,
                                                 const std::string& text,
                                                 std::optional<ParaFormat> format = std::nullopt) {
  NewDocumentOptions o;
  o.width = kA4Width;
  o.height = kA4Height;
  o.pages = pages;
  o.margins = {36, 36, 36, 36};
  Document doc = document_new(o);
  if (!format) {
    format = para_format_default();
    format->chars.size = 10.0;
    format->chars.leading = LeadingPoints{12.0};
  }
  Id story = 0, previous = 0;
  for (std::size_t i = 0; i < pages; ++i) {
    const Rect rect{36, 36, kA4Width - 36, 36 + frame_height};
    const auto r = new_text_frame(doc, SpreadList::Doc, i, rect, std::nullopt,
                                  i == 0 ? std::string_view(text) : "", *format);
    if (!r) return {std::move(doc), 0};
    if (i == 0)
      story = r->second;
    else
      (void)thread_frames(doc, previous, r->first);
    previous = r->first;
  }
  return {std::move(doc), story};
}

}  // namespace pm::bench
