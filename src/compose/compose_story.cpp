#include "compose/compose_story.h"

#include <vector>

#include "compose/composer.h"
#include "doc/edit/doc_items.h"
#include "fonts/catalogue.h"

namespace pm {

ComposedStory compose_story(const Document& doc, Id story_id, const ComposeOptions& options) {
  const Shared<Story> story = story_by_id(doc, story_id);
  ComposedStory out;
  out.storyId = story_id;
  if (!story) return out;
  const std::vector<FrameSlot> slots = collect_story_frames(doc, story_id);
  compose_story_into_frames(out, doc, *story, slots, options, font_catalogue());
  return out;
}

ComposedStory compose_story_resuming(const Document& doc, Id story_id, const ComposeOptions& options,
                                     ComposeTrail& trail, const ComposeResume* resume,
                                     const std::vector<FrameSlot>* slots) {
  const Shared<Story> story = story_by_id(doc, story_id);
  ComposedStory out;
  out.storyId = story_id;
  if (!story) return out;
  std::vector<FrameSlot> collected;
  bool reads_story = false;
  if (!slots) {
    collected = collect_story_frames(doc, story_id, &reads_story);
    slots = &collected;
  }
  compose_story_into_frames(out, doc, *story, *slots, options, font_catalogue(), nullptr, &trail, resume);
  trail.slotsReadStory = reads_story;
  return out;
}

}  // namespace pm
