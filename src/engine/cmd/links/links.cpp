#include "engine/cmd/links/links.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/doc_geometry.h"
#include "doc/edit/doc_items.h"
#include "doc/text/variable_values.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/cmd/links/edit_original.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/linked_files.h"
#include "engine/output_files.h"
#include "images/bytes.h"
#include "images/pdf.h"
#include "images/picture_end.h"
#include "images/sniff.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Object;
using json::Value;

constexpr std::string_view kLinksMenu[] = {"Window", "Links"};

// What may follow a PDF or SVG picture in its file and still be read to see
// whether the open would cut it.
constexpr std::uint64_t kMostTrailingBytes = std::uint64_t{1} << 20;
// The first read: enough to tell another kind of file from a picture.
constexpr std::size_t kFirstCompareBytes = 32;

// Whether the file begins with `expected`, read in small pieces and only as
// far as they agree; none on a read error.
std::optional<bool> file_starts_with(std::FILE* file, ByteView expected) {
  // Not cleared: only what a read wrote is compared, and a list asks this
  // of thousands of files.
  std::array<std::uint8_t, 1 << 16> buffer;
  std::size_t at = 0;
  while (at < expected.size()) {
    const std::size_t limit = at == 0 ? kFirstCompareBytes : buffer.size();
    const std::size_t want = std::min(limit, expected.size() - at);
    const std::size_t n = std::fread(buffer.data(), 1, want, file);
    if (n < want) return std::ferror(file) ? std::nullopt : std::optional<bool>(false);
    if (!std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n),
                    expected.begin() + static_cast<std::ptrdiff_t>(at)))
      return false;
    at += n;
  }
  return true;
}

// The last comparison of each linked file with the copy it was compared
// with. The Links panel asks every half second; a file whose size and
// modification time are those of the last comparison is not read again.
struct ComparedFile {
  std::uintmax_t size = 0;
  fs::file_time_type written;
  std::weak_ptr<const Bytes> held;
  LinkStatus status = LinkStatus::Missing;
};
struct ComparedFiles {
  std::mutex mutex;
  // By the path's own text: hashed, not compared component by component.
  std::unordered_map<fs::path::string_type, ComparedFile> files;
};
// Room for every link of a large image book (an entry is a path and a few
// numbers), so that a long list is not read again at each question.
constexpr std::size_t kMostComparedFiles = std::size_t{1} << 15;
// A file written this recently may change again within the time a file
// system's clock tells apart: it is compared each time.
constexpr std::chrono::seconds kSettledAfter{2};

ComparedFiles& compared_files() {
  static auto* files = new ComparedFiles;
  return *files;
}

std::optional<LinkStatus> remembered_status(const fs::path& path, std::uintmax_t size,
                                            fs::file_time_type written, const Shared<Bytes>& held) {
  ComparedFiles& memo = compared_files();
  const std::lock_guard lock(memo.mutex);
  const auto it = memo.files.find(path.native());
  if (it == memo.files.end() || it->second.size != size || it->second.written != written ||
      it->second.held.lock() != held)
    return std::nullopt;
  return it->second.status;
}

void remember_status(const fs::path& path, std::uintmax_t size, fs::file_time_type written,
                     const Shared<Bytes>& held, LinkStatus status) {
  if (written > fs::file_time_type::clock::now() - kSettledAfter) return;
  ComparedFiles& memo = compared_files();
  const std::lock_guard lock(memo.mutex);
  if (memo.files.size() >= kMostComparedFiles) memo.files.clear();
  memo.files[path.native()] = ComparedFile{size, written, held, status};
}

LinkStatus compared_status(const fs::path& path, ByteView held, std::uint64_t trailing, bool last_mark);
LinkStatus reread_status(const fs::path& path, ByteView held);

std::string last_component_text(const std::string& path_text) {
  const fs::path name = path_from_utf8(path_text).filename();
  return name.empty() ? utf8::sanitize(path_text) : utf8_from_path(name);
}

void collect_showing(const std::vector<Shared<Item>>& items, Id asset, std::vector<Id>& out) {
  for (const Shared<Item>& item : items) {
    if (const auto* g = std::get_if<Graphic>(&item->content); g && g->asset == asset) out.push_back(item->id);
    if (const auto* group = std::get_if<Group>(&item->content)) collect_showing(group->items, asset, out);
  }
}

// A link (its text) and the file it was read from.
struct ReadLink {
  std::string link;
  fs::path file;
};

