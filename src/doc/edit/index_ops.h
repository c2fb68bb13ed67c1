#pragma once
// The generated index: its default options, and the paragraphs built from
// the index references of a document, located on their pages.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/edit/index_topics.h"
#include "doc/note_options.h"
#include "doc/story_marks.h"

namespace pm {

IndexSpec index_spec_default();

// An index reference with the absolute pages it covers, when it lies on a
// page.
struct LocatedIndexRef {
  IndexRef ref;
  std::optional<PageRange> pages;  // (first, last)
};

struct IndexParagraph {
  std::string text;
  std::string style;
  friend bool operator==(const IndexParagraph&, const IndexParagraph&) = default;
};

using PageLabelFn = std::function<std::string(std::size_t page)>;

// The index in reading order: the title ("Index Title"), section heads
// ("Index Section Head"), and one "Index Level n" paragraph per topic with
// its pages and "See" / "See also" references; with run-in, one paragraph
// per first-level topic holding its subtopics.
std::vector<IndexParagraph> generate_index(const IndexSpec& spec, const std::vector<LocatedIndexRef>& refs,
                                           const PageLabelFn& page_label);

}  // namespace pm
