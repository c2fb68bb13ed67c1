#include "ui/render_worker/thumbnail_worker.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "base/joined_threads.h"
#include "compose/compose_cache.h"
#include "platform/thread_name.h"

namespace pm {

void drop_queued_thumbnail(std::deque<ThumbnailRequest>& queue, std::uint64_t doc_uid,
                           std::uint64_t page_id) {
  std::erase_if(queue,
                [&](const ThumbnailRequest& r) { return r.doc_uid == doc_uid && r.page_id == page_id; });
}

ThumbnailResult render_thumbnail(PageRenderer& renderer, const ThumbnailRequest& request) {
  ThumbnailResult result{std::nullopt, request.doc_uid, request.page_id, request.revision,
                         request.pixels_per_point};
  if (!request.document || !request.compose_cache) return result;
  renderer.threads = 0;  // rasterise on this thread
  RenderOptions options;
  options.displayQuality = 2;
  result.image = render_page_pixmap(renderer, *request.document, *request.compose_cache, request.page_index,
                                    request.scale, false, options);
  return result;
}

void thumbnail_worker_loop(Channel<ThumbnailRequest>& requests, Channel<ThumbnailResult>& results,
                           const RepaintFunction& repaint, const ThumbnailRenderFunction& render) {
  PageRenderer renderer = page_renderer_new();
  renderer.threads = 0;
  std::deque<ThumbnailRequest> queue;
  for (;;) {
    if (queue.empty()) {
      std::optional<ThumbnailRequest> first = requests.recv();
      if (!first) break;
      queue.push_back(std::move(*first));
    }
    while (std::optional<ThumbnailRequest> more = requests.try_recv()) {
      drop_queued_thumbnail(queue, more->doc_uid, more->page_id);
      queue.push_back(std::move(*more));
    }
    ThumbnailRequest request = std::move(queue.front());
    queue.pop_front();
    ThumbnailResult result = render ? render(renderer, request) : render_thumbnail(renderer, request);
    if (!results.send(std::move(result))) break;
    if (repaint) repaint();
  }
}

bool start_thumbnail_worker(std::shared_ptr<Channel<ThumbnailRequest>> requests,
                            std::shared_ptr<Channel<ThumbnailResult>> results, RepaintFunction repaint,
                            ThumbnailRenderFunction render) {
  try {
    // Joined at quit: a render reads the documents' fonts.
    start_joined_thread(
        [requests, results, repaint = std::move(repaint), render = std::move(render)] {
          platform::set_current_thread_name("pressmere-thumbs");
          thumbnail_worker_loop(*requests, *results, repaint, render);
        },
        [requests, results] {
          requests->close();
          results->close();
        });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace pm
