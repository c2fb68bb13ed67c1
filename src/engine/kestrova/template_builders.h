#pragma once
// The pieces every printable template and the edition's other document
// builders place their contents with: margin boxes, empty graphic frames,
// text frames with their own story, bleed rectangles, colour swatches named
// after their hex text, the sample text of threaded body frames and a few
// edits of a story's paragraphs and runs. They work on the document being
// built and never touch the engine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/id.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/enums.h"
#include "doc/story.h"
#include "geom/point.h"

namespace pm {

inline constexpr double kMmToPt = 72.0 / 25.4;

// The document being built, the seven paragraph-style names of its language
// (title, subtitle, heading 1, heading 2, body, caption, folio) and whether
// its texts are French.
struct TemplateContext {
  Document& doc;
  std::array<std::string, 7> styles;
  bool french = true;

  const std::string& title() const { return styles[0]; }
  const std::string& subtitle() const { return styles[1]; }
  const std::string& heading1() const { return styles[2]; }
  const std::string& heading2() const { return styles[3]; }
  const std::string& body() const { return styles[4]; }
  const std::string& caption() const { return styles[5]; }
  const std::string& folio() const { return styles[6]; }
};

std::array<std::string, 7> template_style_names(bool french);
TemplateContext template_context(Document& doc, bool french);

// The swatch named after the text with its ASCII letters in capitals; made
// from the colour the text names when the document lacks one of that name.
std::string ensure_hex_swatch(Document& doc, std::string_view text);

// The page's spread, its index in it, and the page; none past the last page.
struct PageSpot {
  std::size_t spread = 0;
  std::size_t index = 0;
  const Page* page = nullptr;
};
std::optional<PageSpot> find_page(const Document& doc, std::size_t page);
// A top-level item of the page's spread, made unique for writing; looking
// in one spread keeps long documents' builds linear.
Item* page_item_mut(Document& doc, std::size_t page, Id id);
// "no page {n}" with n counted from 1.
DocError no_page_error(std::size_t page);

// (left, top, width, height) in mm of the page's margin box, relative to
// its top-left corner; the outside margin on the left of a left page.
std::optional<std::array<double, 4>> page_margin_box_mm(const Document& doc, std::size_t page);

// An empty rectangle (left, top, right, bottom in points, spread
// coordinates) with the default graphic-frame object style, in front.
DocResult<Id> add_spread_rect(Document& doc, std::size_t spread, const Rect& rect);
// The same at (x, y, w, h) mm from the page's top-left corner.
DocResult<Id> add_page_rect(Document& doc, std::size_t page, double x, double y, double w, double h);
// A text frame at (x, y, w, h) mm holding the text, every paragraph in the
// style; (frame id, story id).
DocResult<std::pair<Id, Id>> add_page_text_frame(Document& doc, std::size_t page, double x, double y,
                                                 double w, double h, std::string_view text,
                                                 std::string_view style);
// The page and its bleed (the top bleed on every side; only the outer side
// in a facing-pages document).
DocResult<Id> add_bleed_rect(Document& doc, std::size_t page);
// add_bleed_rect on page 0 filled with the dark grey #2A2F31.
DocResult<Id> add_cover_background(TemplateContext& ctx);

void set_story_paper_text(Document& doc, Id story);
void style_second_paragraph(Document& doc, Id story, std::string_view style);
// Three paragraphs in the context's language: "Introduction" in heading 1,
// the sample sentence and the headings hint in the body style.
void fill_sample_text(TemplateContext& ctx, Id frame);

// Story range edits. Offsets past the text count as its end; offsets inside
// a character move back to its start. Each raises the story's revision.
// Every paragraph from the one holding `start` to the one holding `end`.
void story_edit_paragraphs(Story& story, std::uint64_t start, std::uint64_t end,
                           const std::function<void(ParaFormat&)>& edit);
// The runs wholly inside [start, end), split at both ends and merged again.
void story_edit_runs(Story& story, std::uint64_t start, std::uint64_t end,
                     const std::function<void(CharAttrs&)>& edit);
void story_apply_paragraph_style(Story& story, std::uint64_t start, std::uint64_t end,
                                 std::string_view style);
void story_align_paragraphs(Story& story, std::uint64_t start, std::uint64_t end, Align align);
inline void story_center_paragraphs(Story& story, std::uint64_t start, std::uint64_t end) {
  story_align_paragraphs(story, start, end, Align::Center);
}
void story_set_run_fill(Story& story, std::uint64_t start, std::uint64_t end, std::string_view swatch);

}  // namespace pm
