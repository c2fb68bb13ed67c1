#pragma once
// The pages panel's thumbnail thread ("pressmere-thumbs"): it works through
// its queue in order, and a newer request for the same page replaces a
// queued one wherever it stands, so a page is rendered once per burst.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "base/channel.h"
#include "base/shared.h"
#include "doc/document.h"
#include "images/pixmap.h"
#include "ui/render_worker/render_worker.h"

namespace pm {

class ComposeCache;

struct ThumbnailRequest {
  Shared<Document> document;
  std::shared_ptr<ComposeCache> compose_cache;
  std::uint64_t doc_uid = 0;
  std::uint64_t page_id = 0;
  std::uint64_t page_index = 0;  // over the pages of all spreads in order
  std::uint64_t revision = 0;
  double scale = 1;  // image pixels per point
  float pixels_per_point = 1;
};

struct ThumbnailResult {
  std::optional<Pixmap> image;  // none: no such page, or too large
  std::uint64_t doc_uid = 0;
  std::uint64_t page_id = 0;
  std::uint64_t revision = 0;
  float pixels_per_point = 1;
};

// Removes every queued request for (doc_uid, page_id), keeping the order of
// the others.
void drop_queued_thumbnail(std::deque<ThumbnailRequest>& queue, std::uint64_t doc_uid, std::uint64_t page_id);

// One request's page, without bleed, with a renderer whose rasteriser runs
// on the calling thread.
using ThumbnailRenderFunction = std::function<ThumbnailResult(PageRenderer&, const ThumbnailRequest&)>;
ThumbnailResult render_thumbnail(PageRenderer& renderer, const ThumbnailRequest& request);

// The thread body; ends when the request channel is closed and the queue is
// empty, or when a result cannot be delivered.
void thumbnail_worker_loop(Channel<ThumbnailRequest>& requests, Channel<ThumbnailResult>& results,
                           const RepaintFunction& repaint, const ThumbnailRenderFunction& render = {});

// Starts a "pressmere-thumbs" thread over the two channels, joined at quit
// (`join_threads_at_quit`); false
// when it cannot start.
bool start_thumbnail_worker(std::shared_ptr<Channel<ThumbnailRequest>> requests,
                            std::shared_ptr<Channel<ThumbnailResult>> results, RepaintFunction repaint,
                            ThumbnailRenderFunction render = {});

}  // namespace pm
