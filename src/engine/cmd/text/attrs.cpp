#include "engine/cmd/text/attrs.h"

#include <algorithm>
#include <vector>

#include "doc/edit/xref_ops.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/resolve.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/shared/text_targets.h"
#include "engine/cmd/text/typing.h"
#include "engine/engine.h"
#include "engine/text_attrs_json.h"

namespace pm {

namespace {

// The run holding the first selected character.
const CharFormat* run_format_of_range(const Story& story, std::size_t start) {
  std::size_t at = 0;
  for (const CharRun& run : story.chars) {
    at += run.len;
    if (at > start) return &run.format;
  }
  return story.chars.empty() ? nullptr : &story.chars.back().format;
}

}  // namespace

CommandResult handle_type_selection_attrs(Engine& engine, json::Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::vector<TextTarget> targets = resolve_text_targets(engine);
  if (targets.empty()) return json::Value();
  const TextTarget& target = targets.front();
  const Document& doc = *slot->document;
  const Story* story = resolve_text_ref(doc, target.ref);
  if (!story) return Err(command_error_from_doc_error(DocError::no_such_story(target.ref.story)));
  const std::size_t start = std::min(target.start, story->text.size());
  const ParaFormat para = story->paras.empty()
                              ? para_format_default()
                              : story->paras[std::min(count_lf(story->text, start), story->paras.size() - 1)];
  const CharFormat* found = target.start < target.end ? run_format_of_range(*story, target.start)
                                                      : run_format_at_caret(*story, target.start);
  const CharFormat& run = found ? *found : shared_char_format_default();
  const ResolvedPara resolved = resolve_para_format(*doc.styles, para);
  const CharProps chars = resolve_char_format(*doc.styles, resolved.chars, run);
  json::Object out;
  out.insert_or_assign("story", json::Value(target.ref.story));
  out.insert_or_assign("paragraphStyle", json::Value(para.style));
  out.insert_or_assign("characterStyle", json::Value(run.style));
  out.insert_or_assign("para", para_props_to_json(resolved.para));
  out.insert_or_assign("chars", char_props_to_json(chars));
  out.insert_or_assign("paraOverrides",
                       json::Value(static_cast<std::uint64_t>(para_attrs_count_set(para.para))));
  out.insert_or_assign("charOverrides",
                       json::Value(static_cast<std::uint64_t>(char_attrs_count_set(run.over))));
  return json::Value(std::move(out));
}

}  // namespace pm
