#pragma once
// The Pages panel's thumbnail feed: one process-wide cache of page textures
// per document, filled by the "pressmere-thumbs" thread. A document change
// marks only the pages whose box it touches (or, for a parent spread, the
// pages based on it) out of date; they keep their old image and are
// rendered again after 0.3 seconds without further change.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/channel.h"
#include "base/shared.h"
#include "doc/document.h"
#include "ui/lib/canvas_texture.h"
#include "ui/render_worker/thumbnail_worker.h"

namespace pm {

struct DocSlot;

inline constexpr double kThumbnailQuietSeconds = 0.3;
inline constexpr std::size_t kThumbnailDocuments = 4;
inline constexpr double kThumbnailHeight = 37;  // points, for a page of the document's height

struct PageThumbnail {
  std::unique_ptr<CanvasTexture> texture;  // "thumb-<document>-<page>"
  std::optional<std::uint64_t> stale_since;
  std::uint64_t revision = 0;
  float pixels_per_point = 1;
};

struct DocThumbnails {
  Shared<Document> snapshot;
  std::map<Id, PageThumbnail> thumbnails;
  std::uint64_t revision = 0;
  double changed_at = -1e300;  // seconds
  double last_shown = 0;
};

struct ThumbnailCache {
  std::mutex mutex;
  std::shared_ptr<Channel<ThumbnailRequest>> requests;  // none: the fallback queue is used
  std::shared_ptr<Channel<ThumbnailResult>> results;
  std::deque<ThumbnailRequest> fallback;
  std::map<std::uint64_t, DocThumbnails> documents;
  std::map<std::pair<std::uint64_t, Id>, std::uint64_t> pending;
  bool worker_started = false;
};

// What the feed takes from the window each frame; tests give a clock, a
// texture factory and a worker of their own.
struct ThumbnailHost {
  double now = 0;              // the toolkit's input time, seconds
  float pixels_per_point = 1;  // the display's
  CanvasTextureFactory make_texture;
  std::function<void(double seconds)> repaint_after;  // a frame after that delay (0: at once)
  // Starts the worker over the two channels; false when it cannot.
  std::function<bool(std::shared_ptr<Channel<ThumbnailRequest>>, std::shared_ptr<Channel<ThumbnailResult>>)>
      start_worker;
  ThumbnailRenderFunction render;  // the fallback path's renderer; empty: render_thumbnail
};

// The process's cache.
ThumbnailCache& thumbnail_cache();

// The per-frame upkeep for the active slot, before the pages are drawn.
void thumbnail_upkeep(ThumbnailCache& cache, const ThumbnailHost& host, const DocSlot& slot,
                      const std::shared_ptr<ComposeCache>& compose);
// The page's texture when there is one; asks for a render when it is
// missing or out of date.
CanvasTexture* page_thumbnail_texture(ThumbnailCache& cache, const ThumbnailHost& host, const DocSlot& slot,
                                      const std::shared_ptr<ComposeCache>& compose, const Page& page,
                                      std::size_t page_index);

}  // namespace pm
