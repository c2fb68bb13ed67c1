#pragma once
// What every way between documents brings: copying page items, with what
// they show, from one document into another (or into the same one), the
// common step of pasting, pasting into a frame, duplicating, placing pages
// and snippets, and data merge; and the kinds of record items refer to
// (`kRecordKinds`), with what a copy keeps of each.

#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/doc_error.h"
#include "doc/document.h"
#include "doc/edit/selection.h"

namespace pm {

// The records an item or a story refers to by id or by name. Each row says
// how a copy into another document gets it: it comes along under the
// target's numbers, it is the target's of that name (a copy where the
// target has none; where the target's differs, it is kept and named), or
// it cannot come and is named as left. Both ItemCopier and the text paste
// go by this list, and the transfer tests walk it.
enum class RecordKind : std::uint8_t {
  Picture,        // an asset: a frame's picture, a cell's, a poster
  Story,          // a text frame's story, with the other frames it threads
  Table,          // a story's table, by its number
  AnchoredItem,   // an item held in the text
  Note,           // a footnote or endnote and its text
  EditorialNote,  // a non-printing note in the text
  TextAnchor,     // a cross-reference's destination
  IndexTopic,     // named in its marker itself
  Hyperlink,      // a link over an item or text
  ButtonPage,     // a button going to a page
  LiveCaption,    // a caption following an item
  Layer,          // by name: a layer is a place, not a look
  Swatch,
  ParagraphStyle,
  CharacterStyle,
  ObjectStyle,
  CellStyle,
  TableStyle,
  StrokeStyle,
  CompositeFont,
  MojikumiTable,
  XrefFormat,
  Condition,
  TextVariable,  // its marker names it by its place in the list
  NumberedList,  // a paragraph's list, which may run on across stories
  XmlTag,        // a tag of an item or of text
  StoryLink,     // a linked story's parent
  ParentItem,    // the parent-spread item a page's copy overrides
  Placeholder,   // a data-merge field over text or a frame
  Count,         // not a kind: how many there are, each with its row below
};

enum class Brought : std::uint8_t {
  Along,   // copied with what uses it; where it cannot be, named
  ByName,  // the target's of that name; a differing one is named
  Left,    // never comes: dropped and named
};

struct RecordKindRow {
  RecordKind kind;
  Brought how;
  std::string_view name;
  // Said with a count: for Along what could not come, for ByName a
  // same-named one kept, for Left what was dropped; empty where nothing
  // can be lost.
  std::string_view said;
  // Said with a count of those the target's list had no room for, where
  // the list has a bound.
  std::string_view no_room = {};
};

inline constexpr RecordKindRow kRecordKinds[] = {
    {RecordKind::Picture, Brought::Along, "picture", ""},
    {RecordKind::Story, Brought::Along, "story", ""},
    {RecordKind::Table, Brought::Along, "table", ""},
    {RecordKind::AnchoredItem, Brought::Along, "anchored item", ""},
    {RecordKind::Note, Brought::Along, "footnote or endnote", ""},
    {RecordKind::EditorialNote, Brought::Along, "editorial note", ""},
    {RecordKind::TextAnchor, Brought::Along, "cross-reference destination",
     "cross-reference(s) lost their destination, which did not come along"},
    {RecordKind::IndexTopic, Brought::Along, "index topic", ""},
    {RecordKind::Hyperlink, Brought::Along, "hyperlink",
     "hyperlink(s) to a page this document does not have were left out"},
    {RecordKind::ButtonPage, Brought::Along, "button going to a page",
     "button action(s) going to a page this document does not have were left out"},
    {RecordKind::LiveCaption, Brought::Along, "live caption",
     "live caption(s) no longer follow their item, which did not come along"},
    {RecordKind::Layer, Brought::ByName, "layer",
     "object(s) went onto this document's layer of the same name, which is hidden or locked"},
    {RecordKind::Swatch, Brought::ByName, "swatch",
     "swatch(es) of the same name keep this document's definition"},
    {RecordKind::ParagraphStyle, Brought::ByName, "paragraph style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::CharacterStyle, Brought::ByName, "character style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::ObjectStyle, Brought::ByName, "object style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::CellStyle, Brought::ByName, "cell style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::TableStyle, Brought::ByName, "table style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::StrokeStyle, Brought::ByName, "stroke style",
     "style(s) of the same name keep this document's definition"},
    {RecordKind::CompositeFont, Brought::ByName, "composite font",
     "composite font(s) of the same name keep this document's definition"},
    {RecordKind::MojikumiTable, Brought::ByName, "mojikumi table",
     "mojikumi table(s) of the same name keep this document's definition"},
    {RecordKind::XrefFormat, Brought::ByName, "cross-reference format",
     "cross-reference format(s) of the same name keep this document's definition"},
    {RecordKind::Condition, Brought::ByName, "condition",
     "condition(s) of the same name keep this document's definition"},
    {RecordKind::TextVariable, Brought::ByName, "text variable",
     "text variable(s) of the same name keep this document's definition",
     "text variable(s) found no place in this document's full list: where used, their text came as plain "
     "text"},
    {RecordKind::NumberedList, Brought::ByName, "numbered list",
     "numbered list(s) of the same name keep this document's definition"},
    {RecordKind::XmlTag, Brought::ByName, "XML tag",
     "XML tag(s) of the same name keep this document's definition"},
    {RecordKind::StoryLink, Brought::Left, "story link",
     "linked story(ies) became ordinary stories: their parent story is in the other document"},
    {RecordKind::ParentItem, Brought::Left, "parent item",
     "object(s) no longer follow their parent item, which is in the other document"},
    {RecordKind::Placeholder, Brought::Left, "data-merge placeholder",
     "data-merge placeholder(s) came as plain text: their data source is the other document's"},
};
inline constexpr std::size_t kRecordKindCount = std::size(kRecordKinds);
static_assert(kRecordKindCount == static_cast<std::size_t>(RecordKind::Count), "every kind has its row");

// What copies from another document could not keep: a reference to what
// stayed behind would land on whatever the target holds under that number.
struct TransferReport {
  // A copy back into the document it came from: references to what stayed
  // behind still hold there.
  bool same_document = false;
  // Per kind, in the order of kRecordKinds: what its row's text says.
  std::array<std::uint64_t, kRecordKindCount> said{};
  // Per kind, what its row's `no_room` says.
  std::array<std::uint64_t, kRecordKindCount> no_room{};
  void add(RecordKind kind, std::uint64_t n = 1) { said[static_cast<std::size_t>(kind)] += n; }
  std::uint64_t count(RecordKind kind) const { return said[static_cast<std::size_t>(kind)]; }
  // One text each, for the command's warnings; kinds of one text together.
  std::vector<std::string> warnings() const;
};

// The answer of every way between documents: `out` (an object, or none)
// with the report's warnings after those it holds. The edit's own warnings
// (endnotes that show nowhere) follow when edit_active_document adds them,
// so each way answers with the same list in the same order.
json::Value with_transfer_warnings(json::Value out, const TransferReport& report);

// Makes the copies. Each copy takes fresh ids from `target`, for itself,
// its members, its story (frames of one story copied together share the
// copy), that story's tables, text anchors and anchored items; its
// pictures are the target's own when it holds the very same picture under
// that number, else they come in under a fresh number. Once every copy is
// made, `finish` points cross-references and captions among the copies at
// the copies, and a linked story copied with its parent follows the
// parent's copy. Given a report, the source is another document: a
// reference to what was not copied is cut and counted, as are a linked
// story's link to a parent left behind, a page copy's parent item, a
// button's page the target lacks and the data-merge placeholders over what
// was copied (the Along and Left rows of kRecordKinds); without one, the
// source is a snapshot of the target and such references keep their
// targets. Text variable markers follow their variables' names; one the
// target's full list had no place for becomes the variable's text.
class ItemCopier {
 public:
  ItemCopier(Document& target, const Document& source, TransferReport* from_other = nullptr);

