#pragma once
// Paragraphs prepared ahead of the composer on helper threads. Placing lines
// is serial (each paragraph starts where the one before ended), but shaping,
// bidi, hyphenation points and, where every column is as wide, the line
// breaks of a paragraph depend only on its own text and format. Helpers do
// that work for the paragraphs after the one being placed; the composer
// takes each result in order and does the work itself for any paragraph
// they did not or could not prepare.
//
// A paragraph is prepared ahead only when its preparation cannot depend on
// where it lands: no marker characters (page numbers, notes, variables,
// anchored objects...), no nested line styles. The composer checks the rest
// (list label, lead text, notes, the column it lands in) when it takes it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "compose/cluster.h"
#include "compose/cluster_style.h"
#include "compose/hyphen_points.h"
#include "compose/line_metrics.h"
#include "compose/linebreak.h"
#include "compose/prepare.h"
#include "compose/support.h"
#include "doc/document.h"
#include "doc/story.h"
#include "fonts/catalogue.h"

namespace pm {

struct AheadParagraph {
  PreparedParagraph prep;
  // The cluster styles the paragraph asked for, in the order it first asked;
  // the clusters index this list until `adopt_ahead_styles` maps them into
  // the composition's table.
  std::vector<ClusterStyle> styles;
  bool adopted = false;
  // The breaks of the whole paragraph at the common column width, and the
  // measures of each of those lines.
  std::optional<std::vector<LineBreak>> lines;
  std::vector<LineMetrics> metrics;
};

struct LookaheadInputs {
  const Document* doc = nullptr;
  const Story* story = nullptr;
  const std::vector<ByteRange>* paragraphs = nullptr;
  const HyphenationExceptions* exceptions = nullptr;
  FontSet fonts;
  StoryShapeContext context;  // what a paragraph without markers is shaped with
  // The width every column of the chain has, when they all have one.
  std::optional<double> columnWidth;
  // Paragraphs not to prepare: the composer expects to take their lines
  // over from an earlier composition.
  std::vector<bool> skip;
};

class ParagraphLookahead {
 public:
  // Prepares paragraphs [first, end of the story) on `helpers` threads.
  ParagraphLookahead(LookaheadInputs inputs, std::size_t first, std::size_t helpers);
  ~ParagraphLookahead();
  ParagraphLookahead(const ParagraphLookahead&) = delete;
  ParagraphLookahead& operator=(const ParagraphLookahead&) = delete;

  // Paragraph p prepared ahead, waiting for a helper still on it; null when
  // no helper prepared it (the caller prepares it). Results stay a few
  // paragraphs behind the latest taken, for keep rollbacks.
  AheadParagraph* take(std::size_t p);

  const StoryShapeContext& context() const { return in_.context; }
  const std::optional<double>& column_width() const { return in_.columnWidth; }

  // How many helpers a composition of `paragraphs` paragraphs gets.
  static std::size_t helper_count(std::size_t paragraphs);

 private:
  enum class State : std::uint8_t { Open, Working, Ready, Skipped };
  struct Slot {
    State state = State::Open;
    std::unique_ptr<AheadParagraph> result;
  };

  void work();
  std::unique_ptr<AheadParagraph> prepare(std::size_t p, std::map<std::string, bool, std::less<>>& missing);
  // Prepares slot p with the lock released, then publishes its result.
  void prepare_slot(std::size_t p, std::map<std::string, bool, std::less<>>& missing,
                    std::unique_lock<std::mutex>& lock);

  LookaheadInputs in_;
  std::mutex mutex_;
  std::condition_variable ready_;    // a slot became Ready or Skipped
  std::condition_variable advance_;  // the composer moved on, or stop
  std::vector<Slot> slots_;
  std::size_t first_ = 0;
  std::size_t next_ = 0;   // the next paragraph a helper claims
  std::size_t taken_ = 0;  // the latest paragraph the composer took, plus one
  bool stop_ = false;
  std::map<std::string, bool, std::less<>> composer_missing_;  // the composer's own, as a helper's
  std::vector<std::thread> threads_;
};

// Maps the clusters of a paragraph prepared ahead into the composition's
// style table, adding the styles it lacks in the order the paragraph asked
// for them, as preparing it in place would have.
void adopt_ahead_styles(AheadParagraph& ahead, ClusterStyleTable& table);

}  // namespace pm
