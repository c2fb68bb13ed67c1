#include "ui/panels/pages/page_thumbnails.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "render/changed_regions.h"
#include "ui/shared/canvas_colors.h"

namespace pm {

namespace {

// Marks the thumbnails a document change touched as needing a render of
// `revision`: a changed area of a document spread marks the pages whose
// box it overlaps (touching counts); a changed parent spread marks every
// page based on it, since its items show on those pages.
void mark_stale_thumbnails(DocThumbnails& entry, const Shared<Document>& now_doc, std::uint64_t revision,
                           const std::optional<std::vector<ChangedRegion>>& changes) {
  const Document& doc = *now_doc;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    for (const Page& page : doc.spreads[s]->pages) {
      auto it = entry.thumbnails.find(page.id);
      if (it == entry.thumbnails.end() || it->second.stale_since) continue;
      bool touched = !changes.has_value();
      if (changes) {
        for (const ChangedRegion& r : *changes) {
          if (r.list == 0 && r.index == s) {
            touched = r.x0 <= page.x + page.width && r.x1 >= page.x && r.y0 <= page.height && r.y1 >= 0;
          } else if (r.list == 1 && page.parent && r.index < doc.parents.size()) {
            touched = doc.parents[r.index]->id == *page.parent;
          }
          if (touched) break;
        }
      }
      if (touched) it->second.stale_since = revision;
    }
  }
}

void apply_thumbnail_result(ThumbnailCache& cache, const ThumbnailHost& host, ThumbnailResult result) {
  if (!result.image) return;
  const auto key = std::make_pair(result.doc_uid, result.page_id);
  if (auto p = cache.pending.find(key); p != cache.pending.end() && p->second == result.revision)
    cache.pending.erase(p);
  auto doc = cache.documents.find(result.doc_uid);
  if (doc == cache.documents.end()) return;
  Pixmap& image = *result.image;
  if (image.pixels.size() != std::size_t(image.width) * image.height * 4) return;
  unpremultiply_pixels(image.pixels.data(), std::size_t(image.width) * image.height);
  auto found = doc->second.thumbnails.find(result.page_id);
  if (found != doc->second.thumbnails.end()) {
    PageThumbnail& t = found->second;
    // A late, older render never replaces a newer one.
    if (result.revision < t.revision) return;
    if (t.texture)
      t.texture->replace(image.pixels.data(), image.width, image.height);
    else if (host.make_texture)
      t.texture = host.make_texture(image.pixels.data(), image.width, image.height);
    t.revision = result.revision;
    t.pixels_per_point = result.pixels_per_point;
    if (t.stale_since && result.revision >= *t.stale_since) t.stale_since.reset();
    return;
  }
  PageThumbnail t;
  if (host.make_texture) t.texture = host.make_texture(image.pixels.data(), image.width, image.height);
  t.revision = result.revision;
  t.pixels_per_point = result.pixels_per_point;
  if (result.revision < doc->second.revision) t.stale_since = doc->second.revision;
  doc->second.thumbnails.emplace(result.page_id, std::move(t));
}

const Page* page_at_document_index(const Document& doc, std::size_t index) {
  for (const Shared<Spread>& s : doc.spreads) {
    if (index < s->pages.size()) return &s->pages[index];
    index -= s->pages.size();
  }
  return nullptr;
}

}  // namespace

ThumbnailCache& thumbnail_cache() {
  // Never freed: no static teardown while a worker may still run.
  static ThumbnailCache* cache = new ThumbnailCache();
  return *cache;
}

