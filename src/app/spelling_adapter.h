#pragma once
// The canvas's spelling marks ask the engine's Hunspell-backed word check.

#include "ui/canvas/overlays/text_marks.h"

namespace pm::app {

class HunspellSpellChecker final : public overlay::SpellChecker {
 public:
  overlay::MisspeltRanges misspelt(const Document& doc, const Story& story,
                                   const std::vector<std::string>& user_words) const override;
};

}  // namespace pm::app