// Those of `read` whose file lies outside the document's folder, symbolic
// links followed; none for a document never saved, which has no folder.
std::vector<ReadLink> outside_folder(const std::optional<fs::path>& folder, std::vector<ReadLink> read) {
  if (!folder) return {};
  std::erase_if(read, [&](const ReadLink& r) { return path_inside_folder(r.file, *folder); });
  return read;
}

// The warnings naming the pictures read short of their files or of their
// own ends.
std::vector<std::string> cut_warnings(const std::vector<LoadedLink>& loaded) {
  std::vector<std::string> out;
  for (const LoadedLink& l : loaded)
    if (!l.warning.empty()) out.push_back(l.warning);
  return out;
}

// Names the files read from outside the document's folder as the open
// does: a warning in the result, and a mark in the Links panel; and the
// pictures read short (`cut`) in the warnings too.
void name_outside(Engine& engine, const std::vector<ReadLink>& outside, CommandResult& result,
                  const std::vector<std::string>& cut = {}) {
  DocSlot* slot = engine.active_slot();
  if ((outside.empty() && cut.empty()) || !result || !slot) return;
  json::Array warnings;
  for (const std::string& w : cut) warnings.push_back(Value(w));
  for (const ReadLink& r : outside) {
    std::error_code ec;
    const fs::path full = fs::absolute(r.file, ec);
    warnings.push_back(Value(outside_link_warning(utf8::sanitize(utf8_from_path(ec ? r.file : full)))));
    const std::string marked = utf8::sanitize(r.link);
    if (std::find(slot->outside_links.begin(), slot->outside_links.end(), marked) ==
        slot->outside_links.end())
      slot->outside_links.push_back(marked);
  }
  if (!result->is_object()) return;
  Object o = result->as_object();
  o.insert_or_assign("warnings", Value(std::move(warnings)));
  *result = Value(std::move(o));
}

// The asset's new file: bytes, type, size, name and link.
void apply_relink(Asset& asset, LoadedLink&& loaded, const std::string& path_text) {
  asset.mime = std::string(sniff_mime(loaded.bytes));
  asset.pixels = loaded.size;
  asset.bytes = share(std::move(loaded.bytes));
  asset.name = last_component_text(path_text);
  asset.link = path_text;
}

// "photo.jpg" with "tif" → "photo.tif"; a leading dot starts no extension;
// an empty extension drops the old one.
std::string with_extension(const std::string& name, const std::string& ext) {
  const std::size_t dot = name.rfind('.');
  const bool has_ext = dot != std::string::npos && dot != 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  return ext.empty() ? stem : cat(stem, ".", ext);
}

Rect rect_through(const Affine& m, const Rect& r) {
  Rect out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point corner : {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x1, r.y1}, Point{r.x0, r.y1}}) {
    const Point p = m.apply(corner);
    out = {std::min(out.x0, p.x), std::min(out.y0, p.y), std::max(out.x1, p.x), std::max(out.y1, p.y)};
  }
  return out;
}