  // An upper bound of the ids the copy of `item` takes.
  std::uint64_t ids_needed(const Item& item) const;
  Item copy(const Item& original);
  // The copies' cross-references follow their destinations; given them,
  // the copies' captions their items. Once, after the last copy.
  void finish(std::vector<Item>* copies = nullptr);
  // The target's page count, when the caller keeps it (finish counts the
  // pages otherwise).
  void set_target_pages(std::size_t pages) { target_pages_ = pages; }

  const std::map<Id, Id>& item_map() const { return items_; }
  const std::map<Id, Id>& story_map() const { return stories_; }

  // What text copied from the source uses by number comes into the
  // target: the pictures of its cells and notes, and its text variables'
  // places (by name, once the target holds what came by name).
  void bring_text(Story& story);
  // The same for the text markers of [from, to) of `story` alone; where
  // the range now ends (a variable the target had no place for becomes its
  // text).
  std::size_t bring_variables(Story& story, std::size_t from, std::size_t to);
  Id bring_asset(Id id);

 private:
  bool from_other() const;
  const std::vector<std::size_t>& variable_map();
  void bring_story_assets(Story& story);
  void fix_captions(Item& item);
  // Linked stories follow their parents' copies; from another document,
  // the placeholders over what was copied are named.
  void settle_document_records();

