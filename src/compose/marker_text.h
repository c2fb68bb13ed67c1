#pragma once
// What the marker characters of a paragraph stand for, handed to shaping:
// the page number and the text variables of the current page, note and
// endnote numbers, cross-reference texts and the sizes of anchored objects;
// and the list label (bullet or number) put in front of a paragraph.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compose/chain.h"
#include "compose/cluster.h"
#include "doc/text/resolve.h"

namespace pm {

struct Document;
struct Story;

struct FootnoteState;

// The marker texts of every paragraph of one composition of one story.
// Built once per composition: it keeps the variable texts of each page and
// the marker positions of the story, so a paragraph costs only its own
// markers.
class MarkerTexts {
 public:
  MarkerTexts(const Document& doc, const Story& story, const ComposeOptions& options);

  // The context of the paragraph [start, end). `slot` is the frame the flow
  // is in (the last one when it ran past the chain; null for an empty
  // chain); the references of the paragraph are numbered in `footnotes`
  // when the story's notes pair up with them.
  StoryShapeContext paragraph_context(std::uint64_t start, std::uint64_t end, const FrameSlot* slot,
                                      FootnoteState* footnotes = nullptr);

  // The page whose text variables the paragraph shows, if any.
  std::optional<std::uint64_t> page_key(const FrameSlot* slot) const;

 private:
  const std::vector<std::string>& variable_texts(std::optional<std::uint64_t> page);
  std::uint32_t endnote_base();

  const Document& doc_;
  const Story& story_;
  const ComposeOptions& options_;
  std::vector<std::string> hidden_;
  bool has_variables_ = false;
  std::map<std::optional<std::uint64_t>, std::vector<std::string>> variables_;
  std::vector<std::uint64_t> endnotes_;
  std::vector<std::uint64_t> xrefs_;
  std::vector<std::uint64_t> objects_;
  std::optional<std::uint32_t> endnote_base_;  // before the story's first endnote
};

// --- list labels ----------------------------------------------------------------

// Per paragraph: whether it is an item of a named numbered list, and its
// number there.
struct NamedListNumber {
  bool named = false;
  std::uint32_t number = 0;
  friend bool operator==(const NamedListNumber&, const NamedListNumber&) = default;
};

// The numbers of the story's paragraphs in named numbered lists, each list
// counted from where the earlier stories left it when the document's list
// continues across stories.
std::vector<NamedListNumber> named_list_numbers(const Document& doc, const Story& story);

struct ListLabel {
  std::optional<std::string> text;  // none: the paragraph is no list item
  std::uint64_t counter = 0;        // the unnamed-list counter after the paragraph
  friend bool operator==(const ListLabel&, const ListLabel&) = default;
};

// The label of paragraph `p`; `counter` counts the unnamed numbered items
// before it (a paragraph outside any list resets it, a bullet keeps it).
ListLabel list_label(const ParaProps& para, const std::vector<NamedListNumber>& named, std::uint64_t p,
                     std::uint64_t counter);

}  // namespace pm