// The resolution of a raster graphic whose item lies under groups whose
// transforms multiply to `world`.
std::optional<double> ppi_under(const Document& doc, const Item& item, const Affine& world) {
  const auto* g = std::get_if<Graphic>(&item.content);
  if (!g) return std::nullopt;
  const auto it = doc.assets.find(g->asset);
  if (it == doc.assets.end() || !it->second) return std::nullopt;
  const Asset& asset = *it->second;
  if (asset.mime == "image/svg+xml" || asset.mime == "application/pdf" || !asset.pixels) return std::nullopt;
  const Affine m = affine_multiply(world, affine_multiply(item.xf, g->xf));
  const auto [w, h] = g->size;
  double lo = INFINITY, hi = -INFINITY;
  for (const Point corner : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) {
    const double x = m.apply(corner).x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  const double extent = hi - lo;
  if (!(extent > 0) || !std::isfinite(extent)) return std::nullopt;
  const double ppi = std::round(static_cast<double>(asset.pixels->first) / (extent / 72.0));
  if (!std::isfinite(ppi)) return std::nullopt;
  return ppi;
}

// Every graphic's uses, by asset, from one walk of the document: the
// order, pages and resolutions of link_uses over items_showing_asset, which
// walk the document again for each asset and each use.
class UsesWalk {
 public:
  explicit UsesWalk(const Document& doc) : doc_(doc) {
    for (const SpreadList list : {SpreadList::Doc, SpreadList::Parent}) {
      std::size_t passed = 0;
      for (const Shared<Spread>& spread : spread_list(doc, list)) {
        spread_ = spread.get();
        passed_ = list == SpreadList::Doc ? std::optional<std::size_t>(passed) : std::nullopt;
        walk(spread->items, Affine{});
        passed += spread->pages.size();
      }
    }
  }
  json::Array take(Id asset) {
    const auto it = uses_.find(asset);
    return it == uses_.end() ? json::Array{} : std::move(it->second);
  }

 private:
  void walk(const std::vector<Shared<Item>>& items, const Affine& world) {
    for (const Shared<Item>& item : items) {
      if (const auto* g = std::get_if<Graphic>(&item->content)) add_use(*item, g->asset, world);
      if (const auto* group = std::get_if<Group>(&item->content)) {
        groups_.push_back(&item->xf);
        walk(group->items, affine_multiply(world, item->xf));
        groups_.pop_back();
      }
    }
  }
  void add_use(const Item& item, Id asset, const Affine& world) {
    Object o;
    o.insert_or_assign("id", Value(item.id));
    const std::optional<std::size_t> page = page_of(item);
    o.insert_or_assign("page", page ? Value(page_label(*page)) : Value());
    const auto ppi = ppi_under(doc_, item, world);
    o.insert_or_assign("ppi", ppi ? Value(*ppi) : Value());
    uses_[asset].push_back(Value(std::move(o)));
  }
  // As item_page_index: the page under the centre of the item's bounds on
  // its spread, else the spread's first; none on a parent spread.
  std::optional<std::size_t> page_of(const Item& item) const {
    if (!passed_) return std::nullopt;
    Rect b = item_bounds(item);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) b = rect_through(**it, b);
    const double centre = (b.x0 + b.x1) / 2;
    for (std::size_t i = 0; i < spread_->pages.size(); ++i) {
      const Page& p = spread_->pages[i];
      if (centre >= p.x && centre < p.x + p.width) return *passed_ + i;
    }
    return *passed_;
  }
  const std::string& page_label(std::size_t page) {
    auto [it, fresh] = labels_.try_emplace(page);
    if (fresh) it->second = section_page_label(doc_, page);
    return it->second;
  }

  const Document& doc_;
  const Spread* spread_ = nullptr;
  std::optional<std::size_t> passed_;
  std::vector<const Affine*> groups_;  // outermost first
  std::unordered_map<Id, json::Array> uses_;
  std::unordered_map<std::size_t, std::string> labels_;
};

Value link_info(const Asset& asset, const std::optional<fs::path>& folder, json::Array uses) {
  Object o;
  o.insert_or_assign("asset", Value(asset.id));
  o.insert_or_assign("name", Value(asset.name));
  o.insert_or_assign("path", asset.link ? Value(utf8::sanitize(*asset.link)) : Value());
  o.insert_or_assign(
      "pixels",
      asset.pixels ? Value(json::Array{Value(asset.pixels->first), Value(asset.pixels->second)}) : Value());
  o.insert_or_assign("status", Value(link_status_text(link_status(asset, folder))));
  o.insert_or_assign("uses", Value(std::move(uses)));
  return Value(std::move(o));
}

}  // namespace

// --- Handlers ------------------------------------------------------------------

CommandResult handle_links_list(Engine& engine, Value) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  const std::optional<fs::path> folder = link_folder(*slot);
  UsesWalk uses(doc);
  json::Array rows;
  for (const auto& [id, asset] : doc.assets)
    if (asset) rows.push_back(link_info(*asset, folder, uses.take(id)));
  return Value(std::move(rows));
}

CommandResult handle_links_relink(Engine& engine, Value args) {
  const std::optional<Id> asset = arg_u64(args, "asset");
  if (!asset) return Err(invalid_params_error("links.relink", "missing asset"));
  const std::optional<std::string_view> path = json_get_str(args, "path");
  if (!path) return Err(invalid_params_error("links.relink", "missing path"));
  const std::string path_text(*path);
  LoadedLink loaded = PM_TRY(load_link_file(path_from_utf8(path_text)));
  std::vector<std::string> cut;
  if (!loaded.warning.empty()) cut.push_back(loaded.warning);
  const DocSlot* slot = engine.active_slot();
  const std::vector<ReadLink> outside =
      slot ? outside_folder(link_folder(*slot), {{path_text, path_from_utf8(path_text)}})
           : std::vector<ReadLink>{};
  CommandResult result = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const auto it = doc.assets.find(*asset);
    if (it == doc.assets.end() || !it->second)
      return Err(invalid_params_error("links.relink", "no such graphic"));
    Asset changed = *it->second;
    apply_relink(changed, std::move(loaded), path_text);
    Object o;
    o.insert_or_assign("name", Value(changed.name));
    it->second = share(std::move(changed));
    return Value(std::move(o));
  });
  name_outside(engine, outside, result, cut);
  return result;
}

