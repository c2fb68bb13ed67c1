#pragma once
// Placed files and the files they came from: each asset keeps a complete
// copy of its file and may name the file on disk. The links commands list
// the files with their status and effective resolution, point assets at
// other files, bring modified copies up to date, drop links and select the
// frames that show a graphic. "links.editTarget" (edit_original.h) builds on
// the status rule here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "base/json/value.h"
#include "doc/asset.h"
#include "engine/command.h"
#include "engine/command_error.h"

namespace pm {

struct Document;
struct DocSlot;
struct Engine;

enum class LinkStatus : std::uint8_t { Ok, Modified, Missing, Embedded };
// "ok", "modified", "missing", "embedded".
std::string_view link_status_text(LinkStatus status);

// The folder relative links resolve in: the document file's own; none for a
// document never saved (the links an opened package found name their files
// in full).
std::optional<std::filesystem::path> link_folder(const DocSlot& slot);

// Where the asset's link points: an absolute link where it names; a
// relative one inside `folder`, by its plain components only (no "..",
// root or drive), never against the working folder; none without a folder
// or a link.
std::optional<std::filesystem::path> resolved_link(const Asset& asset,
                                                   const std::optional<std::filesystem::path>& folder);

// Compares the linked file's content with the asset's copy: its size first,
// so that a file of another size is never read, then its bytes as far as
// they agree with the copy (memory stays small whatever the file's size).
// A file the open would not read (a name no picture has, no regular file,
// a link out of `folder`) is missing. A file whose size and modification
// time are those it had when last compared with this copy (and that was
// written more than two seconds before) is not read again.
LinkStatus link_status(const Asset& asset, const std::optional<std::filesystem::path>& folder = std::nullopt);

struct LoadedLink {
  Bytes bytes;
  std::pair<std::uint32_t, std::uint32_t> size;  // natural size
  // Names the file when the picture was read short of it or of its own end.
  std::string warning;
};
// The file's bytes and natural size: "{path}: {error}" when it cannot be
// read, invalid parameters of "links" "{path}: unsupported or corrupt image"
// when it is no graphic the program reads.
Result<LoadedLink, CommandError> load_link_file(const std::filesystem::path& path);

// The ids of the items showing the asset: spreads, then parent spreads, each
// in stacking order with group members depth first.
std::vector<Id> items_showing_asset(const Document& doc, Id asset);
// [{id, page, ppi}] of those items.
json::Value link_uses(const Document& doc, const Asset& asset, const std::vector<Id>& items);
// The resolution at which the item's raster graphic prints, measured along
// the spread's horizontal axis; none for vector graphics, unknown pixel
// sizes and degenerate placements.
std::optional<double> effective_ppi(const Document& doc, Id item);
// (asset id, the file the link resolves to) of every modified link, or of
// that one asset only.
std::vector<std::pair<Id, std::string>> modified_links(
    const Document& doc, std::optional<Id> asset,
    const std::optional<std::filesystem::path>& folder = std::nullopt);

CommandResult handle_links_list(Engine& engine, json::Value args);
CommandResult handle_links_relink(Engine& engine, json::Value args);
CommandResult handle_links_relink_folder(Engine& engine, json::Value args);
CommandResult handle_links_update(Engine& engine, json::Value args);
CommandResult handle_links_embed(Engine& engine, json::Value args);
CommandResult handle_links_go_to(Engine& engine, json::Value args);

// The seven links commands, "links.editTarget" sixth.
std::vector<CommandSpec> register_links_commands();

}  // namespace pm
