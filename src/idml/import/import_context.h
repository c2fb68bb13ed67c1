#pragma once
// The state of one IDML import: what the designmap walk and every reader
// called during it collect, and the id-to-name maps through which IDML
// "Self" ids become the program's names and ids. The walk is a fixed series
// of passes over the designmap's elements, each one loop in document order,
// so a reference always finds what an earlier pass read.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/result.h"
#include "base/shared.h"
#include "color/swatch.h"
#include "doc/asset.h"
#include "doc/composite_font.h"
#include "doc/ink.h"
#include "doc/layer.h"
#include "doc/long_doc.h"
#include "doc/note_options.h"
#include "doc/section.h"
#include "doc/settings.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "doc/story_marks.h"
#include "doc/stroke.h"
#include "doc/styles.h"
#include "doc/text_variable.h"
#include "idml/idml_lists.h"
#include "idml/xml_tree.h"

namespace pm {

// The bytes of a linked file by path, or nothing.
using IdmlLinkResolver = std::function<std::optional<std::string>(std::string_view path)>;

// A text frame as the page-item reader met it; the frame-thread pass turns
// these into story threads.
struct FrameLink {
  std::string story;          // "ParentStory"
  std::string previousFrame;  // "PreviousTextFrame"
  Id item = 0;
  std::string nextFrame;  // "NextTextFrame", "n" when absent
};

// The failure of an IDML import.
struct IdmlError {
  enum class Kind : std::uint8_t { Package, Part, Invalid };
  Kind kind = Kind::Part;
  std::string part;     // the part's path, for Kind::Part
  std::string message;  // the archive reader's, XML reader's or rule's text
  // "not an IDML package: …", "IDML part {part}: …", "invalid IDML document: …"
  std::string text() const;
};
IdmlError xml_part_error(std::string_view path, std::string_view message);
IdmlError invalid_document_error(const Error& error);

using IdmlNameMap = std::unordered_map<std::string, std::string>;

// The names one kind of record has taken in the package, each with whether
// it was mended (bytes that were not UTF-8 read as U+FFFD).
using IdmlTakenNames = std::unordered_map<std::string, bool>;

struct IdmlImportContext {
  // The paragraphs the package may make (IdmlLimits, scaled by its size).
  std::uint64_t maxParagraphs = 200'000;
  DocSettings settings;
  std::optional<std::pair<Margins, Columns>> pageDefaults;
  std::vector<Swatch> swatches;
  IdmlNameMap swatchIds;
  std::unordered_map<std::string, Color> hiddenColors;
  std::unordered_map<std::string, Swatch> hiddenGradients;
  std::vector<ColorGroup> colorGroups;
  std::vector<Condition> conditions;
  // The conditions' Self ids and their names, read once they are all read.
  IdListMatcher conditionIds;
  InkManager inks;
  // The spot inks the package names, in its order.
  std::vector<std::string> inkNames;
  std::vector<StrokeStyleDef> strokeStyles;
  Styles styles;
  std::unordered_map<std::string, Kinsoku> kinsokuSets;
  IdmlNameMap paragraphStyleNames;
  IdmlNameMap characterStyleNames;
  IdmlNameMap cellStyleNames;
  IdmlNameMap tableStyleNames;
  std::vector<NumberedList> lists;
  IdmlNameMap listNames;  // by Self
  IdmlNameMap objectStyleNames;
  std::unordered_map<std::string, XmlElement> objectStyleElements;
  std::vector<Layer> layers;
  std::unordered_map<std::string, Id> layerIds;
  std::map<Id, Story> stories;
  std::unordered_map<std::string, Id> storyIds;
  std::vector<Spread> parents;
  std::unordered_map<std::string, Id> masterSpreadIds;
  std::vector<Spread> spreads;
  std::unordered_map<std::string, std::size_t> pageIndexes;
  std::unordered_map<std::string, Id> frameItemIds;
  std::map<Id, Shared<Asset>> assets;
  std::vector<FrameLink> frameLinks;
  std::vector<Section> sections;
  FootnoteOptions footnoteOptions;
  std::unordered_map<std::string, Id> textDestinations;
  std::unordered_map<std::string, std::pair<Id, std::size_t>> xrefSources;
  // Sources inside table cells and notes, by the record they made.
  std::unordered_map<std::string, const CrossRef*> nestedXrefSources;
  IdmlNameMap xrefFormatNames;
  std::vector<XrefFormat> xrefFormats;
  // The text variables the package defines, of the kinds the program has;
  // none read gives the document the default ones.
  std::vector<TextVariable> textVariables;
  std::unordered_map<std::string, std::vector<std::string>> topicPaths;
  std::vector<IndexRef> pendingIndexRefs;
  // The document fields this program's writer kept in the document's label
  // (kIdmlDocumentFieldsInLabel), by key, as written.
  std::vector<std::pair<std::string, std::string>> documentLabels;
  Id lastId = 0;
  IdmlLinkResolver linkResolver;
  // The top-level story whose text anchors are being numbered, and how many
  // each has had.
  Id anchorOwner = 0;
  std::unordered_map<Id, std::uint32_t> anchorCounts;
  // What the import leaves out on purpose, for the caller to report.
  std::size_t droppedAnchoredTextFrames = 0;
  std::size_t droppedTextVariables = 0;
  // Footnotes in table cells are kept, but no layout places them.
  std::size_t footnotesInCells = 0;
  std::size_t droppedUrlHyperlinks = 0;
  std::size_t droppedPageHyperlinks = 0;
  std::size_t droppedButtons = 0;          // buttons, which carry their actions
  std::size_t droppedGeometry = 0;         // transforms and bounds that overflow
  std::size_t replacedMarkCharacters = 0;  // marks' characters in the text and topic names
  // The sequences of attribute values that were not UTF-8, and the records
  // whose mended names met another of their kind: ("paragraph style", the
  // name as read, the name given).
  std::uint64_t invalidSequences = 0;
  std::vector<std::tuple<std::string, std::string, std::string>> renamedRecords;
  std::unordered_map<std::string, IdmlTakenNames> takenNames;  // by kind
  // By kind and name, the number "<name> n" tries next: names are only ever
  // taken, so the first free number never goes down.
  std::unordered_map<std::string, std::unordered_map<std::string, std::uint64_t>> twinNumbers;
  // Links to files neither the package nor the link loader gave, once each.
  std::vector<std::string> missingLinks;

