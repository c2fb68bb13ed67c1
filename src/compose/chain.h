#pragma once
// The frame chain a story composes into: one slot per text frame of the
// story's thread, in the frame's own coordinates (before its transform,
// x right, y down), and what a composition is asked for besides the story.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "compose/composed.h"
#include "doc/edit/note_ops.h"
#include "doc/enums.h"
#include "doc/frame.h"
#include "geom/point.h"

namespace pm {

struct Document;
struct VarContext;     // running-header index of one document state
struct AnchorPageMap;  // text-anchor id to page

// The text-wrap area another item casts on a frame.
struct WrapObstacle {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  WrapMode mode = WrapMode::None;
  friend bool operator==(const WrapObstacle&, const WrapObstacle&) = default;
};

// What the composer knows of one frame of a story's thread.
struct FrameSlot {
  TextFrameOptions options;                       // `path` is always absent here
  std::optional<std::uint64_t> pageKey;           // absolute page index; none on parent spreads
  std::optional<std::pair<double, double>> grid;  // baseline grid: frame-relative start, increment
  bool onPage = false;                            // the two page boxes are valid
  Rect pageBox;
  Rect marginBox;
  std::vector<WrapObstacle> obstacles;
  std::optional<std::string> pageLabel;  // what a page-number marker shows here
  Id frameId = 0;
  Rect contentRect;
  bool vertical = false;  // a vertical story: geometry turned a quarter
  bool leftHandPage = false;
  friend bool operator==(const FrameSlot&, const FrameSlot&) = default;
};

// What a composition is asked for besides the story.
struct ComposeOptions {
  std::optional<std::uint64_t> page;     // page for page-dependent variables instead of each frame's
  std::optional<std::string> pageLabel;  // label for every paragraph instead of each frame's
  std::optional<std::string> leadText;   // placed before the first paragraph (a note's number)
  Shared<VarContext> varContext;         // null when the story uses no running header
  Shared<AnchorPageMap> anchorPages;     // null when the story holds no cross-reference
  // False: every paragraph is prepared on the composing thread, none ahead
  // on a helper (the result is the same).
  bool prepareAhead = true;
  // Set: the composition may stop at a paragraph that starts past this
  // frame (index in the chain), once nothing placed later can move what the
  // frames up to it hold; those frames are then exactly what the whole
  // composition holds, and the later ones are left empty.
  std::optional<std::size_t> stopAfterFrame;
  // Set and true: the composition is not wanted any more; it stops at the
  // next paragraph, its result is meaningless.
  const std::atomic<bool>* cancel = nullptr;
};

// The slots of the story's thread, in thread order; frames that are missing
// or are not text frames are left out. Empty when the document lacks the story.
// `reads_story`, when given, is set to whether the slots depend on the
// story itself besides its frame list (a vertical story, text on a path).
std::vector<FrameSlot> collect_story_frames(const Document& doc, Id story_id, bool* reads_story = nullptr);

// While one lives on a thread, the document it names is taken to stay as it
// is: what each story's chain reads of the whole document (the first page of
// every spread, the spread lists a cache has seen) is worked out once for
// all the stories composed under it instead of once for each, which grew
// with the square of the stories for a document of one story a page.
class DocumentPass {
 public:
  explicit DocumentPass(const Document& doc);
  ~DocumentPass();
  DocumentPass(const DocumentPass&) = delete;
  DocumentPass& operator=(const DocumentPass&) = delete;
  // The innermost pass of this thread when it is for `doc`, else null.
  static DocumentPass* current(const Document& doc);

  const Document& doc;
  NumberingPass numbering;              // where footnotes and continued lists start
  std::vector<std::size_t> firstPages;  // filled when first asked for
  const void* seenBy = nullptr;         // the cache that gave `seenSerial`
  std::uint64_t seenSerial = 0;
  // What every story with a cross-reference or an endnote asks of the whole
  // document, worked out when first asked for: its fingerprint, and the
  // first endnote number of each story (endnote_number_base).
  std::optional<std::uint64_t> fingerprint;
  std::optional<std::unordered_map<Id, std::uint64_t>> endnoteBases;

 private:
  DocumentPass* outer_;
};

// The first page of each document spread, then the page count: the pass's
// when one lives for the document, else worked out into `own`.
const std::vector<std::size_t>& spread_first_pages(const Document& doc, std::vector<std::size_t>& own);
// How many times this process has counted the pages of every spread for
// it, for tests.
std::uint64_t spread_first_pages_count();

// The endnote options' first number plus the endnotes of the stories before
// `story` in reading order (all of them when the document lacks it): the
// pass's table when one lives for the document, else counted for this call.
std::uint64_t endnote_number_base(const Document& doc, Id story);

}  // namespace pm
