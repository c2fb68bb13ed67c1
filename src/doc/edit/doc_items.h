#pragma once
// Finding, reaching and changing page items, and the make-unique accessors
// through which an edit reaches a shared spread, item, story or style sheet
// (copy on write: only what lies on the way is copied).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/shared.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/style_ops.h"  // styles_mut

namespace pm {

// Which list of a document holds a spread: its own spreads (0) or the parent
// spreads (1).
enum class SpreadList : std::uint8_t { Doc, Parent };

// Where an item lives: the list, the spread's index in it, and the index
// path from the spread's top-level items down through group members (the
// item's own index last).
struct ItemLocation {
  SpreadList list = SpreadList::Doc;
  std::size_t spread = 0;
  std::vector<std::size_t> path;
  friend bool operator==(const ItemLocation&, const ItemLocation&) = default;
};

const std::vector<Shared<Spread>>& spread_list(const Document& doc, SpreadList list);
std::vector<Shared<Spread>>& spread_list(Document& doc, SpreadList list);

// --- Make unique ------------------------------------------------------------

Spread& spread_make_mut(Shared<Spread>& spread);
// The spread at that position for writing; nullptr when there is none.
Spread* spread_make_mut(Document& doc, SpreadList list, std::size_t index);
Item& item_make_mut(Shared<Item>& item);
Story& story_make_mut(Shared<Story>& story);
Story& story_make_mut(Document& doc, Shared<Story>& story);
// styles_mut(doc) is declared with the style sheet operations.

// --- Look-ups -----------------------------------------------------------------

// Null when the document has no story of that id.
Shared<Story> story_by_id(const Document& doc, Id id);
Story* story_by_id_mut(Document& doc, Id id);

// Searched in the document spreads, then the parent spreads, each spread's
// items in order and group members depth first. Null when absent. Items
// anchored in stories are not found.
Shared<Item> item_by_id(const Document& doc, Id id);
// What an item is, for labels and lists: "text frame", "image", "group",
// "rectangle", "ellipse", "polygon", "line" or "path".
std::string_view item_kind_name(const Item& item);
std::optional<ItemLocation> find_item_location(const Document& doc, Id id);
std::optional<std::vector<std::size_t>> find_item_path(const std::vector<Shared<Item>>& items, Id id);
// The item for writing after making its spread, every group on the way and
// the item itself unique; nullptr (and nothing copied) when absent.
Item* item_by_id_mut(Document& doc, Id id);
// The top-level item that holds the item (itself when in no group).
std::optional<Id> top_level_item_id(const Document& doc, Id id);
// Appends the item's id, then its members' depth first.
void collect_item_ids(const Item& item, std::vector<Id>& out);
// The ids in their order, each once, without those of items a group also
// listed holds: what a list of selected items stands for, so that nothing
// is copied twice. Ids no spread holds are kept as they are.
std::vector<Id> outermost_item_ids(const Document& doc, const std::vector<Id>& ids);

// --- Edits ----------------------------------------------------------------------

// Puts the item, shared afresh, into the spread's top-level items at the
// position (clamped; 0 is the back) or in front; returns its id. "no spread
// Doc({n})" or "no spread Parent({n})" when the spread does not exist.
DocResult<Id> insert_item(Document& doc, SpreadList list, std::size_t spread, Item item,
                          std::optional<std::size_t> position = std::nullopt);
// Takes the item out of its spread or group. Every text frame taken out
// leaves its story's thread, and a story left without frames goes. "no such
// item {id}"; "no such story {id}" when a removed frame names a missing story
// (the item is out already).
DocResult<Shared<Item>> remove_item(Document& doc, Id id);
// Takes every text frame of the item (itself or a group member) out of its
// story's thread, as removing it does: for content an edit replaces. A
// story left without frames goes. The first story named that the document
// lacks, if any.
std::optional<Id> leave_threads(Document& doc, const Item& item);
// Takes a top-level item out of its spread, leaving the stories alone.
DocResult<Shared<Item>> detach_item(Document& doc, Id id);

}  // namespace pm