CommandResult handle_links_relink_folder(Engine& engine, Value args) {
  std::optional<std::string> dir;
  if (auto d = json_get_str(args, "dir")) dir = std::string(*d);
  std::optional<std::string> extension;
  if (auto e = json_get_str(args, "extension")) {
    std::string_view ext = *e;
    while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    extension = std::string(ext);
  }
  if (!dir && !extension)
    return Err(invalid_params_error("links.relinkFolder", "give `dir` and/or `extension`"));
  bool missing_only = dir && !extension;
  if (const Value* m = json_object_get(args, "missingOnly"); m && m->is_bool()) missing_only = m->as_bool();
  std::optional<std::set<Id>> chosen;
  if (const Value* list = json_object_get(args, "assets"); list && list->is_array()) {
    const std::vector<Id> ids = json_array_u64s(*list);
    chosen = std::set<Id>(ids.begin(), ids.end());
  }
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());

  const std::optional<fs::path> doc_folder = link_folder(*slot);
  // A relative folder lies in the document's, as a relative link does;
  // never in the working folder.
  std::optional<fs::path> dir_folder;
  if (dir) {
    const fs::path given = path_from_utf8(*dir);
    if (dir->empty()) return Err(invalid_params_error("links.relinkFolder", "`dir` is empty"));
    if (given.is_absolute())
      dir_folder = given;
    else if (!doc_folder)
      return Err(invalid_params_error("links.relinkFolder", "a relative `dir` needs a saved document"));
    else
      dir_folder = link_inside(*doc_folder, *dir);
    if (!dir_folder)
      return Err(
          invalid_params_error("links.relinkFolder", "a relative `dir` must stay in the document's folder"));
  }
  std::vector<std::pair<Id, std::string>> found;
  json::Array not_found;
  for (const auto& [id, asset] : slot->document->assets) {
    if (!asset || (chosen && !chosen->contains(id))) continue;
    if (missing_only && link_status(*asset, doc_folder) != LinkStatus::Missing) continue;
    // A link's own folder is where the link resolves, never the working
    // folder: without one only a folder given by the user is searched.
    const std::optional<fs::path> resolved = resolved_link(*asset, doc_folder);
    const fs::path current = resolved ? *resolved : path_from_utf8(asset->link ? *asset->link : asset->name);
    std::string file_name = current.filename().empty() ? asset->name : utf8_from_path(current.filename());
    if (extension) file_name = with_extension(file_name, *extension);
    std::optional<fs::path> folder = dir_folder;
    if (!folder && resolved) folder = resolved->parent_path();
    if (!folder || folder->empty() || file_name.empty()) {
      not_found.push_back(Value(file_name));
      continue;
    }
    const fs::path candidate = *folder / path_from_utf8(file_name);
    if (linked_file_exists(candidate))
      found.emplace_back(id, utf8_from_path(candidate));
    else
      not_found.push_back(Value(file_name));
  }

  // Every file is read and recognised before the document changes, so the
  // relinks land together as one undoable edit, or not at all.
  std::vector<LoadedLink> loaded;
  loaded.reserve(found.size());
  std::vector<ReadLink> read;
  for (const auto& [id, path] : found) {
    loaded.push_back(PM_TRY(load_link_file(path_from_utf8(path))));
    read.push_back({path, path_from_utf8(path)});
  }
  const std::vector<ReadLink> outside = outside_folder(doc_folder, std::move(read));
  const std::vector<std::string> cut = cut_warnings(loaded);
  auto result = [&] {
    Object o;
    o.insert_or_assign("notFound", Value(std::move(not_found)));
    o.insert_or_assign("relinked", Value(static_cast<std::uint64_t>(found.size())));
    return Value(std::move(o));
  };
  if (found.empty()) return result();
  CommandResult done = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (std::size_t i = 0; i < found.size(); ++i) {
      const auto it = doc.assets.find(found[i].first);
      if (it == doc.assets.end() || !it->second)
        return Err(invalid_params_error("links.relinkFolder", "no such graphic"));
      Asset changed = *it->second;
      apply_relink(changed, std::move(loaded[i]), found[i].second);
      it->second = share(std::move(changed));
    }
    return result();
  });
  name_outside(engine, outside, done, cut);
  return done;
}

