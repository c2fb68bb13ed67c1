// "type.fillWithPlaceholder": whole sentences of placeholder prose, as many
// as the frame thread holds, found by composing candidates in a private copy
// of the document.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "compose/chain.h"
#include "compose/compose_story.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/text/story.h"
#include "engine/cmd/text/text_handlers_b.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {

namespace {

using json::Value;

// Eight sentences; each but the last ends with a period and one space.
constexpr std::array<std::string_view, 8> kSentences = {
    "Ovid ellum quisque arcet velut tempora sint, nonsed et magnis veniam ut labore. ",
    "Doloris amet, sitae ventis consequi delicta rerum quod animi proin sentes. ",
    "Itatur aut fugiam, quos eaquiatis modit et mollum iducia nobis accus. ",
    "Nam remporro dolupta temquas pelesti ium quam fugit odis explique cum. ",
    "Ferum volor aspero ipsant esequae porrovit ratibus dolorem nihitas. ",
    "Ectempos abo verspis sunt fuga, ommolupta vendis alit earchit lam. ",
    "Ique nihilis estium rem et reped mincta corem faccus pa volupiet. ",
    "Lessit ommolup tatium quae nonsequo blam, simus vitatis ame dolorum.",
};

constexpr std::size_t kMaxSentences = 400;
constexpr std::size_t kTestEvery = 3;

// Sets the candidate in the working copy; true when it overflowed, after
// cutting it back to the last sentence that fits (or to the overflow point
// when not even one does).
Result<bool, CommandError> cut_to_fit(Document& work, Id story, std::string& candidate) {
  if (auto set = story_set_text(work, story, candidate); !set)
    return Err(command_error_from_doc_error(set.error()));
  const ComposedStory composed = compose_story(work, story, ComposeOptions{});
  if (!composed.overset) return false;
  const std::size_t g = static_cast<std::size_t>(*composed.overset);
  const std::size_t m = std::min(g, candidate.size());
  // The last ". " wholly inside the part that fits.
  const std::size_t stop = m >= 2 ? candidate.rfind(". ", m - 2) : std::string::npos;
  candidate.resize(stop != std::string::npos ? stop + 1 : std::min(g, candidate.size()));
  return true;
}

}  // namespace

CommandResult handle_type_fill_with_placeholder(Engine& engine, json::Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::optional<Id> frame;
  if (const Value* given = json_object_get(args, "frame"); given && given->kind() == json::Kind::U64)
    frame = given->as_u64();
  else if (!slot->selection.items.empty())
    frame = slot->selection.items.front();
  else if (slot->selection.text && slot->selection.text->frame)
    frame = slot->selection.text->frame;

  std::optional<Id> story;
  if (frame) {
    const Shared<Item> item = item_by_id(*slot->document, *frame);
    if (const auto* tf = item ? std::get_if<TextFrame>(&item->content) : nullptr) {
      story = tf->story;
    } else {
      json::Object convert;
      json::Array ids;
      ids.push_back(Value(*frame));
      convert.insert_or_assign("ids", Value(std::move(ids)));
      convert.insert_or_assign("type", Value("text"));
      if (auto converted = run_command(engine, "object.content", Value(std::move(convert))); !converted)
        return Err(converted.error());
    }
  }
  if (!story) story = story_or_frame_target(engine, args);
  if (!story) return Err(invalid_params_error("type.fillWithPlaceholder", "select a text frame"));

  // Candidates are composed in a private copy; only the final text is an edit.
  Document work = clone_document(*engine.active_slot()->document);
  std::string candidate;
  bool tested = false;
  for (std::size_t i = 0;; ++i) {
    if (i == kMaxSentences) {
      // The last sentences may have come after the last periodic test.
      if (!tested)
        if (auto cut = cut_to_fit(work, *story, candidate); !cut) return Err(cut.error());
      break;
    }
    if (i % kSentences.size() == 0 && !candidate.empty()) candidate += ' ';
    candidate += kSentences[i % kSentences.size()];
    tested = false;
    if (i % kTestEvery == kTestEvery - 1) {
      auto overflowed = cut_to_fit(work, *story, candidate);
      if (!overflowed) return Err(overflowed.error());
      if (*overflowed) break;
      tested = true;
    }
  }
  return edit_active_document(engine, [&](Document& doc, Selection& sel) -> CommandResult {
    if (auto set = story_set_text(doc, *story, candidate); !set)
      return Err(command_error_from_doc_error(set.error()));
    if (sel.text && sel.text->ref.story == *story && !sel.text->nested()) {
      sel.text->anchor = std::min(sel.text->anchor, candidate.size());
      sel.text->focus = std::min(sel.text->focus, candidate.size());
    }
    return Value();
  });
}

}  // namespace pm
