#pragma once
// Marks on the composed text: hidden characters (spaces, tabs, no-break
// spaces, line separators, paragraph and story ends) and the red zigzag
// under words the spelling check does not know.

#include <imgui.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "compose/compose_cache.h"
#include "ui/canvas/overlays/overlay_common.h"

namespace pm::overlay {

// Misspelt byte ranges of a text, in text order.
using MisspeltRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// The spelling check the marks ask; the engine's spelling family provides
// one. Called on the interface thread.
class SpellChecker {
 public:
  virtual ~SpellChecker() = default;
  virtual MisspeltRanges misspelt(const Document& doc, const Story& story,
                                  const std::vector<std::string>& user_words) const = 0;
};

// The misspelt ranges of each story, kept between frames. An entry holds the
// story it was made for, so an edited story (a new shared value) is checked
// again even when the new value happens to sit where the old one was.
class SpellingCache {
 public:
  // The ranges for the story as it is, checked when the cached entry was made
  // for another story value or another number of user words.
  std::shared_ptr<const MisspeltRanges> ranges(const Document& doc, const Shared<Story>& story,
                                               const SpellChecker& checker);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Shared<Story> story;  // keeps the checked value, and so its address, alive
    std::size_t user_words = 0;
    std::shared_ptr<const MisspeltRanges> ranges;
  };
  std::map<Id, Entry> entries_;
};

// The interface's spelling cache, in the toolkit's memory under "dyn_spell".
std::shared_ptr<SpellingCache> spelling_cache(ImGuiContext& ctx);

struct TextMarkInputs {
  ComposeCache& compose;
  const ImFont* font = nullptr;           // the interface's proportional font
  const SpellChecker* checker = nullptr;  // none: no spelling marks
  SpellingCache* spelling = nullptr;      // none: no spelling marks
};

// Hidden characters, then spelling marks, as the options ask. Frames whose
// bounds miss the visible area are skipped.
void draw_text_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                     const OverlayView& view, const OverlayOptions& options, const TextMarkInputs& inputs);

// The two halves, for callers that put the transparency highlight between.
void draw_hidden_characters(ImDrawList& list, const Document& doc,
                            std::span<const SpreadPlacement> placements, const OverlayView& view,
                            ComposeCache& compose, const ImFont* font);
void draw_spelling_marks(ImDrawList& list, const Document& doc, std::span<const SpreadPlacement> placements,
                         const OverlayView& view, ComposeCache& compose, const SpellChecker& checker,
                         SpellingCache& cache);

}  // namespace pm::overlay