CommandResult handle_links_update(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const std::optional<fs::path> folder = link_folder(*slot);
  const auto listed = modified_links(*slot->document, arg_u64(args, "asset"), folder);
  auto updated = [](std::size_t n) {
    Object o;
    o.insert_or_assign("updated", Value(static_cast<std::uint64_t>(n)));
    return Value(std::move(o));
  };
  if (listed.empty()) return updated(0);
  std::vector<LoadedLink> loaded;
  loaded.reserve(listed.size());
  std::vector<ReadLink> read;
  for (const auto& [id, path] : listed) {
    loaded.push_back(PM_TRY(load_link_file(path_from_utf8(path))));
    read.push_back({*slot->document->assets.at(id)->link, path_from_utf8(path)});
  }
  const std::vector<ReadLink> outside = outside_folder(folder, std::move(read));
  const std::vector<std::string> cut = cut_warnings(loaded);
  CommandResult result = edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    for (std::size_t i = 0; i < listed.size(); ++i) {
      Shared<Asset>& slot_asset = doc.assets.at(listed[i].first);
      Asset changed = *slot_asset;
      changed.pixels = loaded[i].size;
      changed.bytes = share(std::move(loaded[i].bytes));
      slot_asset = share(std::move(changed));
    }
    return updated(listed.size());
  });
  name_outside(engine, outside, result, cut);
  return result;
}

CommandResult handle_links_embed(Engine& engine, Value args) {
  const std::optional<Id> asset = arg_u64(args, "asset");
  if (!asset) return Err(invalid_params_error("links.embed", "missing asset"));
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const auto it = doc.assets.find(*asset);
    if (it == doc.assets.end() || !it->second)
      return Err(invalid_params_error("links.embed", "no such graphic"));
    if (it->second->link) {
      Asset changed = *it->second;
      changed.link.reset();
      it->second = share(std::move(changed));
    }
    return Value();
  });
}

CommandResult handle_links_go_to(Engine& engine, Value args) {
  const std::optional<Id> asset = arg_u64(args, "asset");
  if (!asset) return Err(invalid_params_error("links.goTo", "missing asset"));
  DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  std::vector<Id> ids = items_showing_asset(*slot->document, *asset);
  if (ids.empty()) return Err(invalid_params_error("links.goTo", "the graphic isn't placed"));
  json::Array out;
  for (Id id : ids) out.push_back(Value(id));
  slot->selection = Selection{};
  slot->selection.items = std::move(ids);
  bump_revision(*slot);
  Object o;
  o.insert_or_assign("ids", Value(std::move(out)));
  return Value(std::move(o));
}

// --- Shared routines -------------------------------------------------------------

std::string_view link_status_text(LinkStatus status) {
  switch (status) {
    case LinkStatus::Ok:
      return "ok";
    case LinkStatus::Modified:
      return "modified";
    case LinkStatus::Missing:
      return "missing";
    case LinkStatus::Embedded:
      return "embedded";
  }
  return "missing";
}

std::optional<fs::path> link_folder(const DocSlot& slot) {
  if (!slot.path || !slot.path->has_parent_path()) return std::nullopt;
  std::error_code ec;
  const fs::path full = fs::absolute(*slot.path, ec);
  if (ec || !full.has_parent_path()) return std::nullopt;
  return full.parent_path();
}

std::optional<fs::path> resolved_link(const Asset& asset, const std::optional<fs::path>& folder) {
  if (!asset.link) return std::nullopt;
  const fs::path as_given = path_from_utf8(*asset.link);
  if (as_given.is_absolute()) return as_given;
  if (!folder) return std::nullopt;
  return link_inside(*folder, *asset.link);
}

