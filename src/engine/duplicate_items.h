#pragma once
// Copying page items, with what they show, from one document into another
// (or into the same one): the common step of pasting, pasting into a frame,
// duplicating, placing pages and snippets, and data merge.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/id.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/selection.h"

namespace pm {

// What copies from another document could not keep: a reference to what
// stayed behind would land on whatever the target holds under that number.
struct TransferReport {
  // A copy back into the document it came from: references to what stayed
  // behind still hold there.
  bool same_document = false;
  std::uint64_t xrefs_cut = 0;      // cross-references whose destination stayed behind
  std::uint64_t captions_cut = 0;   // live captions whose item stayed behind
  std::uint64_t links_cut = 0;      // text hyperlinks whose destination page is not in the target
  std::uint64_t swatches_kept = 0;  // same-named swatches defined otherwise in the target
  std::uint64_t styles_kept = 0;    // same-named styles defined otherwise in the target
  // One text each, for the command's warnings.
  std::vector<std::string> warnings() const;
};

// Makes the copies. Each copy takes fresh ids from `target`, for itself,
// its members, its story (frames of one story copied together share the
// copy), that story's tables, text anchors and anchored items; its
// pictures are the target's own when it holds the very same picture under
// that number, else they come in under a fresh number. Once every copy is
// made, `finish` points cross-references and captions among the copies at
// the copies. Given a report, the source is another document: a reference
// to what was not copied is cut and counted; without one, the source is a
// snapshot of the target and such references keep their targets.
class ItemCopier {
 public:
  ItemCopier(Document& target, const Document& source, TransferReport* from_other = nullptr);

  // An upper bound of the ids the copy of `item` takes.
  std::uint64_t ids_needed(const Item& item) const;
  Item copy(const Item& original);
  // The copies' cross-references follow their destinations; given them,
  // the copies' captions their items. Once, after the last copy.
  void finish(std::vector<Item>* copies = nullptr);

  const std::map<Id, Id>& item_map() const { return items_; }
  const std::map<Id, Id>& story_map() const { return stories_; }

 private:
  Id bring_asset(Id id);
  void bring_story_assets(Story& story);
  void fix_captions(Item& item);

  Document& target_;
  const Document& source_;
  TransferReport* report_;
  std::map<Id, Id> items_;    // source item -> its copy
  std::map<Id, Id> stories_;  // source story -> its copy
  std::map<Id, Id> anchors_;  // source text anchor -> the copy's
  std::map<Id, Id> assets_;   // source picture -> the target's
};

// The copies duplicate_items makes, with what they need brought into the
// target and their layers settled, not yet placed on any spread.
DocResult<std::vector<Item>> copy_items(Document& target, const Document& source, const std::vector<Id>& ids,
                                        double dx, double dy, TransferReport* from_other = nullptr);

// For each id naming an item of `source` (at any depth; others skipped), in
// order: a deep copy moved by (dx, dy) as ItemCopier makes it, put on top
// of the spread's stacking order. A story missing from the source becomes
// an empty one. From another document a copy goes to the target's layer of
// its layer's name, which comes along when the target has none; otherwise
// it keeps its layer when the target has it, else it takes the target's
// first layer. The new ids in order; "no spread {n}"
// from the first insertion that fails, when `target` may already hold
// earlier copies (callers edit a working copy). `source` must not be
// `target`: pass a snapshot to copy within one document.
DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx, double dy,
                                           TransferReport* from_other = nullptr);

// The swatches and the paragraph and character styles of `source` the
// target lacks, by name; a same-named one keeps the target's definition
// (counted in the report when it differs).
void bring_looks(Document& target, const Document& source, TransferReport* report = nullptr);
void bring_looks(Document& target, const Styles& styles, const std::vector<Swatch>& swatches,
                 TransferReport* report = nullptr);

struct TextClipboard;

// Pastes copied text into `story` at `at` (its text already cut there):
// `story` is the story `story_id` of `doc`, or a text inside one (0). What
// the text uses comes with it (bring_looks), its anchored items as
// ItemCopier copies them, its text hyperlinks when the story is a story of
// its own; from another document (`report->same_document` false) a
// cross-reference to an anchor that stayed behind is cut. The pasted
// text's end; "not enough ids" leaves the story unchanged.
DocResult<std::size_t> paste_copied_text(Document& doc, Story& story, Id story_id, std::uint64_t at,
                                         const Story& slice, const TextClipboard& from,
                                         TransferReport& report);

}  // namespace pm
