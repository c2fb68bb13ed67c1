#include "engine/cmd/datamerge/merge_frames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "engine/cmd/datamerge/merge_fill.h"
#include "engine/cmd/datamerge/merge_plan.h"
#include "engine/linked_files.h"
#include "geom/path.h"
#include "geom/qr.h"
#include "images/pdf.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxMergeImageBytes = std::uint64_t{256} << 20;

Fitting fitting_of(std::string_view name) {
  if (name == "none") return Fitting::None;
  if (name == "fillProportionally") return Fitting::FillProportionally;
  if (name == "fitContentToFrame") return Fitting::FitContentToFrame;
  return Fitting::FitProportionally;
}

Rect frame_box(const Item& frame) { return path_bounds(frame.path).value_or(Rect{0, 0, 0, 0}); }

void report_missing(Document& doc, Id frame, std::string_view cell, std::string_view field,
                    std::uint32_t record, FillReport& report, bool clear_frame) {
  if (clear_frame)
    if (Item* item = item_by_id_mut(doc, frame)) item->content = Unassigned{};
  report.missing.push_back(MissingImage{std::string(field), std::string(cell), record});
  report.warnings.push_back(cat("Record ", record, ", field ", field, ": missing image ", cell, "."));
}

// A frame that holds text keeps it: a picture or a code put in its place
// would leave its story naming a frame that is no longer one.
bool holds_text(const Item& frame, std::string_view field, std::uint32_t record, FillReport& report) {
  bool text = false;
  std::vector<const Item*> todo{&frame};
  while (!todo.empty() && !text) {
    const Item& at = *todo.back();
    todo.pop_back();
    text = std::holds_alternative<TextFrame>(at.content);
    if (const auto* group = std::get_if<Group>(&at.content))
      for (const auto& member : group->items)
        if (member) todo.push_back(member.get());
  }
  if (text)
    report.warnings.push_back(cat("Record ", record, ", field ", field, ": frame ", frame.id,
                                  " holds text, so nothing was placed in it."));
  return text;
}

// A file that is there but cannot be placed is named for what it is; the
// frame is left empty as for a missing one.
void report_unplaceable(Document& doc, Id frame, std::string_view cell, std::string_view field,
                        std::uint32_t record, std::string_view why, FillReport& report) {
  if (Item* item = item_by_id_mut(doc, frame)) item->content = Unassigned{};
  report.missing.push_back(MissingImage{std::string(field), std::string(cell), record});
  report.warnings.push_back(cat("Record ", record, ", field ", field, ": image ", cell, " ", why, "."));
}

// The asset of the first candidate that reads, made once per merge. None
// when none reads: `why` then says what the file found is ("is not a
// picture", "is too large (…)"), and stays empty when there is none.
std::optional<Id> merge_image_asset(Document& doc, std::string_view cell, std::string_view field,
                                    const MergeOptions& options,
                                    const std::optional<std::filesystem::path>& data_folder,
                                    const std::optional<std::filesystem::path>& document_folder,
                                    MergeImageCache& cache, std::string& why) {
  for (const std::filesystem::path& candidate : image_candidates(cell, data_folder, document_folder)) {
    if (const auto known = cache.assets.find(candidate); known != cache.assets.end()) {
      if (doc.assets.count(known->second)) return known->second;
    }
    // An empty file, as the system sizes it, is no picture: /proc entries
    // among them, which are not read at all.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && fs::file_size(candidate, ec) == 0 && !ec) continue;
    // A file that is no picture is refused on its first bytes; a picture is
    // read to its own end, without what may be appended after it.
    auto bytes = read_picture_bytes(candidate, kMaxMergeImageBytes, false);
    if (!bytes) {
      if (bytes.error().fault == LinkedFileFault::Missing) {
        // A file over the bound is there all the same: a later candidate
        // may still read, else the file is named for its size.
        if (auto there = platform::check_regular_file(candidate, kMaxMergeImageBytes);
            !there && there.error().fault == platform::FileFault::TooLarge && why.empty())
          why = cat("is ", there.error().message);
        continue;
      }
      why = "is not a picture";  // bytes of no image kind we know
      return std::nullopt;
    }
    const ByteView view(bytes->data(), bytes->size());
    const auto natural = graphic_natural_size(view);
    if (!natural) {
      why = "is not a picture";
      return std::nullopt;
    }
    Asset asset;
    asset.id = ++doc.nextId;
    const std::string name = utf8_from_path(candidate.filename());
    asset.name = name.empty() ? std::string(field) : name;
    asset.mime = std::string(sniff_mime(view));
    if (options.linkImages) asset.link = utf8_from_path(candidate);
    asset.pixels = *natural;
    asset.bytes = share(std::move(*bytes));
    const Id id = asset.id;
    doc.assets[id] = share(std::move(asset));
    cache.assets[candidate] = id;
    return id;
  }
  return std::nullopt;
}

}  // namespace

