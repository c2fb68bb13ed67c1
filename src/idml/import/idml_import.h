#pragma once
// Opening an IDML package as a document, and the story, spread and page-item
// readers the designmap walk calls.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "doc/frame.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/text/outside_text.h"
#include "idml/import/import_context.h"
#include "idml/xml_tree.h"

namespace pm {

// A package may hold no entry larger than this once inflated, nor more than
// kIdmlMaxPackage in all, nor more than kIdmlMaxEntries entries. The export
// writes parts below 4 GiB, one a story and one a spread: what it writes of
// any document a project file can hold (at most 4 GiB of text, a story or a
// spread taking far more than a kilobyte of it) opens again.
inline constexpr std::uint64_t kIdmlMaxEntry = 0xFFFFFFFE;
inline constexpr std::uint64_t kIdmlMaxPackage = std::uint64_t{16} << 30;
inline constexpr std::uint64_t kIdmlMaxEntries = 4'000'000;
// The paragraphs one import may make, as for an XML import: each carries a
// whole paragraph format. A larger package may make one for every
// kIdmlBytesPerParagraph bytes of its parts, so that what grows with the
// package is bounded by it (a small file makes no huge document) while a
// document this program exports, of any size it holds, opens again: the
// smallest paragraph our writer writes is a carriage return's "<Br/>" on a
// line of its own four tabs in, 10 bytes (an empty paragraph of its own
// range takes some 200), and a paragraph in the format of its neighbours
// shares their copy of it.
inline constexpr std::uint64_t kIdmlMaxParagraphs = 200'000;
inline constexpr std::uint64_t kIdmlBytesPerParagraph = 8;
// What the tree of a part keeps: a text of one element up to a paragraph's
// bound (kMaxOutsideParagraphBytes: Content holds no paragraph break), but
// an embedded picture's; a tag or the like up to kIdmlMaxMarkup.
inline constexpr std::uint64_t kIdmlMaxMarkup = std::uint64_t{16} << 20;
// The elements the parts of a package may hold together: kIdmlMaxElements
// and kIdmlElementsPerByte more for each byte of the package. Each takes
// some 250 bytes in the tree, and "<x/>" packs to almost nothing, so that a
// package of 64 KB could otherwise make 3 GB of them; what this program
// writes of a long story holds about 3 elements a byte of its package.
inline constexpr std::uint64_t kIdmlMaxElements = 1'000'000;
inline constexpr std::uint64_t kIdmlElementsPerByte = 16;
// An entry that claims more than kIdmlRatioFloor bytes and more than
// kIdmlMaxRatio times its stored bytes is refused unread. Deflate packs at
// most about 1032 to 1; text and markup that differ from line to line stay
// far below this, and what is larger than the floor costs no more than the
// floor before it is refused, as entries are read a piece at a time.
inline constexpr std::uint64_t kIdmlMaxRatio = 300;
inline constexpr std::uint64_t kIdmlRatioFloor = std::uint64_t{256} << 20;
struct IdmlLimits {
  std::uint64_t max_entry = kIdmlMaxEntry;
  std::uint64_t max_package = kIdmlMaxPackage;
  std::uint64_t max_entries = kIdmlMaxEntries;
  std::uint64_t max_paragraphs = kIdmlMaxParagraphs;
  std::uint64_t bytes_per_paragraph = kIdmlBytesPerParagraph;
  std::uint64_t max_text = kMaxOutsideParagraphBytes;
  std::uint64_t max_markup = kIdmlMaxMarkup;
  std::uint64_t max_elements = kIdmlMaxElements;
  std::uint64_t elements_per_byte = kIdmlElementsPerByte;
  std::uint64_t max_ratio = kIdmlMaxRatio;
  std::uint64_t ratio_floor = kIdmlRatioFloor;
};

// The document an IDML package makes, validated, or the first failure.
// `link_loader` gives the bytes of a linked file the package does not embed.
// What was left out on purpose goes to `warnings` when given, one text a kind.
Result<Document, IdmlError> import_idml(std::string_view bytes, IdmlLinkResolver link_loader,
                                        std::vector<std::string>* warnings = nullptr,
                                        const IdmlLimits& limits = {});

// The context's collections moved into a new document titled from the
// designmap root's "Name".
Result<Document, IdmlError> build_document(IdmlImportContext ctx, const XmlAttributes& root_attributes);

// "ItemTransform": six numbers, else the identity; one that is not finite
// (NaN, Infinity) counts as too large to place (IdmlImportContext::fits).
Affine parse_item_transform(IdmlImportContext& ctx, std::optional<std::string_view> value);
// `first` after `second` (as affine_multiply), or none when that overflows
// (IdmlImportContext::fits).
std::optional<Affine> compose_fitting(IdmlImportContext& ctx, const Affine& first, const Affine& second);
// Every anchor and handle of `path`, placed by `xf`, stays finite.
bool path_fits(IdmlImportContext& ctx, const PathData& path, const Affine& xf);
// Lengths whose sums overflow take their defaults.
TextFrameOptions read_text_frame_options(IdmlImportContext& ctx, const XmlElement& preference);

// One page item (Rectangle, Oval, Polygon, GraphicLine, TextFrame, Group)
// under a parent transform, or nothing for any other element. `outer`
// places the group that holds it on the spread: a transform or path that
// overflows once placed there counts as absent.
std::optional<Item> import_page_items(IdmlImportContext& ctx, const XmlElement& element, const Affine& parent,
                                      const Affine& outer = {});
// Object style, fill and stroke (not for a group), corners, transparency,
// effects and text wrap of an item's element.
void read_item_appearance(IdmlImportContext& ctx, const XmlElement& element, Item& item, bool group);
// The placed file a frame holds, as an asset of the import and the
// frame's graphic content, with the frame's fitting. `placed` puts the
// frame on the spread: bounds or a transform that overflow there count as
// absent.
void read_placed_graphic(IdmlImportContext& ctx, const XmlElement& frame, const XmlElement& graphic,
                         Item& item, const Affine& placed);
Spread read_spread(IdmlImportContext& ctx, const XmlElement& element, Id id, bool master);

// The story an element of story content makes (a Story, a Footnote, a
// table Cell); `id` 0 for the stories held inside another record.
Story build_idml_story(IdmlImportContext& ctx, Id id, const XmlElement& element);

// The walk's passes of this layer, in the order they run.
void import_styles(IdmlImportContext& ctx, IdmlElements elements);
void import_xref_formats(IdmlImportContext& ctx, IdmlElements elements);
void import_index_topics(IdmlImportContext& ctx, IdmlElements elements);
// Puts the index's see and see-also entries at the start of the first story
// that has text.
void place_index_cross_references(IdmlImportContext& ctx);
void import_stories(IdmlImportContext& ctx, IdmlElements elements);
void import_parent_spreads(IdmlImportContext& ctx, IdmlElements elements);
void import_spreads(IdmlImportContext& ctx, IdmlElements elements);
void import_sections(IdmlImportContext& ctx, IdmlElements elements);
void order_frame_threads(IdmlImportContext& ctx);
// Points each cross-reference at the text anchor its source names.
void link_cross_references(IdmlImportContext& ctx, IdmlElements elements);

}  // namespace pm
