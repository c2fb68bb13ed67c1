#pragma once
// Copying page items, with what they show, from one document into another
// (or into the same one): the common step of pasting, pasting into a frame
// and duplicating.

#include <vector>

#include "base/id.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/selection.h"

namespace pm {

// The copies duplicate_items makes, with what they need brought into the
// target and their layers settled, not yet placed on any spread.
DocResult<std::vector<Item>> copy_items(Document& target, const Document& source, const std::vector<Id>& ids,
                                        double dx, double dy);

// For each id naming an item of `source` (at any depth; others skipped), in
// order: a deep copy moved by (dx, dy) with fresh ids from `target` (members
// depth first), put on top of the spread's stacking order. A copied text
// frame brings its story under a fresh id taken right after its own (frames
// of one story copied together share the new story; a story missing from
// the source becomes an empty one); a graphic brings its asset when the
// target has none of that id; a copy keeps its layer when the target has
// it, else it takes the target's first layer. The new ids in order; "no
// spread {n}" from the first insertion that fails, when `target` may
// already hold earlier copies (callers edit a working copy). `source` must
// not be `target`: pass a snapshot to copy within one document.
DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx,
                                           double dy);

}  // namespace pm