void thumbnail_upkeep(ThumbnailCache& cache, const ThumbnailHost& host, const DocSlot& slot,
                      const std::shared_ptr<ComposeCache>& compose) {
  std::lock_guard lock(cache.mutex);
  // A worker stopped at quit (the channels closed) gives way to a new one.
  if (cache.worker_started && cache.requests && cache.requests->closed()) {
    cache.worker_started = false;
    cache.requests.reset();
    cache.results.reset();
  }
  if (!cache.worker_started) {
    cache.worker_started = true;
    auto requests = std::make_shared<Channel<ThumbnailRequest>>();
    auto results = std::make_shared<Channel<ThumbnailResult>>();
    if (host.start_worker && host.start_worker(requests, results)) {
      cache.requests = std::move(requests);
      cache.results = std::move(results);
    }
  }
  auto [it, inserted] = cache.documents.try_emplace(slot.uid);
  DocThumbnails& entry = it->second;
  if (inserted) {
    entry.snapshot = slot.document;
    entry.revision = slot.revision;
  }
  entry.last_shown = host.now;
  if (entry.revision != slot.revision) {
    const std::optional<std::vector<ChangedRegion>> changes =
        changed_regions(entry.snapshot, slot.document, compose.get());
    mark_stale_thumbnails(entry, slot.document, slot.revision, changes);
    std::vector<Id> live;
    for (const Shared<Spread>& s : slot.document->spreads)
      for (const Page& p : s->pages) live.push_back(p.id);
    std::erase_if(entry.thumbnails, [&](const auto& kv) {
      return std::find(live.begin(), live.end(), kv.first) == live.end();
    });
    entry.snapshot = slot.document;
    entry.revision = slot.revision;
    entry.changed_at = host.now;
  }
  const bool any_stale = std::any_of(entry.thumbnails.begin(), entry.thumbnails.end(),
                                     [](const auto& kv) { return kv.second.stale_since.has_value(); });
  if (host.now - entry.changed_at < kThumbnailQuietSeconds && any_stale && host.repaint_after)
    host.repaint_after(entry.changed_at + kThumbnailQuietSeconds - host.now);
  while (cache.documents.size() > kThumbnailDocuments) {
    auto oldest = std::min_element(
        cache.documents.begin(), cache.documents.end(),
        [](const auto& a, const auto& b) { return a.second.last_shown < b.second.last_shown; });
    const std::uint64_t gone = oldest->first;
    cache.documents.erase(oldest);
    std::erase_if(cache.pending, [&](const auto& kv) { return kv.first.first == gone; });
  }
  std::vector<ThumbnailResult> taken;
  if (cache.results)
    while (std::optional<ThumbnailResult> r = cache.results->try_recv()) taken.push_back(std::move(*r));
  if (!cache.fallback.empty()) {
    ThumbnailRequest request = std::move(cache.fallback.front());
    cache.fallback.pop_front();
    PageRenderer renderer = page_renderer_new();
    renderer.threads = 0;
    taken.push_back(host.render ? host.render(renderer, request) : render_thumbnail(renderer, request));
    if (!cache.fallback.empty() && host.repaint_after) host.repaint_after(0);
  }
  for (ThumbnailResult& r : taken) apply_thumbnail_result(cache, host, std::move(r));
}

CanvasTexture* page_thumbnail_texture(ThumbnailCache& cache, const ThumbnailHost& host, const DocSlot& slot,
                                      const std::shared_ptr<ComposeCache>& compose, const Page& page,
                                      std::size_t page_index) {
  std::lock_guard lock(cache.mutex);
  auto doc = cache.documents.find(slot.uid);
  if (doc == cache.documents.end()) return nullptr;
  CanvasTexture* texture = nullptr;
  std::optional<std::uint64_t> needed;
  if (auto t = doc->second.thumbnails.find(page.id); t != doc->second.thumbnails.end()) {
    texture = t->second.texture.get();
    if (std::fabs(t->second.pixels_per_point - host.pixels_per_point) > 0.01f)
      needed = slot.revision;
    else if (t->second.stale_since && host.now - doc->second.changed_at >= kThumbnailQuietSeconds)
      needed = t->second.stale_since;
  } else {
    needed = slot.revision;
  }
  if (!needed) return texture;
  const auto key = std::make_pair(slot.uid, page.id);
  if (auto p = cache.pending.find(key); p != cache.pending.end() && p->second >= *needed) return texture;
  const Page* in_snapshot = page_at_document_index(*slot.document, page_index);
  if (!in_snapshot) return texture;
  ThumbnailRequest request;
  request.document = slot.document;
  request.compose_cache = compose;
  request.doc_uid = slot.uid;
  request.page_id = page.id;
  request.page_index = page_index;
  request.revision = slot.revision;
  request.scale = double(host.pixels_per_point) * kThumbnailHeight / std::max(in_snapshot->height, 1.0);
  request.pixels_per_point = host.pixels_per_point;
  cache.pending[key] = slot.revision;
  if (!cache.requests || !cache.requests->send(request)) {
    drop_queued_thumbnail(cache.fallback, slot.uid, page.id);
    cache.fallback.push_back(std::move(request));
  }
  return texture;
}

}  // namespace pm
