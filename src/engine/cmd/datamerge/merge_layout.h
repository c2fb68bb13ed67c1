#pragma once
// Where each record goes in the merged document: a copy of every template
// page per record, or several records in a grid on one page.

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "doc/document.h"
#include "engine/cmd/datamerge/merge_fill.h"
#include "engine/cmd/datamerge/merge_frames.h"
#include "engine/command_error.h"
#include "engine/transfer.h"

namespace pm {

class ComposeCache;
class ProgressReport;

// What a merge stopped by the user answers; nothing has been made.
inline constexpr std::string_view kMergeStopped = "The merge was stopped; no document was made.";

struct MergeContext {
  Document* merged = nullptr;
  const Document* template_doc = nullptr;
  const std::vector<DataField>* fields = nullptr;
  const std::vector<std::vector<std::string>>* rows = nullptr;
  std::vector<std::size_t> selected;  // record indices from 0, in merge order
  MergeOptions options;
  std::optional<std::filesystem::path> data_folder;
  std::optional<std::filesystem::path> document_folder;
  std::vector<std::string> warnings;
  std::vector<MissingImage> missing;
  bool parent_warned = false;
  std::size_t replaced_marks = 0;  // over every record
  MergeImageCache images;          // each image file read once a merge
  std::size_t filled = 0;          // records filled so far
  // Each record's copies of the template's endnote lists, each with the
  // copies of the stories it lists: made the lists of the record's own
  // endnotes once all are laid out, numbered as their references are.
  std::vector<EndnoteList> endnoteLists;
  ProgressReport* progress = nullptr;  // told of each record filled
  // QR codes: those of the records before `codesMadeTo` are in `images`;
  // the next batch's are being made meanwhile (from `nextCodesFrom`).
  std::size_t codesMadeTo = 0;
  std::optional<std::vector<std::pair<std::size_t, Rect>>> codeFrames;  // field index, frame box
  std::unique_ptr<MergeCodeBatch> nextCodes;
  std::size_t nextCodesFrom = 0;
  std::future<void> nextCodesMade;
};

Result<void, CommandError> layout_single_records(MergeContext& context);
Result<void, CommandError> layout_multiple_records(MergeContext& context);
// Fills one record through the maps and adds its report to the merge's.
void fill_record(MergeContext& context, std::size_t index, const MergeIdMaps& maps);
// One record's copies of the template's items, made by the record's own
// copier. They go onto their spreads once all are made, when their live
// captions can be pointed at the record's own items; the template's
// hyperlinks on what was copied come along (the template is the merged
// document's own first record, so references to what was not copied hold,
// and the merged document has every page a link of the template names).
struct RecordCopies {
  TransferReport links{.same_document = true};
  ItemCopier copier;
  std::vector<Item> items;
  std::vector<std::size_t> spreads;  // each copy's spread
  RecordCopies(Document& merged, const Document& template_doc) : copier(merged, template_doc, &links) {}
};
// A copy of the template item, moved and given new ids by the record's
// copier, to go on the merged spread.
Result<void, CommandError> copy_template_item(Document& merged, RecordCopies& copies, const Item& item,
                                              std::size_t spread, double dx, double dy);
// Puts the record's copies on their spreads; the maps its fill looks up.
Result<MergeIdMaps, CommandError> place_record_copies(Document& merged, RecordCopies& copies);
// The merged page takes the template page's parent, guides, columns,
// margins and size; its spread's pages are placed again when the size moved.
// The page is given as its spread and its place in it.
void apply_template_page_settings(Document& merged, std::pair<std::size_t, std::size_t> page,
                                  const Page& template_page);
// Stories whose text does not fit their frames; none when the progress
// report is stopped on the way.
std::optional<std::size_t> count_overset_stories(ComposeCache& cache, const Document& doc,
                                                 ProgressReport* progress = nullptr);

}  // namespace pm