  // The name a record of `kind` read from `element` takes: the name as the
  // package gives it, but where a mend made it another record's of that
  // kind (this one's or the other's), the later one takes the first free
  // "name 2", "name 3", …, and the change is noted. Two names of the package
  // stay two records.
  std::string own_name(std::string_view kind, const XmlElement& element, std::string name);
  // A new id from the one counter of the import.
  Id next_id() { return ++lastId; }
  // The one check of geometry made from the file's numbers. Each number
  // reads finite, but their sums, products and compositions need not be
  // (1e308 + 1e308), and a value that is not finite could never be saved:
  // what fails here counts as absent, and is counted for the warnings.
  bool fits(std::initializer_list<double> values);
  // The same for coordinates on the spread, which must also lie within
  // kIdmlMaxPosition of its first page.
  bool within_reach(std::initializer_list<double> coordinates);
};

// Farther than this from the spread's first page (points; some 350 m, where
// the largest page is 15,552 points a side) a position is off every page
// and pasteboard: an item placed there counts as too large to place.
inline constexpr double kIdmlMaxPosition = 1e6;

IdmlImportContext new_import_context(IdmlLinkResolver link_resolver);

// The elements of the designmap's "Document", with the package parts it
// names spliced in.
using IdmlElements = std::span<const XmlElement>;

// Runs every pass in order; the walk itself never fails.
Result<void, IdmlError> import_designmap(IdmlImportContext& ctx, IdmlElements elements);

// The passes, in the order the walk runs them.
void import_preferences(IdmlImportContext& ctx, IdmlElements elements);
void import_composite_fonts(IdmlImportContext& ctx, IdmlElements elements);
void import_kinsoku_tables(IdmlImportContext& ctx, IdmlElements elements);
void import_mojikumi_tables(IdmlImportContext& ctx, IdmlElements elements);
// A swatch read by the colour passes, waiting for the merge.
struct PendingSwatch {
  std::string id;  // "Self"
  Swatch swatch;
};
void import_colors(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending);
void import_tints(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending);
void import_stroke_styles(IdmlImportContext& ctx, IdmlElements elements);
void import_inks(IdmlImportContext& ctx, IdmlElements elements);
void import_gradients(IdmlImportContext& ctx, IdmlElements elements, std::vector<PendingSwatch>& pending);
void merge_pending_swatches(IdmlImportContext& ctx, IdmlElements elements,
                            std::vector<PendingSwatch> pending);
void import_color_groups(IdmlImportContext& ctx, IdmlElements elements);
void import_footnote_options(IdmlImportContext& ctx, IdmlElements elements);
void import_layers(IdmlImportContext& ctx, IdmlElements elements);

}  // namespace pm