  Document& target_;
  const Document& source_;
  TransferReport* report_;
  std::map<Id, Id> items_;                             // source item -> its copy
  std::map<Id, Id> stories_;                           // source story -> its copy
  std::map<Id, Id> anchors_;                           // source text anchor -> the copy's
  std::map<Id, Id> assets_;                            // source picture -> the target's
  std::vector<std::pair<Id, StoryLink>> links_;        // a linked story's copy, its source link
  std::optional<std::vector<std::size_t>> variables_;  // source variable's place -> the target's
  std::optional<std::size_t> target_pages_;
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
// first layer. A copy that lands on the target's layer of its name where
// that one hides or locks what the source's showed is counted in the report
// (the Layer row), for the answer to say where it went. The new ids in order; "no spread {n}"
// from the first insertion that fails, when `target` may already hold
// earlier copies (callers edit a working copy). `source` must not be
// `target`: pass a snapshot to copy within one document.
DocResult<std::vector<Id>> duplicate_items(Document& target, const Document& source,
                                           const std::vector<Id>& ids, SpreadRef spread, double dx, double dy,
                                           TransferReport* from_other = nullptr);

// What `source` holds by name (the ByName rows of kRecordKinds: swatches,
// every style kind, cross-reference formats, conditions, text variables,
// numbered lists, XML tags) that the target lacks, with the export tags of
// the styles that come; a same-named one keeps the target's definition
// (counted in the report when it differs), and text variables past the
// list's places are counted as having none.
void bring_looks(Document& target, const Document& source, TransferReport* report = nullptr);
void bring_looks(Document& target, const Styles& styles, const std::vector<Swatch>& swatches,
                 TransferReport* report = nullptr);

struct TextClipboard;

// Pastes copied text into `story` at `at` (its text already cut there):
// `story` is the story `story_id` of `doc`, or a text inside one (0). What
// the text uses comes with it (bring_looks), its anchored items as
// ItemCopier copies them, the pictures of its tables' cells and its
// variables' places as ItemCopier::bring_text brings them, its text
// hyperlinks when the story is a story of its own. A cross-reference, in a
// cell or note too, follows a pasted anchor; from another document
// (`report->same_document` false) one to an anchor that stayed behind is
// cut. The pasted
// text's end; "not enough ids" leaves the story unchanged.
DocResult<std::size_t> paste_copied_text(Document& doc, Story& story, Id story_id, std::uint64_t at,
                                         const Story& slice, const TextClipboard& from,
                                         TransferReport& report);

}  // namespace pm
