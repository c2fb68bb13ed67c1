#include "engine/cmd/links/edit_original.h"

#include <algorithm>
#include <system_error>

#include "base/strings.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/cmd/links/links.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/linked_files.h"
#include "engine/output_files.h"
#include "images/picture_kinds.h"
#include "platform/private_dir.h"
#include "platform/regular_file.h"

namespace pm {

namespace fs = std::filesystem;

namespace {

using json::Object;
using json::Value;

// Equal when `name` is a regular file of `folder` holding exactly `bytes`.
// The file itself, not one a link there leads to.
bool file_holds(const platform::Folder& folder, const std::string& name, const Bytes& bytes) {
  auto read = folder.read_own(name, bytes.size());
  return read && std::equal(read->begin(), read->end(), bytes.begin(), bytes.end(),
                            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

Value edit_target_result(Id asset, const std::string& path, bool extracted) {
  Object o;
  o.insert_or_assign("asset", Value(asset));
  o.insert_or_assign("extracted", Value(extracted));
  o.insert_or_assign("path", Value(utf8::sanitize(path)));
  return Value(std::move(o));
}

}  // namespace

CommandResult handle_links_edit_target(Engine& engine, Value args) {
  std::optional<Id> asset_id;
  if (const Value* a = json_object_get(args, "asset"); a && a->kind() == json::Kind::U64) {
    asset_id = a->as_u64();
    if (!engine.active_slot()) return Err(CommandError::no_active_document());
  } else if (const DocSlot* slot = engine.active_slot()) {
    for (Id id : slot->selection.items)
      if (const Shared<Item> item = item_by_id(*slot->document, id))
        if ((asset_id = first_graphic_asset(*item))) break;
  }
  if (!asset_id) return Err(invalid_params_error("links.editTarget", "select a frame holding an image"));
  const DocSlot& slot = *engine.active_slot();
  const auto found = slot.document->assets.find(*asset_id);
  if (found == slot.document->assets.end() || !found->second)
    return Err(invalid_params_error("links.editTarget", "no such graphic"));
  const Shared<Asset> asset = found->second;

  const std::optional<fs::path> links_folder = link_folder(slot);
  if (asset->link && link_status(*asset, links_folder) != LinkStatus::Missing)
    return edit_target_result(asset->id, utf8_from_path(*resolved_link(*asset, links_folder)), false);

  // Only the name's last part, never "." or "..": a name from a file of
  // unknown origin must not lead out of the folder.
  const std::string file_name = safe_file_name(asset->name, default_extract_name(asset->id, asset->mime));
  fs::path written;
  if (auto beside = edit_original_folder(slot.path)) {
    written = PM_TRY(extract_link_for_editing(*beside, file_name, *asset->bytes));
  } else {
    // The shared temporary folder is open to every user: the copy goes to a
    // folder of the user's own, made without following links, and is
    // written, and then read (linked_files.h), in what that walk opened.
    auto temp = platform::open_private_temp_folder("Kestrova images");
    if (!temp) return Err(CommandError::msg(temp.error().message));
    written = PM_TRY(extract_link_for_editing(*temp, file_name, *asset->bytes));
  }
  const std::string path_text = utf8_from_path(written);
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    const auto it = doc.assets.find(asset->id);
    if (it == doc.assets.end() || !it->second)
      return Err(invalid_params_error("links.editTarget", "no such graphic"));
    Asset changed = *it->second;
    changed.link = path_text;
    it->second = share(std::move(changed));
    return edit_target_result(asset->id, path_text, true);
  });
}

std::optional<Id> first_graphic_asset(const Item& item) {
  if (const auto* g = std::get_if<Graphic>(&item.content)) return g->asset;
  if (const auto* group = std::get_if<Group>(&item.content))
    for (const Shared<Item>& member : group->items)
      if (auto found = first_graphic_asset(*member)) return found;
  return std::nullopt;
}

std::optional<fs::path> edit_original_folder(const std::optional<fs::path>& doc_path) {
  if (!doc_path || !doc_path->has_parent_path()) return std::nullopt;
  const std::string stem = doc_path->has_filename() ? utf8_from_path(doc_path->stem()) : "document";
  return doc_path->parent_path() / path_from_utf8(cat(stem, " images"));
}

std::string default_extract_name(Id id, std::string_view mime) {
  // A copy of a kind the table does not know is written as PNG, as before.
  std::string_view ext = picture_extension(mime);
  if (ext.empty()) ext = "png";
  return cat("image-", id, ".", ext);
}

namespace {

// The name in `folder` of a file holding exactly `bytes`, written or found.
Result<std::string, CommandError> write_copy(const platform::Folder& folder, std::string_view file_name,
                                             const Bytes& bytes) {
  const std::string name(file_name);
  const std::size_t dot = name.rfind('.');
  const bool has_ext = dot != std::string::npos && dot != 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot + 1) : std::string();
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate =
        n == 1 ? name : cat(stem, " (", n, ")", has_ext ? cat(".", ext) : std::string());
    // Any entry already there (even one that cannot be read) is kept: only
    // a free name is written (made O_EXCL, so one taken since is never
    // opened), and an equal file is reused.
    auto made = folder.write_new(candidate,
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (made) return candidate;
    if (made.error().fault != platform::FileFault::Taken)
      return Err(file_error(folder.path_of(candidate), made.error().message));
    if (file_holds(folder, candidate, bytes)) return candidate;
  }
  return Err(invalid_params_error("links.editTarget", "no free file name"));
}

}  // namespace

Result<fs::path, CommandError> extract_link_for_editing(const fs::path& folder, std::string_view file_name,
                                                        const Bytes& bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Err(file_error(folder, ec));
  auto opened = platform::open_named_folder(folder, false);
  if (!opened) return Err(CommandError::msg(opened.error().message));
  return (*opened)->path_of(PM_TRY(write_copy(**opened, file_name, bytes)));
}

Result<fs::path, CommandError> extract_link_for_editing(const platform::SharedFolder& folder,
                                                        std::string_view file_name, const Bytes& bytes) {
  std::string name = PM_TRY(write_copy(*folder, file_name, bytes));
  const fs::path path = folder->path_of(name);
  remember_made_copy(path, platform::FolderName{folder, std::move(name)});
  return path;
}

}  // namespace pm
