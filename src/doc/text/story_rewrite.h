#pragma once
// Replacing many ranges of a story at once. Replacing them one by one with
// story_replace_text costs the length of the story per range; the rewriter
// walks the story once from the front instead, copying the text between the
// ranges with its runs, paragraph formats and mark entries, and writing each
// range's new text where the range was. Its result is that of
// story_replace_text on each range from the last to the first.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "doc/story.h"

namespace pm {

class StoryRewriter {
 public:
  // `old` must outlive the rewriter. Text anchors whose ids are in
  // `keep_anchors` survive a replaced range that holds their marker: the
  // marker, in its own format, follows the new text.
  explicit StoryRewriter(const Story& old, std::set<Id> keep_anchors = {});

  // Replaces [start, end) of the old text by `text`, in the format the old
  // text had at `start` (line feeds in `text` begin paragraphs in the format
  // of the paragraph holding `start`; markers in it get fresh entries).
  // Ranges come in ascending order without overlap; offsets are clamped to
  // the text and taken back to character starts, and a range beginning
  // before the end of the previous one begins there instead. `overlay`, when
  // given, is laid over the format of a non-empty `text`.
  void replace(std::size_t start, std::size_t end, std::string_view text, const CharAttrs* overlay = nullptr);

  // Where the old offset `old_offset`, at or after the end of the last
  // replaced range, lands in the new text.
  std::size_t new_offset(std::size_t old_offset) const;
  // The length of the new text so far: the new text of the last range and
  // the markers it kept end here.
  std::size_t written() const { return out_.text.size(); }
  // The length the new text will have if nothing more is replaced.
  std::size_t new_size() const { return out_.text.size() + (old_.text.size() - pos_); }
  // Ranges replaced so far.
  std::size_t replaced() const { return replaced_; }

  // The new story: the old one's other fields, `rev` raised by one.
  Story finish();

 private:
  void copy_to(std::size_t end);
  void skip_to(std::size_t end);
  void append_run(std::uint64_t len, std::size_t run, const CharAttrs* overlay);
  std::size_t run_holding(std::size_t byte);
  void fresh_mark(unsigned char kind);
  void push_paragraph(const Shared<ParaFormat>& format);
  // The old paragraph's format, shared.
  const Shared<ParaFormat>& old_para(std::size_t index) const;

  const Story& old_;
  const std::vector<CharRun>& runs_;  // the old runs, or one default run
  std::set<Id> keep_anchors_;
  Story out_;
  std::size_t pos_ = 0;   // old text copied or skipped up to here
  std::size_t para_ = 0;  // the old paragraph holding pos_
  std::size_t run_ = 0;   // a run at or before the one holding the byte looked up last
  std::size_t run_start_ = 0;
  std::size_t replaced_ = 0;
  // Index of the next old entry per marked kind: notes, endnotes, anchors,
  // cross-references, index markers, objects, editorial notes.
  std::size_t next_[7] = {};
  // Fresh ids go above every id the old story used.
  Id next_note_ = 0, next_endnote_ = 0, next_anchor_ = 0, next_editorial_ = 0;
  // The last run appended: which old run it came from and whether the
  // overlay lay on it, so that a long stretch in one format costs no
  // comparisons of formats.
  std::size_t last_run_ = SIZE_MAX;
  const CharAttrs* last_overlay_ = nullptr;
  // The format of an emptied text: that of the first range replaced.
  std::size_t empty_run_ = SIZE_MAX;
  // Whether the paragraph being written already took a table link from an
  // old anchor marker it holds.
  bool para_linked_ = false;
  struct Kept {
    std::size_t run;
    std::size_t entry;
  };
  std::vector<Kept> kept_;
};

}  // namespace pm
