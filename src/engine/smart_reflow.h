#pragma once
// Smart text reflow: after a document edit the pages follow the primary
// story. Pages with threaded frames are added while it oversets, and the
// empty last frame of its thread goes with its page when that page holds
// nothing else and is the document's last.

#include <optional>
#include <string>

namespace pm {

struct Engine;

// Runs on the active slot's current document; a change becomes the slot's
// document (within the command's undo step, as the runner records that step
// afterwards) and raises the revision. Does nothing without a primary story
// or when the story neither oversets nor leaves its last frame empty. A
// story that cannot be made to fit gets the warning that says so, once: the
// slot remembers it, and until the story or the styles change no page is
// added for it again.
std::optional<std::string> smart_text_reflow(Engine& engine);

}  // namespace pm