LinkStatus link_status(const Asset& asset, const std::optional<fs::path>& folder) {
  if (!asset.link) return LinkStatus::Embedded;
  const std::optional<fs::path> path = resolved_link(asset, folder);
  // A file the open would not read is not read here either.
  if (!path || !picture_name(*path)) return LinkStatus::Missing;
  // A copy the program made is looked at in its folder (linked_files.h).
  const std::optional<std::uint64_t> found = linked_file_size(*path);
  if (!found) return LinkStatus::Missing;
  const std::uint64_t size = *found;
  const ByteView held(asset.bytes->data(), asset.bytes->size());
  // An asset the open found no picture for holds nothing: an empty file (a
  // /proc entry among them) is still none, anything else may be one now.
  if (held.empty()) return size == 0 ? LinkStatus::Missing : LinkStatus::Modified;
  if (size < held.size()) return LinkStatus::Modified;
  // The asset keeps the picture without what follows its end, so a longer
  // file may still hold the same picture: for a format that marks its end
  // as it goes, the held bytes settle it.
  const std::uint64_t trailing = size - held.size();
  // Only a longer file needs the kind: telling SVG from other text reads far
  // into the copy.
  const std::string_view mime = trailing > 0 ? sniff_mime(held) : std::string_view();
  const bool last_mark = mime == "application/pdf" || mime == "image/svg+xml";
  // A copy without its end mark was cut where its structure or its header's
  // bound stopped: only a read as the open reads tells whether it is all of
  // the picture the file holds.
  bool cut_copy = false;
  if (trailing > 0 && last_mark && trailing > kMostTrailingBytes) return LinkStatus::Modified;
  if (trailing > 0 && !last_mark) {
    const PictureExtent extent = picture_extent(held);
    cut_copy = extent.kind == PictureExtent::Kind::Short || extent.kind == PictureExtent::Kind::Cut;
    if (extent.kind == PictureExtent::Kind::Refused) return LinkStatus::Modified;
    if (!cut_copy && !(extent.kind == PictureExtent::Kind::Marked && extent.end == held.size()))
      return LinkStatus::Modified;
  }
  // The memo is of files by path: a copy in its held folder is not one,
  // and is compared anew each time.
  std::error_code ec;
  const bool in_held_folder = made_copy(*path).has_value();
  if (in_held_folder) ec = std::make_error_code(std::errc::operation_not_supported);
  const fs::file_time_type written = in_held_folder ? fs::file_time_type() : fs::last_write_time(*path, ec);
  if (!ec)
    if (const auto known = remembered_status(*path, size, written, asset.bytes)) return *known;
  const LinkStatus status =
      cut_copy ? reread_status(*path, held) : compared_status(*path, held, trailing, last_mark);
  if (!ec && status != LinkStatus::Missing) remember_status(*path, size, written, asset.bytes, status);
  return status;
}

namespace {

LinkStatus compared_status(const fs::path& path, ByteView held, std::uint64_t trailing, bool last_mark) {
  auto file = open_linked_file(path, platform::kLargeFileLimit);
  if (!file) return LinkStatus::Missing;
  // Unbuffered, so that the first read takes only the few bytes that tell
  // another kind of file from the picture.
  std::setvbuf(file->get(), nullptr, _IONBF, 0);
  const std::optional<bool> same_start = file_starts_with(file->get(), held);
  if (!same_start) return LinkStatus::Missing;
  if (!*same_start) return LinkStatus::Modified;
  if (trailing == 0 || !last_mark) return LinkStatus::Ok;
  // A PDF or SVG ends at its last mark, which the bytes after the held
  // ones may hold: those few are read and the cut is made as the open does.
  Bytes whole(held.begin(), held.end());
  whole.resize(held.size() + trailing);
  if (std::fread(whole.data() + held.size(), 1, trailing, file->get()) != trailing)
    return LinkStatus::Missing;
  return picture_length(whole) == held.size() ? LinkStatus::Ok : LinkStatus::Modified;
}

LinkStatus reread_status(const fs::path& path, ByteView held) {
  auto again = read_picture_bytes(path, platform::kLargeFileLimit);
  if (!again)
    return again.error().fault == LinkedFileFault::Missing ? LinkStatus::Missing : LinkStatus::Modified;
  return std::equal(again->begin(), again->end(), held.begin(), held.end()) ? LinkStatus::Ok
                                                                            : LinkStatus::Modified;
}

}  // namespace

