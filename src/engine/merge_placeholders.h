#pragma once
// Data-merge placeholders after an edit: each keeps its place only while
// what it is bound to is still there.

namespace pm {

struct Document;

// Drops placeholders whose item is gone or whose range no longer fits the
// text; a text placeholder whose range no longer holds its marker
// ("<<field>>") moves onto the one occurrence of the marker in its story,
// or is dropped when there is none or more than one. Runs after every
// guarded edit.
void revalidate_merge_placeholders(Document& doc);

}  // namespace pm
