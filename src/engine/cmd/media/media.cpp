#include "engine/cmd/media/media.h"

#include <optional>
#include <string>

#include "doc/asset.h"
#include "doc/document.h"
#include "doc/edit/doc_items.h"
#include "engine/args.h"
#include "engine/availability.h"
#include "engine/edit.h"
#include "engine/engine.h"
#include "engine/file_source.h"
#include "images/pdf.h"
#include "images/sniff.h"

namespace pm {

namespace {

using json::Value;

// A poster read from a file, measured before anything changes.
struct PosterFile {
  FileSource source;
  std::pair<std::uint32_t, std::uint32_t> pixels;
};

// Absent: leave the poster; a null value: remove it; a file: use it.
using PosterChange = std::optional<std::optional<PosterFile>>;

constexpr std::string_view kNoPoster = "the poster isn't a readable image";

Result<PosterChange, CommandError> read_poster_change(const Value& args) {
  const Value* poster = json_object_get(args, "poster");
  if (!poster) return PosterChange{};
  if (poster->is_null()) return PosterChange(std::optional<PosterFile>{});
  if (!poster->is_object()) return PosterChange{};
  auto source = read_picture_source(*poster, "media.options", nullptr, kNoPoster);
  if (!source) return Err(source.error());
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(source->bytes.data()), source->bytes.size());
  const auto size = graphic_natural_size(bytes);
  if (!size) return Err(invalid_params_error("media.options", kNoPoster));
  return PosterChange(PosterFile{std::move(*source), *size});
}

}  // namespace

CommandResult handle_media_options(Engine& engine, Value args) {
  auto ids = target_ids(engine, args);
  if (!ids) return Err(ids.error());
  auto poster = read_poster_change(args);
  if (!poster) return Err(poster.error());
  const std::optional<bool> play = arg_bool(args, "playOnPageLoad");
  const std::optional<bool> loop = arg_bool(args, "loop");
  const std::optional<bool> controls = arg_bool(args, "controls");
  return edit_active_document(engine, [&](Document& doc, Selection&) -> CommandResult {
    std::optional<Id> poster_asset;
    if (*poster && **poster) {
      if (auto ok = require_ids(doc, 1); !ok) return Err(command_error_from_doc_error(ok.error()));
      const PosterFile& file = ***poster;
      Asset asset;
      asset.id = issue_id(doc);
      asset.name = file.source.name;
      asset.link = file.source.link;
      Bytes bytes(file.source.bytes.begin(), file.source.bytes.end());
      asset.mime = std::string(sniff_mime(bytes));
      asset.pixels = file.pixels;
      asset.bytes = share(std::move(bytes));
      poster_asset = asset.id;
      doc.assets.insert_or_assign(asset.id, share(std::move(asset)));
    }
    std::size_t changed = 0;
    for (Id id : *ids) {
      Item* item = item_by_id_mut(doc, id);
      if (!item || !item->media) continue;
      MediaOptions& media = *item->media;
      if (play) media.playOnPageLoad = *play;
      if (loop) media.loop = *loop;
      if (controls) media.controls = *controls;
      if (*poster) media.poster = poster_asset;
      ++changed;
    }
    if (changed == 0) return Err(invalid_params_error("media.options", "select a video or sound"));
    return Value();
  });
}

CommandResult handle_media_get(Engine& engine, Value args) {
  const DocSlot* slot = engine.active_slot();
  if (!slot) return Err(CommandError::no_active_document());
  const Document& doc = *slot->document;
  std::optional<Id> target = arg_u64(args, "id");
  if (!target && !slot->selection.items.empty()) target = slot->selection.items.front();
  Shared<Item> item = target ? item_by_id(doc, *target) : nullptr;
  if (!item) return Err(invalid_params_error("media.get", "no such object"));
  const auto* graphic = std::get_if<Graphic>(&item->content);
  if (!item->media || !graphic) return Err(invalid_params_error("media.get", "not a video or sound"));
  Value kind, name;
  if (auto it = doc.assets.find(graphic->asset); it != doc.assets.end()) {
    const std::string_view mime = it->second->mime;
    if (mime.size() > 5 && mime.starts_with("video/"))
      kind = Value("video");
    else if (mime.size() > 5 && mime.starts_with("audio/"))
      kind = Value("audio");
    name = Value(it->second->name);
  }
  const MediaOptions& media = *item->media;
  json::Object out;
  out.insert_or_assign("controls", Value(media.controls));
  out.insert_or_assign("kind", std::move(kind));
  out.insert_or_assign("loop", Value(media.loop));
  out.insert_or_assign("name", std::move(name));
  out.insert_or_assign("playOnPageLoad", Value(media.playOnPageLoad));
  out.insert_or_assign("poster", media.poster ? Value(*media.poster) : Value());
  return Value(std::move(out));
}

std::vector<CommandSpec> media_registry_entries() {
  return {
      {std::nullopt,
       "media.options",
       "Media Options",
       {},
       "{ids?, playOnPageLoad?, loop?, controls?, poster?: {path | base64+name} | null (placeholder)} \u2014 "
       "for "
       "placed video and sound",
       require_selection,
       handle_media_options,
       true,
       true},
      {std::nullopt,
       "media.get",
       "Media",
       {},
       "{id?} \u2192 {kind, name, playOnPageLoad, loop, controls, poster}",
       require_selection,
       handle_media_get,
       false,
       false},
  };
}

}  // namespace pm