Result<LoadedLink, CommandError> load_link_file(const fs::path& path) {
  // What the picture check refuses is refused before more than its first
  // bytes are read, and a picture is read only to its end.
  PictureCut cut = PictureCut::None;
  auto bytes = read_picture_bytes(path, platform::kLargeFileLimit, true, &cut);
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  if (bytes) size = graphic_natural_size(*bytes);
  if (!bytes && bytes.error().fault == LinkedFileFault::Missing)
    return Err(file_error(path, bytes.error().message));
  if (!bytes && bytes.error().fault == LinkedFileFault::Refused)
    return Err(invalid_params_error("links", bytes.error().message));
  // A file a picture kind claims that does not give its size is refused as
  // every link path refuses it.
  if (bytes && !size) return Err(invalid_params_error("links", undecoded_picture(path).message));
  if (!size)
    return Err(invalid_params_error("links", cat(utf8_from_path(path), ": unsupported or corrupt image")));
  const std::string shown = utf8::sanitize(utf8_from_path(path));
  std::string warning = cut == PictureCut::None ? file_tail_warning(path, shown, *bytes)
                                                : picture_cut_warning(shown, cut, bytes->size());
  return LoadedLink{std::move(*bytes), *size, std::move(warning)};
}

std::vector<Id> items_showing_asset(const Document& doc, Id asset) {
  std::vector<Id> out;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const Shared<Spread>& spread : *list) collect_showing(spread->items, asset, out);
  return out;
}

Value link_uses(const Document& doc, const Asset&, const std::vector<Id>& items) {
  json::Array uses;
  for (Id id : items) {
    Object o;
    o.insert_or_assign("id", Value(id));
    const auto page = item_page_index(doc, id);
    o.insert_or_assign("page", page ? Value(section_page_label(doc, *page)) : Value());
    const auto ppi = effective_ppi(doc, id);
    o.insert_or_assign("ppi", ppi ? Value(*ppi) : Value());
    uses.push_back(Value(std::move(o)));
  }
  return Value(std::move(uses));
}

std::optional<double> effective_ppi(const Document& doc, Id id) {
  const auto loc = find_item_location(doc, id);
  const Shared<Item> item = item_by_id(doc, id);
  if (!loc || !item) return std::nullopt;
  return ppi_under(doc, *item, item_world_transform(doc, *loc));
}

std::vector<std::pair<Id, std::string>> modified_links(const Document& doc, std::optional<Id> asset,
                                                       const std::optional<fs::path>& folder) {
  std::vector<std::pair<Id, std::string>> out;
  for (const auto& [id, a] : doc.assets) {
    if (!a || !a->link || (asset && id != *asset)) continue;
    if (link_status(*a, folder) == LinkStatus::Modified)
      out.emplace_back(id, utf8_from_path(*resolved_link(*a, folder)));
  }
  return out;
}

std::vector<CommandSpec> register_links_commands() {
  return {
      {std::nullopt,
       "links.list",
       "Links",
       {},
       "{} → [{asset, name, path, status: ok|modified|missing|embedded, pixels, uses: [{id, page, ppi}]}]",
       require_document,
       handle_links_list,
       false,
       false},
      {std::nullopt, "links.relink", "Relink…", kLinksMenu,
       "{asset, path} — use another file for every placement of the graphic", require_document,
       handle_links_relink, true, true},
      {std::nullopt, "links.relinkFolder", "Relink to Folder…", kLinksMenu,
       "{dir?: folder to look in (default: each link's own folder), extension?: e.g. \"tif\" (Relink File "
       "Extension), assets?: [ids], missingOnly?: bool (default true with `dir`)} → {relinked, notFound: "
       "[names]}",
       require_document, handle_links_relink_folder, true, true},
      {std::nullopt, "links.update", "Update Link", kLinksMenu,
       "{asset?} — reload modified links from their files (all when no asset)", require_document,
       handle_links_update, true, true},
      {std::nullopt, "links.embed", "Embed Link", kLinksMenu, "{asset} — keep only the copy in the document",
       require_document, handle_links_embed, true, true},
      {std::nullopt,
       "links.editTarget",
       "Edit Original",
       {},
       "{asset?: id (default: the first selected graphic)} → {asset, path, extracted}: the file to open in "
       "an "
       "image editor; an embedded or missing graphic is first written next to the document (\"<document> "
       "images\" folder, or the temporary folder for an unsaved one) and linked to that copy",
       require_document,
       handle_links_edit_target,
       true,
       true},
      {std::nullopt, "links.goTo", "Go To Link", kLinksMenu,
       "{asset} — selects the frames showing the graphic", require_document, handle_links_go_to, true, false},
  };
}

}  // namespace pm
