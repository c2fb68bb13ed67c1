#pragma once
// The stories of two snapshots of a document, id by id.

#include <map>

#include "base/id.h"
#include "base/shared.h"
#include "doc/story.h"

namespace pm {

// Calls fn(id, before, after) for each story id of either map, in id order,
// the side without it a null Shared, and stops when fn returns false (then
// so does this). Both maps are in key order: one walk side by side, with no
// look-ups, which a key typed into a long document needs.
template <class Fn>
bool for_each_story_pair(const std::map<Id, Shared<Story>>& before, const std::map<Id, Shared<Story>>& after,
                         Fn&& fn) {
  static const Shared<Story> none;
  auto b = before.begin(), a = after.begin();
  while (b != before.end() || a != after.end()) {
    const bool in_before = b != before.end() && (a == after.end() || b->first <= a->first);
    const bool in_after = a != after.end() && (b == before.end() || a->first <= b->first);
    const Id id = in_before ? b->first : a->first;
    const Shared<Story>& was = in_before ? b->second : none;
    const Shared<Story>& now = in_after ? a->second : none;
    if (in_before) ++b;
    if (in_after) ++a;
    if (!fn(id, was, now)) return false;
  }
  return true;
}

}  // namespace pm
