#pragma once
// The entry that composes one story of a document into its frame chain.

#include "base/id.h"
#include "compose/chain.h"
#include "compose/composed.h"

namespace pm {

struct Document;
struct ComposeTrail;
struct ComposeResume;

// Composes the story into its frame chain. Never fails: a story the document
// does not hold gives an empty composition with just its id.
ComposedStory compose_story(const Document& doc, Id story_id, const ComposeOptions& options);

// The same, leaving in `trail` what a later composition needs to resume
// from this one, and resuming from `resume` (an earlier composition of the
// same story in the same frames) when given. `slots`, when given, are the
// story's frames as collect_story_frames gives them for this document.
ComposedStory compose_story_resuming(const Document& doc, Id story_id, const ComposeOptions& options,
                                     ComposeTrail& trail, const ComposeResume* resume,
                                     const std::vector<FrameSlot>* slots = nullptr);

}  // namespace pm