void place_merge_image(Document& doc, Id frame, std::string_view cell, std::string_view field,
                       std::uint32_t record, const MergeOptions& options,
                       const std::optional<std::filesystem::path>& data_folder,
                       const std::optional<std::filesystem::path>& document_folder, MergeImageCache& cache,
                       FillReport& report) {
  const Shared<Item> target = item_by_id(doc, frame);
  if (target && holds_text(*target, field, record, report)) return;
  if (!target) {
    report_missing(doc, frame, cell, field, record, report, false);
    return;
  }
  std::string why;
  const std::optional<Id> asset_id =
      merge_image_asset(doc, cell, field, options, data_folder, document_folder, cache, why);
  if (!asset_id) {
    if (why.empty())
      report_missing(doc, frame, cell, field, record, report, true);
    else
      report_unplaceable(doc, frame, cell, field, record, why, report);
    return;
  }
  const Asset& asset = *doc.assets.at(*asset_id);
  const Rect box = frame_box(*target);
  Graphic g;
  g.asset = *asset_id;
  g.size = {static_cast<double>(asset.pixels->first), static_cast<double>(asset.pixels->second)};
  g.xf = Affine{1, 0, 0, 1, box.x0, box.y0};
  g.autoFit = fitting_of(options.fitting);
  g.fitAlign = 0;
  g.crop = {0, 0, 0, 0};
  if (auto placed = fit_content(g, box, g.autoFit)) g.xf = *placed;
  if (options.center && g.size.first != 0 && g.size.second != 0) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Point p :
         {Point{0, 0}, Point{g.size.first, 0}, Point{0, g.size.second}, Point{g.size.first, g.size.second}}) {
      const Point q = g.xf.apply(p);
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
    g.xf.e += (box.x0 + box.x1) / 2 - (x0 + x1) / 2;
    g.xf.f += (box.y0 + box.y1) / 2 - (y0 + y1) / 2;
  }
  if (Item* item = item_by_id_mut(doc, frame)) item->content = g;
}

std::string merge_qr_key(std::string_view cell, const Rect& box) {
  std::string key(cell);
  key += '\0';
  for (double v : {box.x0, box.y0, box.x1, box.y1}) key += cat(std::bit_cast<std::uint64_t>(v), ",");
  return key;
}

void encode_merge_qr_codes(MergeCodeBatch& batch, std::size_t threads) {
  const auto& wanted = batch.wanted;
  batch.made.assign(wanted.size(), std::nullopt);
  batch.tried.assign(wanted.size(), 0);
  // Each code stands alone; one that fails here is made again as its frame
  // is filled.
  const auto make = [&](std::size_t first, std::size_t step) {
    try {
      for (std::size_t i = first; i < wanted.size(); i += step) {
        auto path = qr_code_path(wanted[i].first, wanted[i].second);
        if (path) batch.made[i] = std::move(*path);
        batch.tried[i] = 1;
      }
    } catch (...) {
    }
  };
  const std::size_t workers = std::min<std::size_t>(
      {std::max<std::size_t>(threads, 1), 8, std::max<std::size_t>(wanted.size() / 16, 1)});
  std::vector<std::thread> others;
  try {
    for (std::size_t k = 1; k < workers; ++k) others.emplace_back(make, k, workers);
  } catch (...) {
    // Without more threads the codes left wait for their frames.
  }
  make(0, workers);
  for (std::thread& t : others) t.join();
}

void keep_merge_qr_codes(MergeCodeBatch& batch, MergeImageCache& cache) {
  for (std::size_t i = 0; i < batch.wanted.size() && i < batch.tried.size(); ++i)
    if (batch.tried[i])
      cache.qrCodes.insert_or_assign(merge_qr_key(batch.wanted[i].first, batch.wanted[i].second),
                                     std::move(batch.made[i]));
}

void place_merge_qr_code(Document& doc, Id frame, std::string_view cell, std::string_view field,
                         std::uint32_t record, MergeImageCache& cache, FillReport& report) {
  if (cell.empty()) {
    report.warnings.push_back(cat("Record ", record, ", field ", field, ": the QR cell is empty."));
    return;
  }
  const Shared<Item> target = item_by_id(doc, frame);
  if (target && holds_text(*target, field, record, report)) return;
  std::optional<PathData> path;
  if (target) {
    const Rect box = frame_box(*target);
    if (auto ahead = cache.qrCodes.find(merge_qr_key(cell, box)); ahead != cache.qrCodes.end()) {
      path = std::move(ahead->second);
      cache.qrCodes.erase(ahead);
    } else if (auto made = qr_code_path(cell, box)) {
      path = std::move(*made);
    }
  }
  if (!path) {
    report.warnings.push_back(cat("Record ", record, ", field ", field, ": the QR content does not fit."));
    return;
  }
  Item code = new_item(++doc.nextId, target->layer, Shape::Path, std::move(*path));
  code.fill = fill_with_swatch("[Black]");
  code.altText = cat("QR code: ", cell);
  Group group;
  group.items.push_back(share(std::move(code)));
  if (Item* item = item_by_id_mut(doc, frame)) item->content = std::move(group);
}

}  // namespace pm
